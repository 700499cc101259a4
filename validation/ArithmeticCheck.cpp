#include "validation/ArithmeticCheck.h"

#include "authority/AuthorityRules.h"
#include "documents/DocumentAmounts.h"
#include "documents/TurkishFormats.h"
#include "xml/UblTree.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace brisolt::validation {

namespace {

// A written amount and where it stands.
struct Amount {
    const xmlNode* node = nullptr;
    std::optional<double> value;
};

Amount amountOf(const xmlNode* node)
{
    return {node, node ? decimalAmount(ubl::content(node)) : std::nullopt};
}

Amount cbcAmount(const xmlNode* parent, const char* name)
{
    return amountOf(ubl::child(parent, ubl::kCbc, name));
}

// The rounding a comparison allows: a cent for an amount computed from one line or one
// subtotal, a cent for each of `items` summed (every item may have been rounded on its own),
// at most one lira (or one unit of the document's currency) however many are summed.
double tolerance(qsizetype items)
{
    constexpr qsizetype kMaxItems = 100;
    return 0.01 * double(std::clamp<qsizetype>(items, 1, kMaxItems));
}

// Whether `found` is `expected` within `allowed`. Besides the rounding allowed, a margin of the
// binary representation of both numbers (their last digits) is granted.
bool agrees(double expected, double found, double allowed)
{
    const double margin = 1e-9 * std::max({1.0, std::fabs(expected), std::fabs(found)});
    return std::fabs(expected - found) <= allowed + margin;
}

// A computed amount as an xs:decimal with two decimals, as amounts are written.
QString decimalText(double value)
{
    const QString text = QString::number(value, 'f', 2);
    // A value that rounds to zero is zero, never "-0,00".
    return text == u"-0.00" ? QStringLiteral("0.00") : text;
}

class Checker
{
public:
    Checker(const xmlNode* document, QString currency)
        : m_document(document), m_currency(std::move(currency))
    {
    }

    ArithmeticReport report;

    // `found` must be `expected` within `allowed`; `what` names the amount and how it is
    // computed ("Satır tutarı (miktar × birim fiyat − iskonto + artırım)").
    void expect(const Amount& found, double expected, double allowed, const QString& what)
    {
        if (!found.value)
            return;
        if (std::isfinite(expected) && agrees(expected, *found.value, allowed))
            return;
        const QString written = ubl::content(found.node);
        const QString message =
            std::isfinite(expected)
                ? QStringLiteral("%1 %2 olmalı; belgede %3 yazıyor.")
                      .arg(what, money(decimalText(expected)), money(written))
                : QStringLiteral("%1 hesaplanamıyor: tutarlar sayı sınırını aşıyor; belgede %2 "
                                 "yazıyor.")
                      .arg(what, money(written));
        add(found.node, message);
    }

    QString money(const QString& decimal) const { return turkishAmountText(decimal, m_currency); }

    void finish()
    {
        if (m_omitted > 0)
            report.failures.append(
                {QStringLiteral("/"),
                 QStringLiteral("Aritmetik denetimi %1 bulguda durdu; tutmayan %2 tutar daha var.")
                     .arg(kMaxArithmeticFindings)
                     .arg(m_omitted)});
    }

private:
    void add(const xmlNode* node, const QString& message)
    {
        if (report.failures.size() >= kMaxArithmeticFindings) {
            ++m_omitted; // its path is not even computed: a flood costs no more than its count
            return;
        }
        report.failures.append({readablePath(node, m_document), message});
    }

