// The HKS details of invoice lines (Künye No, Mal Sahibi) in the stylesheet that received invoices
// without a stylesheet of their own are shown with: printed when a line carries them, and every
// other page the same, byte for byte, as the designed stylesheet gives it.
#include "documents/DefaultDesign.h"
#include "engine/BuiltinResources.h"
#include "engine/StylesheetDesign.h"
#include "render/Renderer.h"
#include "tests/common/InvoiceVariants.h"
#include "tests/common/MarkupDocument.h"
#include "tests/common/ResultChecks.h"

#include <QTest>

using namespace brisolt;
using namespace brisolt::test;

namespace {

// Anchor for the sample's first line item: the identifications are inserted by replacing this name
// element with itself followed by them, and firstItemCell finds that same line by the name.
const QString kFirstItem = QStringLiteral("<cbc:Name>Masa Üstü Bilgisayar</cbc:Name>");

// The sample with the given identifications (schemeID, value) on its first line's item.
QString withItemIdentifications(const QList<QPair<QString, QString>>& identifications)
{
    // One AdditionalItemIdentification per pair, in the given order; a scheme given twice yields
    // two elements, which the "two Künye Nos" row relies on.
    QString added;
    // Values go in through arg as written, so entities such as &amp; in a value reach the XML
    // unchanged and are decoded by the parser; the "escaped" row relies on this.
    for (const auto& [scheme, value] : identifications)
        added += QStringLiteral("<cac:AdditionalItemIdentification><cbc:ID schemeID=\"%1\">%2"
                                "</cbc:ID></cac:AdditionalItemIdentification>")
                     .arg(scheme, value);
    // The additions land right after the item's name, inside the same item of the builtin invoice
    // sample.
    return applyEdits(builtinSample(DocumentKind::Invoice), {{kFirstItem, kFirstItem + added}});
}

// A failed transform becomes text starting with "FAILED: " plus the error, so a byte comparison
// fails showing the reason and callers can test the prefix.
QByteArray render(const QString& xml, const QByteArray& stylesheet)
{
    const RenderResult r =
        transformBytes(xml.toUtf8(), stylesheet, QStringLiteral("/x/efatura.xslt"));
    return r.ok ? r.html : QByteArray("FAILED: ") + r.error.toUtf8();
}

// The text of the first line's item cell.
QString firstItemCell(const QByteArray& html)
{
    // Picks the row of class lineTableTr whose second cell contains 'Masa Üstü' and returns that
    // cell's text; the expected texts therefore show the details running on after the name with no
    // separator.
    const MarkupDocument page(html);
    return page.text(
        QStringLiteral("//tr[@class='lineTableTr'][td[2][contains(., 'Masa Üstü')]]/td[2]"));
}

} // namespace

class TestHksLines : public QObject
{
    Q_OBJECT

private slots:
    void adaptsTheDesignedInvoiceStylesheet();
    void pagesWithoutHksDetailsAreUnchanged_data();
    void pagesWithoutHksDetailsAreUnchanged();
    void hksDetailsArePrinted_data();
    void hksDetailsArePrinted();
};

// withHksLineDetails must report through applied that it changed the invoice text and must make it
// longer; the default invoice stylesheet must be exactly that result, while the despatch advice's
// default stays the builtin text.
void TestHksLines::adaptsTheDesignedInvoiceStylesheet()
{
    const QByteArray designed = builtinDesignedStylesheet(DocumentKind::Invoice);
    bool applied = false;
    const QByteArray adapted = withHksLineDetails(designed, &applied);
    QVERIFY(applied);
    QVERIFY(adapted.size() > designed.size());
    const Result<QByteArray> invoice = defaultDesignedStylesheet(DocumentKind::Invoice);
    QVERIFY_OK(invoice);
    QCOMPARE(invoice.value(), adapted);
    // The despatch advice's and any other text stay as they are.
    const Result<QByteArray> despatch = defaultDesignedStylesheet(DocumentKind::Despatch);
    QVERIFY_OK(despatch);
    QCOMPARE(despatch.value(), builtinDesignedStylesheet(DocumentKind::Despatch));
    // Given text it does not adapt, it returns it unchanged and sets applied back to false, which
    // still held true from the call above.
    const QByteArray other = builtinDesignedStylesheet(DocumentKind::Despatch);
    QCOMPARE(withHksLineDetails(other, &applied), other);
    QVERIFY(!applied);
}

