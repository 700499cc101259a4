/*
 * Builds invoice fixtures by plain text edits on a sample invoice: exact-match replacements
 * (applyEdits), multiplied invoice lines (withLines and its users), and inserted tax, charge,
 * delivery and currency blocks. Failures are not thrown but returned as text starting with
 * kFixtureError; each entry point hands such a text back unchanged, so variants can be chained and
 * the first failure reaches the test. Every match depends on the sample's exact layout, including
 * tab indentation and CRLF line ends.
 */
#include "tests/common/InvoiceVariants.h"

namespace brisolt::test {

namespace {

// The leading tab and the CRLF are part of each match, so only lines one tab deep and ended by
// CRLF are found.
const QString kLineOpen = QStringLiteral("\t<cac:InvoiceLine>");
const QString kLineClose = QStringLiteral("</cac:InvoiceLine>\r\n");
const QString kIdOne = QStringLiteral("<cbc:ID>1</cbc:ID>");

// The sample's first line, or an empty text when the sample has none.
QString firstLine(const QString& sample, qsizetype* first, qsizetype* lastEnd)
{
    *first = sample.indexOf(kLineOpen);
    const qsizetype lastClose = sample.lastIndexOf(kLineClose);
    // No close tag, or only one before the first open tag, counts as no lines; *lastEnd is then
    // left untouched.
    if (*first < 0 || lastClose < *first)
        return QString();
    *lastEnd = lastClose + kLineClose.size();
    // The first line ends at its own first close tag, while *lastEnd marks the end of the last
    // line; withLines replaces the whole run between them.
    const qsizetype firstEnd = sample.indexOf(kLineClose, *first) + kLineClose.size();
    return sample.mid(*first, firstEnd - *first);
}

// The sample with its lines replaced by `count` lines made by `make(line, id)`.
template <typename Make> QString withLines(const QString& sample, int count, Make make)
{
    if (sample.startsWith(kFixtureError))
        return sample;
    qsizetype first = 0;
    qsizetype lastEnd = 0;
    const QString line = firstLine(sample, &first, &lastEnd);
    if (line.isEmpty())
        return kFixtureError + QStringLiteral("no invoice lines in the sample");
    // Each copy is renumbered by rewriting this one ID, so it must appear exactly once in the
    // first line.
    if (line.count(kIdOne) != 1)
        return kFixtureError + QStringLiteral("the first line has no single ID 1");
    QString lines;
    // Example: a two-line sample with count 3 gets three copies of its first line with IDs 1, 2
    // and 3; the second sample line is dropped, and count 0 leaves no lines.
    for (int i = 1; i <= count; ++i) {
        QString made =
            make(QString(line).replace(kIdOne, QStringLiteral("<cbc:ID>%1</cbc:ID>").arg(i)), i);
        // The first failing line becomes the whole result.
        if (made.startsWith(kFixtureError))
            return made;
        lines += made;
    }
    // Text before the first line and after the last line stays as it was.
    return sample.left(first) + lines + sample.mid(lastEnd);
}

QString itemNameOpen()
{
    return QStringLiteral("<cbc:Name>");
}

// Puts `prefix` in front of the item name of `line` (the cbc:Name inside cac:Item).
QString withItemNamePrefix(const QString& line, const QString& prefix)
{
    const qsizetype item = line.indexOf(QStringLiteral("<cac:Item>"));
    // The search starts at cac:Item, so a cbc:Name earlier in the line is left alone.
    const qsizetype name = item < 0 ? -1 : line.indexOf(itemNameOpen(), item);
    if (name < 0)
        return kFixtureError + QStringLiteral("the line has no item name");
    QString result = line;
    result.insert(name + itemNameOpen().size(), prefix);
    return result;
}

} // namespace

QString applyEdits(const QString& text, const QList<Edit>& edits)
{
    if (text.startsWith(kFixtureError))
        return text;
    QString result = text;
    for (const Edit& edit : edits) {
        // Each search text is matched in the result of the earlier edits, so their order matters;
        // zero or several matches fail with the count, as in "0 occurrences of …".
        const qsizetype count = result.count(edit.first);
        if (count != 1) {
            return kFixtureError +
                   QStringLiteral("%1 occurrences of \"%2\"").arg(count).arg(edit.first);
        }
        result.replace(edit.first, edit.second);
    }
    return result;
}

QString withLineCount(const QString& sample, int count)
{
    return withLines(sample, count, [](const QString& line, int) { return line; });
}

// Zero-padded to at least four digits: id 7 gives KALEM0007, while ids above 9999 simply grow
// wider.
QString lineName(int id)
{
    // No hyphen: the name must not break inside a narrow cell.
    return QStringLiteral("KALEM%1").arg(id, 4, 10, QLatin1Char('0'));
}

QString withNumberedLines(const QString& sample, int count)
{
    return withLines(sample, count, [](const QString& line, int id) {
        return withItemNamePrefix(line, lineName(id) + QLatin1Char(' '));
    });
}

QString withChargeTotal(const QString& sample)
{
    // Adds one charge of 220.00 before the document tax total, a matching ChargeTotalAmount after
    // AllowanceTotalAmount, and raises PayableAmount by it: 29755.47 + 220.00 = 29975.47.
    return applyEdits(
        sample,
        {{QStringLiteral("\n\t<cac:TaxTotal>\r\n"),
          QStringLiteral("\n\t<cac:AllowanceCharge>\r\n"
                         "\t\t<cbc:ChargeIndicator>true</cbc:ChargeIndicator>\r\n"
                         "\t\t<cbc:AllowanceChargeReason>Nakliye</cbc:AllowanceChargeReason>\r\n"
                         "\t\t<cbc:Amount currencyID=\"TRY\">220.00</cbc:Amount>\r\n"
                         "\t</cac:AllowanceCharge>\r\n"
                         "\t<cac:TaxTotal>\r\n")},
         {QStringLiteral("<cbc:AllowanceTotalAmount currencyID=\"TRY\">786.90 "
                         "</cbc:AllowanceTotalAmount>\r\n"),
          QStringLiteral("<cbc:AllowanceTotalAmount currencyID=\"TRY\">786.90 "
                         "</cbc:AllowanceTotalAmount>\r\n"
                         "\t\t<cbc:ChargeTotalAmount currencyID=\"TRY\">220.00"
                         "</cbc:ChargeTotalAmount>\r\n")},
         {QStringLiteral("<cbc:PayableAmount currencyID=\"TRY\">29755.47</cbc:PayableAmount>"),
          QStringLiteral("<cbc:PayableAmount currencyID=\"TRY\">29975.47</cbc:PayableAmount>")}});
}

QString withSixVatRates(const QString& sample)
{
    const QString subtotal =
        QStringLiteral("\t\t<cac:TaxSubtotal>\r\n"
                       "\t\t\t<cbc:TaxableAmount currencyID=\"TRY\">%1</cbc:TaxableAmount>\r\n"
                       "\t\t\t<cbc:TaxAmount currencyID=\"TRY\">%2</cbc:TaxAmount>\r\n"
                       "\t\t\t<cbc:Percent>%3</cbc:Percent>\r\n"
                       "\t\t\t<cac:TaxCategory>\r\n"
                       "\t\t\t\t<cac:TaxScheme>\r\n"
                       "\t\t\t\t\t<cbc:Name>Katma Değer Vergisi</cbc:Name>\r\n"
                       "\t\t\t\t\t<cbc:TaxTypeCode>0015</cbc:TaxTypeCode>\r\n"
                       "\t\t\t\t</cac:TaxScheme>\r\n"
                       "\t\t\t</cac:TaxCategory>\r\n"
                       "\t\t</cac:TaxSubtotal>\r\n");
    struct Rate {
        const char* taxable;
        const char* tax;
        int percent;
    };
    // Each tax amount is the taxable amount times the percent, rounded to cents: 2345678.91 at 1
    // gives 23456.79, and 5678912.34 at 18 gives 1022204.22.
    const Rate rates[] = {{"1234567.89", "0.00", 0},        {"2345678.91", "23456.79", 1},
                          {"3456789.12", "276543.13", 8},   {"4567891.23", "456789.12", 10},
                          {"5678912.34", "1022204.22", 18}, {"6789123.45", "1357824.69", 20}};
    QString subtotals;
    for (const Rate& rate : rates)
        subtotals += subtotal.arg(QString::fromLatin1(rate.taxable), QString::fromLatin1(rate.tax))
                         .arg(rate.percent);

    // The document's tax total stands directly below the root, one tab deep.
    const QString total = QStringLiteral("\n\t<cac:TaxTotal>\r\n");
    const QString open = QStringLiteral("\n\t\t<cac:TaxSubtotal>\r\n");
    const QString close = QStringLiteral("\n\t\t</cac:TaxSubtotal>\r\n");
    const qsizetype at = sample.indexOf(total);
    const qsizetype from = at < 0 ? -1 : sample.indexOf(open, at);
    const qsizetype to = from < 0 ? -1 : sample.indexOf(close, from);
    const qsizetype again = from < 0 ? -1 : sample.indexOf(open, from + 1);
    // The total must occur once and its first subtotal must close before any other subtotal opens;
    // otherwise the sample is refused rather than cut in the wrong place.
    if (sample.count(total) != 1 || to < 0 || (again >= 0 && again < to))
        return kFixtureError + QStringLiteral("the sample has no single document tax subtotal");
    // left(from + 1) keeps the newline before the old subtotal and mid(to + close.size()) drops it
    // with its close tag, so the six new subtotals, each starting with two tabs, take its exact
    // place.
    return sample.left(from + 1) + subtotals + sample.mid(to + close.size());
}

QString exportInvoice(const QString& sample, int count)
{
    // A failed profile swap flows through withLines unchanged.
    const QString profiled = applyEdits(
        sample, {{QStringLiteral("<cbc:ProfileID>TICARIFATURA</cbc:ProfileID>"),
                  QStringLiteral("<cbc:ProfileID>IHRACAT</cbc:ProfileID>")},
                 {QStringLiteral("<cbc:InvoiceTypeCode>SATIS</cbc:InvoiceTypeCode>"),
                  QStringLiteral("<cbc:InvoiceTypeCode>ISTISNA</cbc:InvoiceTypeCode>")}});
    // %1 is the customs value; both %2 markers receive the padded line number.
    const QString delivery =
        QStringLiteral("\t\t<cac:Delivery>\r\n"
                       "\t\t\t<cac:DeliveryAddress>\r\n"
                       "\t\t\t\t<cbc:StreetName>Hafenstraße 12</cbc:StreetName>\r\n"
                       "\t\t\t\t<cbc:CityName>Hamburg</cbc:CityName>\r\n"
                       "\t\t\t\t<cac:Country><cbc:Name>Almanya</cbc:Name></cac:Country>\r\n"
                       "\t\t\t</cac:DeliveryAddress>\r\n"
                       "\t\t\t<cac:DeliveryTerms><cbc:ID "
                       "schemeID=\"INCOTERMS\">CIF</cbc:ID></cac:DeliveryTerms>\r\n"
                       "\t\t\t<cac:Shipment>\r\n"
                       "\t\t\t\t<cbc:ID/>\r\n"
                       "\t\t\t\t<cbc:DeclaredCustomsValueAmount "
                       "currencyID=\"TRY\">%1</cbc:DeclaredCustomsValueAmount>\r\n"
                       "\t\t\t\t<cac:GoodsItem><cbc:RequiredCustomsID>8471300000%2</"
                       "cbc:RequiredCustomsID></cac:GoodsItem>\r\n"
                       "\t\t\t\t<cac:ShipmentStage><cbc:TransportModeCode>1</"
                       "cbc:TransportModeCode></cac:ShipmentStage>\r\n"
                       "\t\t\t\t<cac:TransportHandlingUnit>\r\n"
                       "\t\t\t\t\t<cac:ActualPackage>\r\n"
                       "\t\t\t\t\t\t<cbc:ID>KAP-%2</cbc:ID>\r\n"
                       "\t\t\t\t\t\t<cbc:Quantity>3</cbc:Quantity>\r\n"
                       "\t\t\t\t\t\t<cbc:PackagingTypeCode>BX</cbc:PackagingTypeCode>\r\n"
                       "\t\t\t\t\t</cac:ActualPackage>\r\n"
                       "\t\t\t\t</cac:TransportHandlingUnit>\r\n"
                       "\t\t\t</cac:Shipment>\r\n"
                       "\t\t</cac:Delivery>\r\n");
    return withLines(profiled, count, [&delivery](const QString& line, int id) {
        const QString named = withItemNamePrefix(
            line,
            lineName(id) + QStringLiteral(" Paslanmaz çelik endüstriyel mutfak ekipmanı, çift "
                                          "kapaklı, 220 V, CE belgeli - "));
        // The delivery block goes just before the line's own closing tag, so it lands inside that
        // line.
        const qsizetype close = named.lastIndexOf(QStringLiteral("\t</cac:InvoiceLine>"));
        if (named.startsWith(kFixtureError) || close < 0)
            return kFixtureError + QStringLiteral("no line end");
        QString result = named;
        // Example: id 12 fills both %2 markers with 0012, giving RequiredCustomsID 84713000000012
        // and package KAP-0012.
        result.insert(close,
                      delivery.arg(QStringLiteral("1250.00")).arg(id, 4, 10, QLatin1Char('0')));
        return result;
    });
}

QString withWithholding(const QString& sample)
{
    // Adds a withholding total of 2269.49 between the tax total and the monetary total and lowers
    // PayableAmount by it: 29755.47 − 2269.49 = 27485.98; 2269.49 is 50 percent of 4538.97,
    // rounded up from 2269.485.
    return applyEdits(
        sample,
        {{QStringLiteral("<cbc:InvoiceTypeCode>SATIS</cbc:InvoiceTypeCode>"),
          QStringLiteral("<cbc:InvoiceTypeCode>TEVKIFAT</cbc:InvoiceTypeCode>")},
         {QStringLiteral("\t</cac:TaxTotal>\r\n\t<cac:LegalMonetaryTotal>\r\n"),
          QStringLiteral(
              "\t</cac:TaxTotal>\r\n"
              "\t<cac:WithholdingTaxTotal>\r\n"
              "\t\t<cbc:TaxAmount currencyID=\"TRY\">2269.49</cbc:TaxAmount>\r\n"
              "\t\t<cac:TaxSubtotal>\r\n"
              "\t\t\t<cbc:TaxableAmount currencyID=\"TRY\">4538.97</cbc:TaxableAmount>\r\n"
              "\t\t\t<cbc:TaxAmount currencyID=\"TRY\">2269.49</cbc:TaxAmount>\r\n"
              "\t\t\t<cbc:Percent>50</cbc:Percent>\r\n"
              "\t\t\t<cac:TaxCategory>\r\n"
              "\t\t\t\t<cac:TaxScheme>\r\n"
              "\t\t\t\t\t<cbc:Name>KDV TEVKİFAT</cbc:Name>\r\n"
              "\t\t\t\t\t<cbc:TaxTypeCode>602</cbc:TaxTypeCode>\r\n"
              "\t\t\t\t</cac:TaxScheme>\r\n"
              "\t\t\t</cac:TaxCategory>\r\n"
              "\t\t</cac:TaxSubtotal>\r\n"
              "\t</cac:WithholdingTaxTotal>\r\n"
              "\t<cac:LegalMonetaryTotal>\r\n")},
         {QStringLiteral("<cbc:PayableAmount currencyID=\"TRY\">29755.47</cbc:PayableAmount>"),
          QStringLiteral("<cbc:PayableAmount currencyID=\"TRY\">27485.98</cbc:PayableAmount>")}});
}

QString inForeignCurrency(const QString& sample)
{
    // The exchange-rate block can only be placed when PaymentTerms is followed directly by the
    // document TaxTotal.
    QString text = applyEdits(
        sample, {{QStringLiteral("<cbc:DocumentCurrencyCode>TRY</cbc:DocumentCurrencyCode>"),
                  QStringLiteral("<cbc:DocumentCurrencyCode>USD</cbc:DocumentCurrencyCode>")},
                 {QStringLiteral("\t</cac:PaymentTerms>\r\n\t<cac:TaxTotal>\r\n"),
                  QStringLiteral("\t</cac:PaymentTerms>\r\n"
                                 "\t<cac:PricingExchangeRate>\r\n"
                                 "\t\t<cbc:SourceCurrencyCode>USD</cbc:SourceCurrencyCode>\r\n"
                                 "\t\t<cbc:TargetCurrencyCode>TRY</cbc:TargetCurrencyCode>\r\n"
                                 "\t\t<cbc:CalculationRate>32.5</cbc:CalculationRate>\r\n"
                                 "\t</cac:PricingExchangeRate>\r\n"
                                 "\t<cac:TaxTotal>\r\n")}});
    // Every currencyID on amounts is relabelled while the numbers stay as in the sample; skipped
    // on failure so the error text is returned as it is.
    if (!text.startsWith(kFixtureError))
        text.replace(QStringLiteral("currencyID=\"TRY\""), QStringLiteral("currencyID=\"USD\""));
    return text;
}

} // namespace brisolt::test
