// The amounts of a document as numbers: the built-in sample, the authority's sample invoices and
// variants with several VAT rates, withholding, a foreign currency, an e-Arşiv profile and a
// self-employment receipt, each with its amounts written here; and the strict reading of a number.
#include "documents/DocumentAmounts.h"
#include "tests/common/InvoiceVariants.h"
#include "tests/common/ReceivedFixtures.h"
#include "tests/common/TestFiles.h"
#include "xml/SafeXml.h"

#include <QTest>

#include <libxml/tree.h>

using namespace brisolt;
using namespace brisolt::test;

namespace {

QString builtinInvoice()
{
    // Decoded to a QString so that rows can derive variants by text edits before the document is
    // parsed again.
    return QString::fromUtf8(
        readBytesOrFail(QStringLiteral(BRISOLT_SOURCE_DIR "/resources/samples/efatura.xml")));
}

QString authoritySample(const char* name)
{
    return QString::fromUtf8(
        readFixture(QStringLiteral("ubl-tr-samples"), QString::fromLatin1(name)));
}

QString number(const std::optional<double>& value)
{
    // Up to 15 significant digits, with trailing zeros dropped: 786.90 prints as 786.9 and
    // 123456789012345.678 as 123456789012346. An absent value prints "-".
    return value ? QString::number(*value, 'g', 15) : QStringLiteral("-");
}

QString parts(const QList<TaxPart>& list)
{
    QStringList out;
    for (const TaxPart& p : list) {
        // In "%%3", the first percent sign is literal and %3 is the marker, so a rate of 18 prints
        // as "%18". An empty list prints "-" and parts are joined with "; ".
        out << QStringLiteral("%1 %2 %%3 %4 %5")
                   .arg(p.code, p.name, number(p.percent), number(p.base), number(p.amount));
    }
    return out.isEmpty() ? QStringLiteral("-") : out.join(QStringLiteral("; "));
}

// Everything read, in one line, so that a table row states it all and a difference shows where.
QString describe(const DocumentAmounts& a)
{
    // The first arg call fills %1 to %9. The second then replaces the lowest remaining markers,
    // %10 and %11, with the tax and withholding parts.
    return QStringLiteral("%1 kur=%2 | mal=%3 haric=%4 dahil=%5 iskonto=%6 artirim=%7 yuvarlama=%8 "
                          "odenecek=%9 | vergiler: %10 | tevkifat: %11")
        .arg(a.currency.isEmpty() ? QStringLiteral("-") : a.currency, number(a.exchangeRate),
             number(a.lineExtension), number(a.taxExclusive), number(a.taxInclusive),
             number(a.allowance), number(a.charge), number(a.payableRounding), number(a.payable))
        .arg(parts(a.taxes), parts(a.withholding));
}

QString amountsOf(const QString& document)
{
    QString error;
    // Parsed with the same options used for received documents. On failure the row's output starts
    // with "not parsed: " and the parser message, so a mismatch shows why.
    const XmlDoc doc = parseXmlSafely(document.toUtf8(), QStringLiteral("belge.xml"),
                                      receivedDocumentOptions(), &error);
    if (!doc)
        return QStringLiteral("not parsed: ") + error;
    return describe(readDocumentAmounts(xmlDocGetRootElement(doc.get())));
}

} // namespace

class TestDocumentAmounts : public QObject
{
    Q_OBJECT

private slots:
    void readsTheAmounts_data();
    void readsTheAmounts();
    void readsNumbersStrictly_data();
    void readsNumbersStrictly();
    void noRootReadsNothing();
};

