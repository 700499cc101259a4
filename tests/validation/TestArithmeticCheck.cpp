// Whether a document's own amounts add up: every invoice of the authority's samples and of the
// built-in ones that adds up gives no finding; a broken line, subtotal, tax total, withholding,
// monetary total or rounding gives its one finding naming the expected and the written amount;
// documents without amounts have nothing to add up; hostile numbers and floods stay bounded.
#include "documents/ReceivedDocument.h"
#include "engine/BuiltinResources.h"
#include "tests/common/InvoiceVariants.h"
#include "tests/common/TestFiles.h"
#include "validation/ArithmeticCheck.h"
#include "xml/SafeXml.h"
#include "xml/UblTree.h"

#include <QDir>
#include <QTest>

#include <libxml/tree.h>

using namespace brisolt;
using namespace brisolt::test;
using namespace brisolt::validation;

namespace {

// Sample directory path, joined at compile time from the build's BRISOLT_TEST_DATA_DIR string
// literal and a fixed subfolder; both authoritySamples_data and documentsWithoutAmounts_data read
// files from it.
const QString kSamples = QStringLiteral(BRISOLT_TEST_DATA_DIR "/ubl-tr-samples");

// The built-in invoice text that every edited fixture below starts from; each applyEdits pair
// replaces a fragment of this text, so the search strings must match its exact spelling, spacing
// and line breaks.
QString builtinInvoice()
{
    return builtinSample(DocumentKind::Invoice);
}

// The findings as lines "context: message"; "not parsed: ..." when the text is no XML.
QStringList findingsOf(const QByteArray& bytes, bool* applies = nullptr)
{
    // Parses with the received-document options, then runs the arithmetic check on the root
    // element; a parse failure comes back as a single line, so a comparison against an expected
    // finding list fails visibly instead of crashing.
    QString error;
    SafeParseOptions options = receivedDocumentOptions();
    const XmlDoc doc = parseXmlSafely(bytes, QStringLiteral("belge.xml"), options, &error);
    if (!doc)
        return {QStringLiteral("not parsed: ") + error};
    const ArithmeticReport report = checkArithmetic(xmlDocGetRootElement(doc.get()));
    // The caller can leave applies null when it only wants the findings; brokenAmounts and
    // hostileNumbers do so.
    if (applies)
        *applies = report.applies;
    QStringList lines;
    // Each failure becomes "context: message", in report order, so tests compare whole lists
    // including order and count.
    for (const ArithmeticFinding& f : report.failures)
        lines << f.context + QStringLiteral(": ") + f.message;
    return lines;
}

// The message of a finding on `what`: "<what> <expected> TRY olmalı; belgede <written> TRY
// yazıyor."
QString finding(const QString& context, const QString& what, const QString& expected,
                const QString& written)
{
    // One arg call fills %1 to %4 in a single pass, so a percent sign inside the context or
    // description cannot be read as a later placeholder. Amounts are passed already formatted with
    // dots for thousands and a comma for decimals, as in "29.755,47".
    return QStringLiteral("%1: %2 %3 TRY olmalı; belgede %4 TRY yazıyor.")
        .arg(context, what, expected, written);
}

// Context of the payable amount, shared by the payable, withholding, rounding and currency rows.
const QString kPayable = QStringLiteral("/Invoice/cac:LegalMonetaryTotal/cbc:PayableAmount");

} // namespace

// Data-driven QtTest class; each slot with a _data partner runs once per row that the partner
// adds.
class TestArithmeticCheck : public QObject
{
    Q_OBJECT

private slots:
    void authoritySamples_data();
    void authoritySamples();
    void invoicesThatAddUp_data();
    void invoicesThatAddUp();
    void brokenAmounts_data();
    void brokenAmounts();
    void documentsWithoutAmounts_data();
    void documentsWithoutAmounts();
    void hostileNumbers_data();
    void hostileNumbers();
    void floodOfFindingsIsCapped();
};

