/*
 * Reads the amounts of a UBL document: the currency, the exchange rate, the tax and withholding
 * subtotals and the monetary totals. decimalAmount turns each written number into a double only if
 * the text has the strict xs:decimal shape and a finite value. readDocumentAmounts scans only the
 * root's direct children and passes each subtotal through taxPartOf. Any missing or malformed
 * number stays an empty optional instead of becoming zero.
 */
#include "documents/DocumentAmounts.h"

#include "xml/UblTree.h"

#include <QLocale>

#include <cmath>

namespace brisolt {

namespace {

// Whether `s` has the shape of an xs:decimal: an optional sign, digits with at most one point and
// at least one digit; no exponent, no white space inside, no thousands separators.
bool hasDecimalShape(const QString& s)
{
    // For example, "+12.50", ".5" and "5." pass, while ".", "1.2.3", "1e5" and "1 000" fail.
    int i = 0;
    const int n = s.size();
    if (i < n && (s[i] == u'+' || s[i] == u'-'))
        ++i;
    bool digits = false;
    bool point = false;
    for (; i < n; ++i) {
        const QChar c = s[i];
        if (c >= u'0' && c <= u'9') {
            digits = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // A lone sign or point has no digit and is refused.
    return digits;
}

std::optional<double> numberOf(const xmlNode* n)
{
    // A missing element yields no value, the same as unreadable text.
    return n ? decimalAmount(ubl::content(n)) : std::nullopt;
}

TaxPart taxPartOf(const xmlNode* subtotal)
{
    TaxPart part;
    // The code and name sit two levels down, under TaxCategory/TaxScheme; the numbers are direct
    // cbc children of the subtotal.
    part.code = ubl::content(ubl::path(subtotal, {"TaxCategory", "TaxScheme"}, "TaxTypeCode"));
    part.name = ubl::content(ubl::path(subtotal, {"TaxCategory", "TaxScheme"}, "Name"));
    part.percent = numberOf(ubl::child(subtotal, ubl::kCbc, "Percent"));
    part.base = numberOf(ubl::child(subtotal, ubl::kCbc, "TaxableAmount"));
    part.amount = numberOf(ubl::child(subtotal, ubl::kCbc, "TaxAmount"));
    return part;
}

void appendSubtotals(const xmlNode* total, QList<TaxPart>& into)
{
    for (const xmlNode* n = total->children; n; n = n->next) {
        if (ubl::isElement(n, ubl::kCac, "TaxSubtotal"))
            into.append(taxPartOf(n));
    }
}

} // namespace

std::optional<double> decimalAmount(const QString& written)
{
    const QString s = written.trimmed();
    // Longer than any amount a document can mean (the double keeps 17 digits); refused before
    // the conversion so that a megabyte of digits costs nothing.
    constexpr int kMaxAmountChars = 64;
    // The shape check also keeps out the spellings a conversion would otherwise accept, such as
    // "inf" or "nan".
    if (s.isEmpty() || s.size() > kMaxAmountChars || !hasDecimalShape(s))
        return std::nullopt;
    bool ok = false;
    // The C locale reads "." as the decimal point whatever the user's locale is.
    const double value = QLocale::c().toDouble(s, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // Comparing equal to 0.0 is also true for -0.0, so the sign is dropped.
    return value == 0.0 ? 0.0 : value; // "-0" and "-0.00" read as zero
}

DocumentAmounts readDocumentAmounts(const _xmlNode* root)
{
    DocumentAmounts amounts;
    if (!root)
        return amounts;
    const xmlNode* monetaryTotal = nullptr;
    for (const xmlNode* n = root->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (ubl::isElement(n, ubl::kCbc, "DocumentCurrencyCode")) {
            // The first currency code is kept and later ones are ignored.
            if (amounts.currency.isEmpty())
                amounts.currency = ubl::content(n);
        } else if (ubl::isElement(n, ubl::kCac, "PricingExchangeRate")) {
            // Filled from the first exchange rate whose CalculationRate reads as a number; an
            // unreadable one leaves the slot open for a later one.
            if (!amounts.exchangeRate)
                amounts.exchangeRate = numberOf(ubl::child(n, ubl::kCbc, "CalculationRate"));
        } else if (ubl::isElement(n, ubl::kCac, "TaxTotal")) {
            // Subtotals from every TaxTotal are appended in document order, so several totals add
            // up into one list.
            appendSubtotals(n, amounts.taxes);
        } else if (ubl::isElement(n, ubl::kCac, "WithholdingTaxTotal")) {
            appendSubtotals(n, amounts.withholding);
        } else if (!monetaryTotal && (ubl::isElement(n, ubl::kCac, "LegalMonetaryTotal") ||
                                      ubl::isElement(n, ubl::kCac, "RequestedMonetaryTotal"))) {
            // The first total of either name wins; a later one is ignored.
            monetaryTotal = n;
        }
    }
    // Without a monetary total, every total stays empty.
    if (monetaryTotal) {
        const auto field = [monetaryTotal](const char* name) {
            return numberOf(ubl::child(monetaryTotal, ubl::kCbc, name));
        };
        amounts.lineExtension = field("LineExtensionAmount");
        amounts.taxExclusive = field("TaxExclusiveAmount");
        amounts.taxInclusive = field("TaxInclusiveAmount");
        amounts.allowance = field("AllowanceTotalAmount");
        amounts.charge = field("ChargeTotalAmount");
        amounts.payableRounding = field("PayableRoundingAmount");
        amounts.payable = field("PayableAmount");
    }
    return amounts;
}

} // namespace brisolt