    const xmlNode* m_document;
    QString m_currency;
    qint64 m_omitted = 0;
};

QString percentText(double percent)
{
    return QString::number(percent, 'g', 10).replace(u'.', u',');
}

// Checks a cac:TaxTotal or cac:WithholdingTaxTotal: each subtotal's amount is its base times its
// per cent (when it gives one), and the total's amount is the sum of its subtotals. A subtotal
// may be the sum of `roundedItems` amounts rounded one by one (the lines of a document). Returns
// the total's own amount.
std::optional<double> checkTaxTotal(Checker& c, const xmlNode* total, bool withholding,
                                    qsizetype roundedItems)
{
    double sum = 0;
    qsizetype subtotals = 0;
    bool allKnown = true;
    for (const xmlNode* s = total->children; s; s = s->next) {
        if (!ubl::isElement(s, ubl::kCac, "TaxSubtotal"))
            continue;
        ++subtotals;
        const Amount base = cbcAmount(s, "TaxableAmount");
        const Amount amount = cbcAmount(s, "TaxAmount");
        const Amount percent = cbcAmount(s, "Percent");
        if (base.value && percent.value) {
            c.expect(amount, *base.value * *percent.value / 100.0, tolerance(roundedItems),
                     QStringLiteral("%1 (matrah %2 × %%3)")
                         .arg(withholding ? QStringLiteral("Tevkifat tutarı")
                                          : QStringLiteral("Vergi tutarı"),
                              c.money(ubl::content(base.node)), percentText(*percent.value)));
        }
        if (amount.value)
            sum += *amount.value;
        else
            allKnown = false;
    }
    const Amount own = cbcAmount(total, "TaxAmount");
    if (subtotals > 0 && allKnown) {
        c.expect(own, sum, tolerance(subtotals),
                 withholding ? QStringLiteral("Tevkifat toplamı (alt toplamların toplamı)")
                             : QStringLiteral("Vergi toplamı (alt toplamların toplamı)"));
    }
    return own.value;
}

// What the lines of a document add up to.
struct LineSums {
    qsizetype lines = 0;  // lines that write their amount
    double amount = 0;    // their cbc:LineExtensionAmount
    double allowance = 0; // their allowances (cac:AllowanceCharge, ChargeIndicator false)
    double charge = 0;    // their charges
};

// The line kinds that carry amounts, with the element of their quantity.
const char* quantityOf(const xmlNode* n)
{
    if (ubl::isElement(n, ubl::kCac, "InvoiceLine"))
        return "InvoicedQuantity";
    if (ubl::isElement(n, ubl::kCac, "CreditNoteLine"))
        return "CreditedQuantity";
    if (ubl::isElement(n, ubl::kCac, "DebitNoteLine"))
        return "DebitedQuantity";
    return nullptr;
}

void checkLine(Checker& c, const xmlNode* line, const char* quantityName, LineSums& sums)
{
    double allowance = 0;
    double charge = 0;
    bool allowancesKnown = true;
    for (const xmlNode* n = line->children; n; n = n->next) {
        if (ubl::isElement(n, ubl::kCac, "AllowanceCharge")) {
            const QString indicator = ubl::content(ubl::child(n, ubl::kCbc, "ChargeIndicator"));
            const Amount amount = cbcAmount(n, "Amount");
            const bool isCharge = indicator == u"true" || indicator == u"1";
            const bool isAllowance = indicator == u"false" || indicator == u"0";
            if (!amount.value || (!isCharge && !isAllowance)) {
                allowancesKnown = false;
                continue;
            }
            (isCharge ? charge : allowance) += *amount.value;
        } else if (ubl::isElement(n, ubl::kCac, "TaxTotal")) {
            checkTaxTotal(c, n, false, 1);
        } else if (ubl::isElement(n, ubl::kCac, "WithholdingTaxTotal")) {
            checkTaxTotal(c, n, true, 1);
        }
    }
    const Amount amount = cbcAmount(line, "LineExtensionAmount");
    if (amount.value) {
        ++sums.lines;
        sums.amount += *amount.value;
        sums.allowance += allowance;
        sums.charge += charge;
    }
    const Amount quantity = cbcAmount(line, quantityName);
    const xmlNode* price = ubl::child(line, ubl::kCac, "Price");
    const Amount priceAmount = cbcAmount(price, "PriceAmount");
    const Amount baseQuantity = cbcAmount(price, "BaseQuantity");
    if (!allowancesKnown || !quantity.value || !priceAmount.value ||
        (baseQuantity.node && (!baseQuantity.value || *baseQuantity.value == 0.0)))
        return;
    double expected = *quantity.value * *priceAmount.value;
    if (baseQuantity.value)
        expected /= *baseQuantity.value;
    expected = expected - allowance + charge;
    c.expect(amount, expected, tolerance(1),
             QStringLiteral("Satır tutarı (miktar × birim fiyat − iskonto + artırım)"));
}

} // namespace