// Invoice variants without HKS details, ending with a GTIP identification and with HKS schemes
// whose values are a space or empty; none of them may change a single byte of the page.
void TestHksLines::pagesWithoutHksDetailsAreUnchanged_data()
{
    QTest::addColumn<QString>("xml");
    const QString sample = builtinSample(DocumentKind::Invoice);
    QTest::newRow("sample") << sample;
    QTest::newRow("25 lines") << withLineCount(sample, 25);
    QTest::newRow("numbered lines") << withNumberedLines(sample, 30);
    QTest::newRow("charge total") << withChargeTotal(sample);
    QTest::newRow("six VAT rates") << withSixVatRates(sample);
    QTest::newRow("export") << exportInvoice(sample, 3);
    QTest::newRow("other identification")
        << withItemIdentifications({{QStringLiteral("GTIP"), QStringLiteral("8471.30.00")}});
    QTest::newRow("empty HKS identifications")
        << withItemIdentifications({{QStringLiteral("KUNYENO"), QStringLiteral(" ")},
                                    {QStringLiteral("MALSAHIBIVKNTCKN"), QString()}});
}

// The builtin designed stylesheet's page is the reference; a fixture or render failure stops the
// test before the byte comparison with the adapted stylesheet.
void TestHksLines::pagesWithoutHksDetailsAreUnchanged()
{
    QFETCH(QString, xml);
    QVERIFY2(!xml.startsWith(kFixtureError), qPrintable(xml.left(200)));
    const QByteArray before = render(xml, builtinDesignedStylesheet(DocumentKind::Invoice));
    QVERIFY2(!before.startsWith("FAILED"), before.constData());
    const Result<QByteArray> adapted = defaultDesignedStylesheet(DocumentKind::Invoice);
    QVERIFY_OK(adapted);
    QCOMPARE(render(xml, adapted.value()), before);
}

// Expected cell text is the name after a no-break space, then each detail. The cases show " 777 "
// printed trimmed, every repeated Künye No printed, an owner number alone still labelled "Mal
// Sahibi:", and entities decoded into plain text rather than markup.
void TestHksLines::hksDetailsArePrinted_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("cell");
    const QString name = QStringLiteral("\u00a0Masa Üstü Bilgisayar");
    QTest::newRow("all")
        << withItemIdentifications(
               {{QStringLiteral("KUNYENO"), QStringLiteral("2114202100015432109")},
                {QStringLiteral("MALSAHIBIVKNTCKN"), QStringLiteral("12345678901")},
                {QStringLiteral("MALSAHIBIADSOYADUNVAN"), QStringLiteral("Ayşe Yılmaz")}})
        << name + QStringLiteral("Künye No: 2114202100015432109"
                                 "Mal Sahibi: Ayşe Yılmaz (VKN/TCKN: 12345678901)");
    QTest::newRow("Künye No only")
        << withItemIdentifications({{QStringLiteral("KUNYENO"), QStringLiteral(" 777 ")}})
        << name + QStringLiteral("Künye No: 777");
    QTest::newRow("two Künye Nos")
        << withItemIdentifications({{QStringLiteral("KUNYENO"), QStringLiteral("1")},
                                    {QStringLiteral("KUNYENO"), QStringLiteral("2")}})
        << name + QStringLiteral("Künye No: 1Künye No: 2");
    QTest::newRow("owner's name only")
        << withItemIdentifications(
               {{QStringLiteral("MALSAHIBIADSOYADUNVAN"), QStringLiteral("Kaya Tarım A.Ş.")}})
        << name + QStringLiteral("Mal Sahibi: Kaya Tarım A.Ş.");
    QTest::newRow("owner's number only")
        << withItemIdentifications(
               {{QStringLiteral("MALSAHIBIVKNTCKN"), QStringLiteral("1234567890")}})
        << name + QStringLiteral("Mal Sahibi: (VKN/TCKN: 1234567890)");
    QTest::newRow("escaped") << withItemIdentifications(
                                    {{QStringLiteral("MALSAHIBIADSOYADUNVAN"),
                                      QStringLiteral("Yılmaz &amp; Oğulları &lt;b&gt;")}})
                             << name + QStringLiteral("Mal Sahibi: Yılmaz & Oğulları <b>");
}

// Besides the cell text, the page must break the line right after the name, and the builtin
// stylesheet must render the same input with the bare name only.
void TestHksLines::hksDetailsArePrinted()
{
    QFETCH(QString, xml);
    QFETCH(QString, cell);
    QVERIFY2(!xml.startsWith(kFixtureError), qPrintable(xml.left(200)));
    const Result<QByteArray> adapted = defaultDesignedStylesheet(DocumentKind::Invoice);
    QVERIFY_OK(adapted);
    const QByteArray html = render(xml, adapted.value());
    QCOMPARE(firstItemCell(html), cell);
    // The details stand on lines of their own under the name.
    QVERIFY(html.contains("Bilgisayar<br>"));
    // The designed stylesheet as saved for the host application leaves them out.
    QCOMPARE(firstItemCell(render(xml, builtinDesignedStylesheet(DocumentKind::Invoice))),
             QStringLiteral("\u00a0Masa Üstü Bilgisayar"));
}

QTEST_GUILESS_MAIN(TestHksLines)
#include "TestHksLines.moc"