void TestDocumentAmounts::readsTheAmounts_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("expected");

    const QString sample = builtinInvoice();
    // This VAT subtotal appears in every variant of the sample that leaves its taxes alone.
    const QString sampleTaxes = QStringLiteral("0015 Katma Değer Vergisi %18 25216.5 4538.97");
    QTest::newRow("built-in e-Fatura")
        << sample
        << QStringLiteral("TRY kur=- | mal=26003.4 haric=25216.5 dahil=29755.47 iskonto=786.9 "
                          "artirim=- yuvarlama=- odenecek=29755.47 | vergiler: %1 | tevkifat: -")
               .arg(sampleTaxes);
    QTest::newRow("authority: 1_TEMEL_FATURA")
        << authoritySample("1_TEMEL_FATURA.xml")
        << QStringLiteral("TRL kur=- | mal=10 haric=10 dahil=10.1 iskonto=0 artirim=- "
                          "yuvarlama=- odenecek=10.1 | vergiler: 0015 KDV %1 10 0.1 | "
                          "tevkifat: -");
    QTest::newRow("authority: 6_TEMEL_FATURA_KDV_SIFIR (exempt, 0 %)")
        << authoritySample("6_TEMEL_FATURA_KDV_SIFIR.xml")
        << QStringLiteral("TRL kur=- | mal=10 haric=10 dahil=10 iskonto=0 artirim=- "
                          "yuvarlama=- odenecek=10 | vergiler: 0015 KDV %0 10 0 | "
                          "tevkifat: -");
    QTest::newRow("authority: 7_TICARI_FATURA (return, three lines)")
        << authoritySample("7_TICARI_FATURA.xml")
        << QStringLiteral("TRL kur=- | mal=270 haric=270 dahil=318.6 iskonto=0 artirim=- "
                          "yuvarlama=- odenecek=318.6 | vergiler: 0015 KDV %18 270 48.6 | "
                          "tevkifat: -");
    QTest::newRow("authority: TEKNOLOJI_DESTEK")
        << authoritySample("TEKNOLOJI_DESTEK.xml")
        << QStringLiteral("TRY kur=- | mal=1875 haric=1875 dahil=2250 iskonto=0 artirim=- "
                          "yuvarlama=- odenecek=2250 | vergiler: 0015 KDV %20 1875 375 | "
                          "tevkifat: -");
    // The monetary totals stay the sample's while the six subtotals change, so the row expects
    // each subtotal reported as written, without cross-checking it against the totals.
    QTest::newRow("six VAT rates")
        << withSixVatRates(sample)
        << QStringLiteral(
               "TRY kur=- | mal=26003.4 haric=25216.5 dahil=29755.47 iskonto=786.9 artirim=- "
               "yuvarlama=- odenecek=29755.47 | vergiler: "
               "0015 Katma Değer Vergisi %0 1234567.89 0; "
               "0015 Katma Değer Vergisi %1 2345678.91 23456.79; "
               "0015 Katma Değer Vergisi %8 3456789.12 276543.13; "
               "0015 Katma Değer Vergisi %10 4567891.23 456789.12; "
               "0015 Katma Değer Vergisi %18 5678912.34 1022204.22; "
               "0015 Katma Değer Vergisi %20 6789123.45 1357824.69 | tevkifat: -");
    // Payable 27485.98 is 29755.47 minus the withheld 2269.49, which is 50 % of the VAT 4538.97.
    QTest::newRow("withholding (TEVKIFAT)")
        << withWithholding(sample)
        << QStringLiteral("TRY kur=- | mal=26003.4 haric=25216.5 dahil=29755.47 iskonto=786.9 "
                          "artirim=- yuvarlama=- odenecek=27485.98 | vergiler: %1 | "
                          "tevkifat: 602 KDV TEVKİFAT %50 4538.97 2269.49")
               .arg(sampleTaxes);
    QTest::newRow("foreign currency with exchange rate")
        << inForeignCurrency(sample)
        << QStringLiteral("USD kur=32.5 | mal=26003.4 haric=25216.5 dahil=29755.47 "
                          "iskonto=786.9 artirim=- yuvarlama=- odenecek=29755.47 | vergiler: %1 | "
                          "tevkifat: -")
               .arg(sampleTaxes);
    // The expected values are a charge of 220 and payable 29975.47, which is 29755.47 plus 220.
    // The rounding amount is inserted just before PayableAmount and is expected back as -0.47.
    QTest::newRow("e-Arşiv with a charge and a rounding")
        << applyEdits(withChargeTotal(sample),
                      {{QStringLiteral("<cbc:ProfileID>TICARIFATURA</cbc:ProfileID>"),
                        QStringLiteral("<cbc:ProfileID>EARSIVFATURA</cbc:ProfileID>")},
                       {QStringLiteral("<cbc:PayableAmount currencyID=\"TRY\">"),
                        QStringLiteral("<cbc:PayableRoundingAmount currencyID=\"TRY\">-0.47"
                                       "</cbc:PayableRoundingAmount><cbc:PayableAmount "
                                       "currencyID=\"TRY\">")}})
        << QStringLiteral("TRY kur=- | mal=26003.4 haric=25216.5 dahil=29755.47 iskonto=786.9 "
                          "artirim=220 yuvarlama=-0.47 odenecek=29975.47 | vergiler: %1 | "
                          "tevkifat: -")
               .arg(sampleTaxes);
    QTest::newRow("self-employment receipt")
        << selfEmploymentInvoiceDocument(QStringLiteral("SMM2024000000001"))
        << QStringLiteral("TRY kur=- | mal=26003.4 haric=25216.5 dahil=29755.47 iskonto=786.9 "
                          "artirim=- yuvarlama=- odenecek=29755.47 | vergiler: %1 | tevkifat: -")
               .arg(sampleTaxes);
    // With the element renamed, the row still expects the same totals.
    QTest::newRow("requested monetary total")
        << applyEdits(sample, {{QStringLiteral("<cac:LegalMonetaryTotal>"),
                                QStringLiteral("<cac:RequestedMonetaryTotal>")},
                               {QStringLiteral("</cac:LegalMonetaryTotal>"),
                                QStringLiteral("</cac:RequestedMonetaryTotal>")}})
        << QStringLiteral("TRY kur=- | mal=26003.4 haric=25216.5 dahil=29755.47 iskonto=786.9 "
                          "artirim=- yuvarlama=- odenecek=29755.47 | vergiler: %1 | tevkifat: -")
               .arg(sampleTaxes);
    // Four edits: a decimal comma in the payable, an out-of-range 1e400 in the tax-inclusive, a
    // removed tax-exclusive, and a NaN percent. Each of those fields reads as "-" while the rest
    // of the line is unchanged. The percent edit matches the sample's exact CRLF and tab
    // whitespace.
    QTest::newRow("malformed and missing amounts stay empty")
        << applyEdits(
               sample,
               {{QStringLiteral(">29755.47</cbc:PayableAmount>"),
                 QStringLiteral(">29.755,47</cbc:PayableAmount>")},
                {QStringLiteral(">29755.47</cbc:TaxInclusiveAmount>"),
                 QStringLiteral(">1e400</cbc:TaxInclusiveAmount>")},
                {QStringLiteral("<cbc:TaxExclusiveAmount currencyID=\"TRY\">25216.50"
                                "</cbc:TaxExclusiveAmount>"),
                 QString()},
                {QStringLiteral("<cbc:Percent>18</cbc:Percent>\r\n\t\t\t<cac:TaxCategory>"),
                 QStringLiteral("<cbc:Percent>NaN</cbc:Percent>\r\n\t\t\t<cac:TaxCategory>")}})
        << QStringLiteral("TRY kur=- | mal=26003.4 haric=- dahil=- iskonto=786.9 artirim=- "
                          "yuvarlama=- odenecek=- | vergiler: 0015 Katma Değer Vergisi %- "
                          "25216.5 4538.97 | tevkifat: -");
    // A despatch advice carries none of these elements, so every field, including the currency,
    // reads as "-".
    QTest::newRow("despatch advice has no amounts")
        << despatchDocument(QStringLiteral("IRS2024000000001"))
        << QStringLiteral("- kur=- | mal=- haric=- dahil=- iskonto=- artirim=- yuvarlama=- "
                          "odenecek=- | vergiler: - | tevkifat: -");
}