ArithmeticReport checkArithmetic(const _xmlNode* document)
{
    if (!document)
        return {};
    const DocumentAmounts amounts = readDocumentAmounts(document);
    Checker c(document, amounts.currency);

    LineSums lines;
    // The document's tax and withholding totals, checked after the lines: a subtotal of them
    // may be the sum of the lines' rounded amounts.
    QList<const xmlNode*> taxTotals;
    QList<const xmlNode*> withholdingTotals;
    const xmlNode* monetaryTotal = nullptr;
    for (const xmlNode* n = document->children; n; n = n->next) {
        if (n->type != XML_ELEMENT_NODE)
            continue;
        if (const char* quantity = quantityOf(n)) {
            c.report.applies = true;
            checkLine(c, n, quantity, lines);
        } else if (ubl::isElement(n, ubl::kCac, "TaxTotal")) {
            taxTotals.append(n);
        } else if (ubl::isElement(n, ubl::kCac, "WithholdingTaxTotal")) {
            withholdingTotals.append(n);
        } else if (!monetaryTotal && (ubl::isElement(n, ubl::kCac, "LegalMonetaryTotal") ||
                                      ubl::isElement(n, ubl::kCac, "RequestedMonetaryTotal"))) {
            monetaryTotal = n;
        }
    }
    if (!taxTotals.isEmpty() || !withholdingTotals.isEmpty() || monetaryTotal)
        c.report.applies = true;

    double taxes = 0;
    bool taxesKnown = true;
    for (const xmlNode* t : taxTotals) {
        const std::optional<double> own = checkTaxTotal(c, t, false, lines.lines);
        taxes += own.value_or(0);
        taxesKnown = taxesKnown && own.has_value();
    }
    double withheld = 0;
    bool withheldKnown = true;
    for (const xmlNode* t : withholdingTotals) {
        const std::optional<double> own = checkTaxTotal(c, t, true, lines.lines);
        withheld += own.value_or(0);
        withheldKnown = withheldKnown && own.has_value();
    }

    if (monetaryTotal) {
        const Amount lineExtension = cbcAmount(monetaryTotal, "LineExtensionAmount");
        const Amount taxExclusive = cbcAmount(monetaryTotal, "TaxExclusiveAmount");
        const Amount taxInclusive = cbcAmount(monetaryTotal, "TaxInclusiveAmount");
        const Amount payable = cbcAmount(monetaryTotal, "PayableAmount");
        const Amount prepaid = cbcAmount(monetaryTotal, "PrepaidAmount");
        const double allowance = amounts.allowance.value_or(0);
        const double charge = amounts.charge.value_or(0);

        // The lines' sum: UBL's net sum of the lines, or, as many Turkish invoices write it, the
        // sum before the lines' allowances and charges (which then stand in the allowance and
        // charge totals). Either adds up.
        if (lines.lines > 0 && lineExtension.value) {
            const double net = lines.amount;
            const double gross = lines.amount + lines.allowance - lines.charge;
            const double allowed = tolerance(lines.lines);
            if (!agrees(gross, *lineExtension.value, allowed)) {
                c.expect(lineExtension, net, allowed,
                         gross == net ? QStringLiteral("Mal/hizmet toplam tutarı (satır "
                                                       "tutarlarının toplamı)")
                                      : QStringLiteral("Mal/hizmet toplam tutarı (satır "
                                                       "tutarlarının toplamı; satır "
                                                       "iskontoları düşülmeden %1)")
                                            .arg(c.money(decimalText(gross))));
            }
        }
        if (lineExtension.value) {
            c.expect(taxExclusive, *lineExtension.value - allowance + charge, tolerance(1),
                     QStringLiteral("Vergiler hariç tutar (mal/hizmet toplamı − iskonto + "
                                    "artırım)"));
        }
        // The payable amount of a self-employment receipt and of a producer receipt deducts
        // taxes that issuers write in either total; only the lines and the taxes of those add
        // up by one rule.
        const bool invoice = ubl::hasLocalName(document, "Invoice") &&
                             ubl::content(ubl::child(document, ubl::kCbc, "InvoiceTypeCode")) !=
                                 u"SERBESTMESLEKMAKBUZU";
        if (invoice && taxExclusive.value && taxesKnown) {
            c.expect(taxInclusive, *taxExclusive.value + taxes, tolerance(taxTotals.size()),
                     QStringLiteral("Vergiler dahil tutar (vergiler hariç tutar + vergi "
                                    "toplamı)"));
        }
        if (invoice && taxInclusive.value && withheldKnown) {
            const double expected = *taxInclusive.value - withheld - prepaid.value.value_or(0) +
                                    amounts.payableRounding.value_or(0);
            QStringList terms{QStringLiteral("vergiler dahil tutar")};
            if (!withholdingTotals.isEmpty())
                terms << QStringLiteral("− tevkifat");
            if (prepaid.value)
                terms << QStringLiteral("− ön ödeme");
            if (amounts.payableRounding)
                terms << QStringLiteral("+ yuvarlama");
            c.expect(payable, expected, tolerance(1),
                     QStringLiteral("Ödenecek tutar (%1)").arg(terms.join(u' ')));
        }
    }
    c.finish();
    return c.report;
}

} // namespace brisolt::validation
