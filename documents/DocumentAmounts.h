#pragma once

#include <QList>
#include <QString>

#include <optional>

struct _xmlNode;

namespace brisolt {

// One tax of a document: a cac:TaxSubtotal of a cac:TaxTotal or of a cac:WithholdingTaxTotal.
struct TaxPart {
    QString code;                  // cac:TaxCategory/cac:TaxScheme/cbc:TaxTypeCode ("0015": KDV)
    QString name;                  // cac:TaxCategory/cac:TaxScheme/cbc:Name ("KDV GERCEK")
    std::optional<double> percent; // cbc:Percent
    std::optional<double> base;    // cbc:TaxableAmount
    std::optional<double> amount;  // cbc:TaxAmount
};

// The amounts a UBL-TR document states at its root, as numbers; a field is empty when the
// document does not write it or writes no number there. Read once, linearly in the document's
// size, by the accountant's list and by the arithmetic check.
struct DocumentAmounts {
    QString currency;                   // cbc:DocumentCurrencyCode
    std::optional<double> exchangeRate; // cac:PricingExchangeRate/cbc:CalculationRate
    // cac:LegalMonetaryTotal (cac:RequestedMonetaryTotal in a self-employment receipt)
    std::optional<double> lineExtension;   // cbc:LineExtensionAmount
    std::optional<double> taxExclusive;    // cbc:TaxExclusiveAmount
    std::optional<double> taxInclusive;    // cbc:TaxInclusiveAmount
    std::optional<double> allowance;       // cbc:AllowanceTotalAmount
    std::optional<double> charge;          // cbc:ChargeTotalAmount
    std::optional<double> payableRounding; // cbc:PayableRoundingAmount
    std::optional<double> payable;         // cbc:PayableAmount
    QList<TaxPart> taxes;       // every subtotal of every cac:TaxTotal at the root, in order
    QList<TaxPart> withholding; // every subtotal of every cac:WithholdingTaxTotal at the root
};

// Reads the amounts of the document whose root is `root`.
DocumentAmounts readDocumentAmounts(const _xmlNode* root);

// The number an amount's text stands for when it has the shape of an xs:decimal ("1234.50",
// "-0.5", "+7", white space at both ends allowed) and is finite; empty otherwise ("1e3",
// "1.234,50", "NaN", text longer than 64 characters).
std::optional<double> decimalAmount(const QString& written);

} // namespace brisolt