void TestDocumentAmounts::readsTheAmounts()
{
    QFETCH(QString, document);
    QFETCH(QString, expected);
    // A fixture helper's failure text starts with kFixtureError. Checking it first shows that
    // message instead of a confusing mismatch.
    QVERIFY2(!document.startsWith(kFixtureError), qPrintable(document));
    QCOMPARE(amountsOf(document), expected);
}

// Rows that read as "-" are rejected. Surrounding white space, a leading plus, and a missing
// integer or fraction part are accepted. Exponents, grouping, a comma, NaN, infinity, hex and
// non-ASCII digits are all rejected.
void TestDocumentAmounts::readsNumbersStrictly_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << QStringLiteral("1234.50") << QStringLiteral("1234.5");
    QTest::newRow("integer") << QStringLiteral("18") << QStringLiteral("18");
    QTest::newRow("white space around")
        << QStringLiteral("\r\n 786.90 \t") << QStringLiteral("786.9");
    QTest::newRow("plus sign") << QStringLiteral("+7") << QStringLiteral("7");
    QTest::newRow("negative") << QStringLiteral("-0.47") << QStringLiteral("-0.47");
    // The row expects "0", not "-0".
    QTest::newRow("negative zero reads as zero") << QStringLiteral("-0.00") << QStringLiteral("0");
    QTest::newRow("no integer part") << QStringLiteral(".5") << QStringLiteral("0.5");
    QTest::newRow("no fraction digits") << QStringLiteral("5.") << QStringLiteral("5");
    QTest::newRow("many digits") << QStringLiteral("123456789012345.678")
                                 << QStringLiteral("123456789012346");
    QTest::newRow("exponent") << QStringLiteral("1e3") << QStringLiteral("-");
    QTest::newRow("huge exponent") << QStringLiteral("1e400") << QStringLiteral("-");
    QTest::newRow("decimal comma") << QStringLiteral("1,5") << QStringLiteral("-");
    QTest::newRow("thousands dot and comma") << QStringLiteral("1.234,50") << QStringLiteral("-");
    QTest::newRow("space inside") << QStringLiteral("1 000") << QStringLiteral("-");
    QTest::newRow("two points") << QStringLiteral("1.2.3") << QStringLiteral("-");
    QTest::newRow("two signs") << QStringLiteral("--1") << QStringLiteral("-");
    QTest::newRow("sign alone") << QStringLiteral("-") << QStringLiteral("-");
    QTest::newRow("point alone") << QStringLiteral(".") << QStringLiteral("-");
    QTest::newRow("empty") << QString() << QStringLiteral("-");
    QTest::newRow("NaN") << QStringLiteral("NaN") << QStringLiteral("-");
    QTest::newRow("infinity") << QStringLiteral("inf") << QStringLiteral("-");
    QTest::newRow("hexadecimal") << QStringLiteral("0x10") << QStringLiteral("-");
    QTest::newRow("Arabic-Indic digits") << QStringLiteral("\u0661\u0662") << QStringLiteral("-");
    // This is 1 followed by 399 zeros, that is 10^399, beyond the double range, and it is rejected
    // even though it has no exponent.
    QTest::newRow("400 digits") << QStringLiteral("1") + QString(399, u'0') << QStringLiteral("-");
}

void TestDocumentAmounts::readsNumbersStrictly()
{
    QFETCH(QString, written);
    QFETCH(QString, expected);
    // Going through number() gives these rows the same formatting as the amount rows.
    QCOMPARE(number(decimalAmount(written)), expected);
}

void TestDocumentAmounts::noRootReadsNothing()
{
    // A null root reads as a line with every field "-", the same as the despatch advice row.
    QCOMPARE(describe(readDocumentAmounts(nullptr)),
             QStringLiteral("- kur=- | mal=- haric=- dahil=- iskonto=- artirim=- yuvarlama=- "
                            "odenecek=- | vergiler: - | tevkifat: -"));
}

QTEST_GUILESS_MAIN(TestDocumentAmounts)
#include "TestDocumentAmounts.moc"