// Every document of the authority's samples whose root is an invoice. Each adds up but one:
// TEKNOLOJI_DESTEK.xml has two lines of 1,875.00 TL and writes totals of one of them.
void TestArithmeticCheck::authoritySamples_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected");
    // Names are sorted, so the rows keep the same order on every run.
    const QDir dir(kSamples);
    int invoices = 0;
    for (const QString& name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        const QByteArray bytes = readBytesOrFail(dir.filePath(name));
        QString error;
        const XmlDoc doc = parseXmlSafely(bytes, name, receivedDocumentOptions(), &error);
        // A parse failure yields no root, and the same guard then skips the file with the
        // non-invoice documents, so only invoices are counted.
        const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
        if (!root || !ubl::isUblDocument(root) || !ubl::hasLocalName(root, "Invoice"))
            continue;
        ++invoices;
        QStringList expected;
        // Sums the two lines: 2 × 1.875,00 = 3.750,00, while the document writes 1.875,00 as its
        // line total.
        if (name == u"TEKNOLOJI_DESTEK.xml")
            expected << finding(
                QStringLiteral("/Invoice/cac:LegalMonetaryTotal/cbc:LineExtensionAmount"),
                QStringLiteral("Mal/hizmet toplam tutarı (satır tutarlarının toplamı)"),
                QStringLiteral("3.750,00"), QStringLiteral("1.875,00"));
        // The file name becomes the row name, so a failing row points straight at its sample.
        QTest::newRow(qPrintable(name)) << bytes << expected;
    }
    // 1_TEMEL, 2_, 3_ and 7_TICARI, 6_TEMEL_FATURA_KDV_SIFIR, 7_TEMEL_FATURA_IADE, TEKNOLOJI_DESTEK
    if (invoices != 7)
        qFatal("expected the authority's seven sample invoices in %s, found %d",
               qPrintable(kSamples), invoices);
}

void TestArithmeticCheck::authoritySamples()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    bool applies = false;
    // Besides matching the findings, every sample invoice must report that the check applies.
    QCOMPARE(findingsOf(bytes, &applies), expected);
    QVERIFY(applies);
}

void TestArithmeticCheck::invoicesThatAddUp_data()
{
    QTest::addColumn<QString>("document");
    const QString sample = builtinInvoice();
    // In this sample each line's allowance is also counted in the allowance total: 26003.40 −
    // 786.90 = 25216.50 before tax, 25216.50 × 18% = 4538.97 tax, 29755.47 payable.
    QTest::newRow("built-in e-Fatura (line allowances in the allowance total)") << sample;
    // With 50% of the 4538.97 VAT withheld, the payable drops by 2269.49 to 27485.98, and that
    // still adds up.
    QTest::newRow("withholding: payable lowered by the withheld VAT") << withWithholding(sample);
    QTest::newRow("foreign currency") << inForeignCurrency(sample);
    // A rounding of −0.47 that the payable follows: 29755.47 − 0.47 = 29755.00.
    QTest::newRow("rounding of the payable amount")
        << applyEdits(sample, {{QStringLiteral("<cbc:PayableAmount currencyID=\"TRY\">29755.47"),
                                QStringLiteral("<cbc:PayableRoundingAmount currencyID=\"TRY\">"
                                               "-0.47</cbc:PayableRoundingAmount>"
                                               "<cbc:PayableAmount currencyID=\"TRY\">29755.00")}});
    // One cent above the computed 9410.70 passes; the brokenAmounts row "a line two cents off"
    // shows that two cents are reported.
    QTest::newRow("a cent off in a line, within the rounding allowed")
        << applyEdits(sample, {{QStringLiteral(">9410.7</cbc:LineExtensionAmount>"),
                                QStringLiteral(">9410.71</cbc:LineExtensionAmount>")}});
    // UBL's own way: the total of the lines after their allowances, the allowance total for the
    // document's own allowances only.
    QTest::newRow("net line total, no document allowance")
        << applyEdits(sample, {{QStringLiteral(">26003.40</cbc:LineExtensionAmount>"),
                                QStringLiteral(">25216.50</cbc:LineExtensionAmount>")},
                               {QStringLiteral(">786.90 </cbc:AllowanceTotalAmount>"),
                                QStringLiteral(">0</cbc:AllowanceTotalAmount>")}});
    // A price of 8255 for a base quantity of 10 is 825.5 per unit, the same as the original price,
    // so the line total stays 9410.70.
    QTest::newRow("price per base quantity")
        << applyEdits(sample, {{QStringLiteral("<cbc:PriceAmount currencyID=\"TRY\">825.5"
                                               "</cbc:PriceAmount>"),
                                QStringLiteral("<cbc:PriceAmount currencyID=\"TRY\">8255"
                                               "</cbc:PriceAmount><cbc:BaseQuantity "
                                               "unitCode=\"NIU\">10</cbc:BaseQuantity>")}});
    // Closes the line's allowance and opens a second AllowanceCharge that is a charge of 0.00, so
    // no amount changes and no finding is expected.
    QTest::newRow("a line charge") << applyEdits(
        sample, {{QStringLiteral("<cbc:Amount currencyID=\"TRY\">495.3</cbc:Amount>"),
                  QStringLiteral("<cbc:Amount currencyID=\"TRY\">495.3</cbc:Amount>"
                                 "</cac:AllowanceCharge><cac:AllowanceCharge>"
                                 "<cbc:ChargeIndicator>true</cbc:ChargeIndicator>"
                                 "<cbc:Amount currencyID=\"TRY\">0.00</cbc:Amount>")}});
}

