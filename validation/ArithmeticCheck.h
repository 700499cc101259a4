#pragma once

#include <QList>
#include <QString>

struct _xmlNode;

namespace brisolt::validation {

// One place where a document's own amounts do not add up.
struct ArithmeticFinding {
    QString
        context; // the amount that is off, "/Invoice/cac:InvoiceLine[2]/cbc:LineExtensionAmount"
    QString message; // Turkish, with the expected and the written amount
};

struct ArithmeticReport {
    // The document carries amounts (lines with amounts, tax totals or a monetary total); a
    // despatch advice or an application response does not, and has nothing to add up.
    bool applies = false;
    QList<ArithmeticFinding> failures;
};

// The most findings one document reports; past them, one more says how many were left out.
inline constexpr int kMaxArithmeticFindings = 100;

// Checks that the amounts of the document whose root is `document` add up (README, "Aritmetik
// denetimi"): each line, each tax subtotal and tax total (withholding alike) and the monetary
// total. Amounts that are missing or no decimal number are not checked. Linear in the
// document's size.
ArithmeticReport checkArithmetic(const _xmlNode* document);

} // namespace brisolt::validation