void TestArithmeticCheck::invoicesThatAddUp()
{
    QFETCH(QString, document);
    // A fixture whose text starts with kFixtureError fails here and prints that text before any
    // finding is compared.
    QVERIFY2(!document.startsWith(kFixtureError), qPrintable(document));
    bool applies = false;
    // No findings at all, yet applies must be true: a clean result has to come from a check that
    // ran.
    QCOMPARE(findingsOf(document.toUtf8(), &applies), QStringList());
    QVERIFY(applies);
}

void TestArithmeticCheck::brokenAmounts_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("expected");
    const QString sample = builtinInvoice();
    const QString line1 = QStringLiteral("/Invoice/cac:InvoiceLine[1]");
    const QString monetary = QStringLiteral("/Invoice/cac:LegalMonetaryTotal");

    // Only the payable changes, so only the payable is reported; the expected amount stays
    // 29.755,47.
    QTest::newRow("payable 1,000 too high")
        << applyEdits(sample, {{QStringLiteral(">29755.47</cbc:PayableAmount>"),
                                QStringLiteral(">30755.47</cbc:PayableAmount>")}})
        << finding(kPayable, QStringLiteral("Ödenecek tutar (vergiler dahil tutar)"),
                   QStringLiteral("29.755,47"), QStringLiteral("30.755,47"));
    // The line's quantity is 12: 12 × 825.5 − 495.3 allowance = 9410.70, and a price of 835.5
    // gives 10026.0 − 495.3 = 9530.70.
    QTest::newRow("a line's price")
        << applyEdits(sample, {{QStringLiteral(">825.5</cbc:PriceAmount>"),
                                QStringLiteral(">835.5</cbc:PriceAmount>")}})
        << finding(line1 + QStringLiteral("/cbc:LineExtensionAmount"),
                   QStringLiteral("Satır tutarı (miktar × birim fiyat − iskonto + artırım)"),
                   QStringLiteral("9.530,70"), QStringLiteral("9.410,70"));
    QTest::newRow("a line two cents off")
        << applyEdits(sample, {{QStringLiteral(">9410.7</cbc:LineExtensionAmount>"),
                                QStringLiteral(">9410.72</cbc:LineExtensionAmount>")}})
        << finding(line1 + QStringLiteral("/cbc:LineExtensionAmount"),
                   QStringLiteral("Satır tutarı (miktar × birim fiyat − iskonto + artırım)"),
                   QStringLiteral("9.410,70"), QStringLiteral("9.410,72"));
    // The totals follow the changed allowance: only the line is off.
    QTest::newRow("a line's allowance")
        << applyEdits(sample, {{QStringLiteral(">495.3</cbc:Amount>"),
                                QStringLiteral(">395.3</cbc:Amount>")},
                               {QStringLiteral(">26003.40</cbc:LineExtensionAmount>"),
                                QStringLiteral(">25903.40</cbc:LineExtensionAmount>")},
                               {QStringLiteral(">786.90 </cbc:AllowanceTotalAmount>"),
                                QStringLiteral(">686.90</cbc:AllowanceTotalAmount>")}})
        << finding(line1 + QStringLiteral("/cbc:LineExtensionAmount"),
                   QStringLiteral("Satır tutarı (miktar × birim fiyat − iskonto + artırım)"),
                   QStringLiteral("9.510,70"), QStringLiteral("9.410,70"));
    // The search text includes CalculationSequenceNumeric and the CRLF and tabs before Percent, so
    // it hits the document's tax subtotal and not a line's. 25216.50 × 20% = 5043.30 against the
    // written 4538.97.
    QTest::newRow("the document's subtotal")
        << applyEdits(
               sample,
               {{QStringLiteral("<cbc:CalculationSequenceNumeric>1.0"
                                "</cbc:CalculationSequenceNumeric>\r\n\t\t\t<cbc:Percent>18"),
                 QStringLiteral("<cbc:CalculationSequenceNumeric>1.0"
                                "</cbc:CalculationSequenceNumeric>\r\n\t\t\t<cbc:Percent>20")}})
        << finding(QStringLiteral("/Invoice/cac:TaxTotal/cac:TaxSubtotal/cbc:TaxAmount"),
                   QStringLiteral("Vergi tutarı (matrah 25.216,50 TRY × %20)"),
                   QStringLiteral("5.043,30"), QStringLiteral("4.538,97"));
    // The tax amount directly before a TaxSubtotal picks the first line's tax total; 9410.70 × 18%
    // = 1693.926, which rounds to 1693.93, and that is the expected value.
    QTest::newRow("a line's tax total")
        << applyEdits(sample,
                      {{QStringLiteral("<cbc:TaxAmount currencyID=\"TRY\">1693.93</cbc:TaxAmount>"
                                       "\r\n\t\t\t<cac:TaxSubtotal>"),
                        QStringLiteral("<cbc:TaxAmount currencyID=\"TRY\">1793.93</cbc:TaxAmount>"
                                       "\r\n\t\t\t<cac:TaxSubtotal>")}})
        << finding(line1 + QStringLiteral("/cac:TaxTotal/cbc:TaxAmount"),
                   QStringLiteral("Vergi toplamı (alt toplamların toplamı)"),
                   QStringLiteral("1.693,93"), QStringLiteral("1.793,93"));
    // 4538.97 × 70% = 3177.279, which rounds to 3177.28; the written 2269.49 is the 50% amount.
    QTest::newRow("the withholding's per cent")
        << applyEdits(withWithholding(sample), {{QStringLiteral("<cbc:Percent>50</cbc:Percent>"),
                                                 QStringLiteral("<cbc:Percent>70</cbc:Percent>")}})
        << finding(QStringLiteral("/Invoice/cac:WithholdingTaxTotal/cac:TaxSubtotal/cbc:TaxAmount"),
                   QStringLiteral("Tevkifat tutarı (matrah 4.538,97 TRY × %70)"),
                   QStringLiteral("3.177,28"), QStringLiteral("2.269,49"));
    // Leaving the payable at 29755.47 ignores the withheld 2269.49; expected 29755.47 − 2269.49 =
    // 27485.98.
    QTest::newRow("withholding not deducted from the payable amount")
        << applyEdits(withWithholding(sample), {{QStringLiteral(">27485.98</cbc:PayableAmount>"),
                                                 QStringLiteral(">29755.47</cbc:PayableAmount>")}})
        << finding(kPayable, QStringLiteral("Ödenecek tutar (vergiler dahil tutar − tevkifat)"),
                   QStringLiteral("27.485,98"), QStringLiteral("29.755,47"));
    // The rounding is written, but the payable does not follow it: expected 29755.47 − 0.47 =
    // 29755.00.
    QTest::newRow("a rounding the payable amount does not follow")
        << applyEdits(sample, {{QStringLiteral("<cbc:PayableAmount currencyID=\"TRY\">29755.47"),
                                QStringLiteral("<cbc:PayableRoundingAmount currencyID=\"TRY\">"
                                               "-0.47</cbc:PayableRoundingAmount>"
                                               "<cbc:PayableAmount currencyID=\"TRY\">29755.47")}})
        << finding(kPayable, QStringLiteral("Ödenecek tutar (vergiler dahil tutar + yuvarlama)"),
                   QStringLiteral("29.755,00"), QStringLiteral("29.755,47"));
    // The line total and the allowance total rise by 100 together, so the amount before taxes
    // still comes to 25216.50 and only the line total is flagged. The message names both the net
    // sum of the lines and their gross sum.
    QTest::newRow("the lines' total")
        << applyEdits(sample, {{QStringLiteral(">26003.40</cbc:LineExtensionAmount>"),
                                QStringLiteral(">26103.40</cbc:LineExtensionAmount>")},
                               {QStringLiteral(">786.90 </cbc:AllowanceTotalAmount>"),
                                QStringLiteral(">886.90</cbc:AllowanceTotalAmount>")}})
        << finding(monetary + QStringLiteral("/cbc:LineExtensionAmount"),
                   QStringLiteral("Mal/hizmet toplam tutarı (satır tutarlarının toplamı; satır "
                                  "iskontoları düşülmeden 26.003,40 TRY)"),
                   QStringLiteral("25.216,50"), QStringLiteral("26.103,40"));
    // Raising the three dependent totals by 100 each keeps the amount with taxes and the payable
    // consistent with the written amount before taxes, so only that amount is reported.
    QTest::newRow("the amount before taxes")
        << applyEdits(sample, {{QStringLiteral(">25216.50</cbc:TaxExclusiveAmount>"),
                                QStringLiteral(">25316.50</cbc:TaxExclusiveAmount>")},
                               {QStringLiteral(">29755.47</cbc:TaxInclusiveAmount>"),
                                QStringLiteral(">29855.47</cbc:TaxInclusiveAmount>")},
                               {QStringLiteral(">29755.47</cbc:PayableAmount>"),
                                QStringLiteral(">29855.47</cbc:PayableAmount>")}})
        << finding(monetary + QStringLiteral("/cbc:TaxExclusiveAmount"),
                   QStringLiteral("Vergiler hariç tutar (mal/hizmet toplamı − iskonto + artırım)"),
                   QStringLiteral("25.216,50"), QStringLiteral("25.316,50"));
    // Same idea one step later: the payable follows the changed amount with taxes, so that amount
    // gives the only finding.
    QTest::newRow("the amount with taxes")
        << applyEdits(sample, {{QStringLiteral(">29755.47</cbc:TaxInclusiveAmount>"),
                                QStringLiteral(">29855.47</cbc:TaxInclusiveAmount>")},
                               {QStringLiteral(">29755.47</cbc:PayableAmount>"),
                                QStringLiteral(">29855.47</cbc:PayableAmount>")}})
        << finding(monetary + QStringLiteral("/cbc:TaxInclusiveAmount"),
                   QStringLiteral("Vergiler dahil tutar (vergiler hariç tutar + vergi toplamı)"),
                   QStringLiteral("29.755,47"), QStringLiteral("29.855,47"));
    // The expected text is the TRY message with each " TRY" turned into " USD", so the message
    // must name the document's currency with the same amounts.
    QTest::newRow("foreign currency names its currency")
        << applyEdits(inForeignCurrency(sample),
                      {{QStringLiteral(">29755.47</cbc:PayableAmount>"),
                        QStringLiteral(">30755.47</cbc:PayableAmount>")}})
        << finding(kPayable, QStringLiteral("Ödenecek tutar (vergiler dahil tutar)"),
                   QStringLiteral("29.755,47"), QStringLiteral("30.755,47"))
               .replace(QStringLiteral(" TRY"), QStringLiteral(" USD"));
}

void TestArithmeticCheck::brokenAmounts()
{
    QFETCH(QString, document);
    QFETCH(QString, expected);
    QVERIFY2(!document.startsWith(kFixtureError), qPrintable(document));
    // Exactly one finding per broken row: a fault must not cascade into the totals that depend on
    // it.
    QCOMPARE(findingsOf(document.toUtf8()), QStringList{expected});
}

void TestArithmeticCheck::documentsWithoutAmounts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("applies");
    // Despatch advice, application response and user-account message carry no invoice amounts, so
    // applies must come back false.
    QTest::newRow("built-in despatch advice")
        << builtinSample(DocumentKind::Despatch).toUtf8() << false;
    QTest::newRow("application response")
        << readBytesOrFail(kSamples + QStringLiteral("/2_UYGULAMA_YANITI_KABUL.xml")) << false;
    QTest::newRow("user-account message")
        << readBytesOrFail(kSamples + QStringLiteral("/4_KULLANICI_ACMA.xml")) << false;
    // A lone payable amount gives nothing to compare it with, yet the check still applies: applies
    // is true and there are no findings.
    QTest::newRow("payable amount alone")
        << QByteArray("<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
                      "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:"
                      "CommonAggregateComponents-2\" xmlns:cbc=\"urn:oasis:names:specification:"
                      "ubl:schema:xsd:CommonBasicComponents-2\"><cac:LegalMonetaryTotal>"
                      "<cbc:PayableAmount currencyID=\"TRY\">100</cbc:PayableAmount>"
                      "</cac:LegalMonetaryTotal></Invoice>")
        << true;
}

void TestArithmeticCheck::documentsWithoutAmounts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, applies);
    // Starts at the opposite of the expected value, so the final comparison proves that findingsOf
    // wrote applies.
    bool found = !applies;
    QCOMPARE(findingsOf(bytes, &found), QStringList());
    QCOMPARE(found, applies);
}

// Numbers no invoice means: not read as amounts (the schema reports them), or computed to a
// finding, never a crash or a hang.
void TestArithmeticCheck::hostileNumbers_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("expected"); // the findings' places
    const QString sample = builtinInvoice();
    const QString line1 = QStringLiteral("/Invoice/cac:InvoiceLine[1]/cbc:LineExtensionAmount");
    // 1e400 is beyond the range of a double; the row expects no finding rather than an infinite
    // amount.
    QTest::newRow("1e400 payable amount")
        << applyEdits(sample, {{QStringLiteral(">29755.47</cbc:PayableAmount>"),
                                QStringLiteral(">1e400</cbc:PayableAmount>")}})
        << QStringList();
    QTest::newRow("NaN price") << applyEdits(sample, {{QStringLiteral(">825.5</cbc:PriceAmount>"),
                                                       QStringLiteral(">NaN</cbc:PriceAmount>")}})
                               << QStringList();
    // An allowance total of −0 with net line totals must count as zero: 25216.50 − 0 still gives
    // the written 25216.50.
    QTest::newRow("negative zero allowance")
        << applyEdits(sample, {{QStringLiteral(">786.90 </cbc:AllowanceTotalAmount>"),
                                QStringLiteral(">-0</cbc:AllowanceTotalAmount>")},
                               {QStringLiteral(">26003.40</cbc:LineExtensionAmount>"),
                                QStringLiteral(">25216.50</cbc:LineExtensionAmount>")}})
        << QStringList();
    // A zero base quantity gives no finding, so the price is not divided by zero and the line
    // keeps its written 9410.70.
    QTest::newRow("zero base quantity is not divided by")
        << applyEdits(sample, {{QStringLiteral(">825.5</cbc:PriceAmount>"),
                                QStringLiteral(">825.5</cbc:PriceAmount><cbc:BaseQuantity>0"
                                               "</cbc:BaseQuantity>")}})
        << QStringList();
    // A 1 followed by 59 zeros, 60 digits in all; times 12 it cannot match, so the row expects one
    // finding on the first line.
    QTest::newRow("price of 60 digits")
        << applyEdits(sample, {{QStringLiteral(">825.5</cbc:PriceAmount>"),
                                QStringLiteral(">1") + QString(59, u'0') +
                                    QStringLiteral("</cbc:PriceAmount>")}})
        << QStringList{line1};
}

// The places of the findings, each with the written amount it is about.
void TestArithmeticCheck::hostileNumbers()
{
    QFETCH(QString, document);
    QFETCH(QStringList, expected);
    QVERIFY2(!document.startsWith(kFixtureError), qPrintable(document));
    QStringList places;
    for (const QString& f : findingsOf(document.toUtf8())) {
        // Each finding must be about the line's written 9.410,70; a finding that reports a
        // different written amount fails here and prints itself.
        QVERIFY2(f.endsWith(QStringLiteral("; belgede 9.410,70 TRY yazıyor.")), qPrintable(f));
        // The place is the text before the first ": ", which the contexts built here never
        // contain.
        places << f.section(QStringLiteral(": "), 0, 0);
    }
    QCOMPARE(places, expected);
}

// A tax total of 20,000 subtotals that are all wrong: the first kMaxArithmeticFindings are
// reported, then one finding says how many more there are.
void TestArithmeticCheck::floodOfFindingsIsCapped()
{
    // Each subtotal has 100 × 18% = 18 but writes 1, so all 20000 are wrong, while the total
    // written is 20000 = 20000 × 1 and itself adds up.
    const int count = 20000;
    QString subtotals;
    const QString subtotal = QStringLiteral(
        "<cac:TaxSubtotal><cbc:TaxableAmount currencyID=\"TRY\">100</cbc:TaxableAmount>"
        "<cbc:TaxAmount currencyID=\"TRY\">1</cbc:TaxAmount><cbc:Percent>18</cbc:Percent>"
        "</cac:TaxSubtotal>");
    // Reserving the whole size at once avoids repeated reallocation over 20000 appends.
    subtotals.reserve(subtotal.size() * count);
    for (int i = 0; i < count; ++i)
        subtotals += subtotal;
    // The first arg fills %1 with the count and the second fills %2 with the subtotals; the
    // subtotals contain no percent signs, so the second pass finds no placeholders in them.
    const QString document =
        QStringLiteral("<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
                       "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:"
                       "CommonAggregateComponents-2\" xmlns:cbc=\"urn:oasis:names:specification:"
                       "ubl:schema:xsd:CommonBasicComponents-2\"><cac:TaxTotal>"
                       "<cbc:TaxAmount currencyID=\"TRY\">%1</cbc:TaxAmount>%2</cac:TaxTotal>"
                       "</Invoice>")
            .arg(count)
            .arg(subtotals);
    const QStringList found = findingsOf(document.toUtf8());
    // kMaxArithmeticFindings findings plus the single one that reports how many more there are.
    QCOMPARE(found.size(), kMaxArithmeticFindings + 1);
    // The document has no currency element, and the expected message drops each " TRY", so it
    // carries no currency name even though the amounts are tagged TRY.
    QCOMPARE(found.first(),
             finding(QStringLiteral("/Invoice/cac:TaxTotal/cac:TaxSubtotal[1]/cbc:TaxAmount"),
                     QStringLiteral("Vergi tutarı (matrah 100,00 TRY × %18)"),
                     QStringLiteral("18,00"), QStringLiteral("1,00"))
                 .replace(QStringLiteral(" TRY"), QString()));
    // The summary finding has "/" as its context; its count is 20000 minus the cap, since the
    // total adds up and every subtotal is wrong.
    QCOMPARE(found.last(), QStringLiteral("/: Aritmetik denetimi %1 bulguda durdu; tutmayan %2 "
                                          "tutar daha var.")
                               .arg(kMaxArithmeticFindings)
                               .arg(count - kMaxArithmeticFindings));
}

// Builds a main that runs the slots without a GUI application object.
QTEST_GUILESS_MAIN(TestArithmeticCheck)
#include "TestArithmeticCheck.moc"
