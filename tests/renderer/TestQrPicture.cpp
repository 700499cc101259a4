// The QR code of a page made for printing, drawn at transform time: the text the page's script
// would encode, the picture of the built-in design's page, and the pages left as they are.
#include "documents/DefaultDesign.h"
#include "render/QrPicture.h"
#include "render/Renderer.h"
#include "tests/common/MarkupDocument.h"
#include "tests/common/ReceivedFixtures.h"

#include <QTest>

using namespace brisolt;
using namespace brisolt::test;

class TestQrPicture : public QObject
{
    Q_OBJECT
private slots:
    void textAsTheScriptReadsIt_data();
    void textAsTheScriptReadsIt();
    void bytesAsTheLibraryEncodesThem_data();
    void bytesAsTheLibraryEncodesThem();
    void codeSizeFollowsTextAndLevel_data();
    void codeSizeFollowsTextAndLevel();
    void builtinPageGetsThePicture_data();
    void builtinPageGetsThePicture();
    void otherPagesStayAsTheyAre_data();
    void otherPagesStayAsTheyAre();
};

namespace {

// The 150-pixel size and level M are what builtinPageGetsThePicture expects in the img style and
// in the rebuilt code.
const QrPictureRequest kInvoiceCode{.size = 150, .level = QrLevel::M};

// Returns the SVG bytes of a base64 SVG data URI, or an empty array for any other source, which
// the caller then rejects as no picture.
QByteArray svgOfPicture(const QString& source)
{
    const QString prefix = QStringLiteral("data:image/svg+xml;base64,");
    if (!source.startsWith(prefix))
        return QByteArray();
    return QByteArray::fromBase64(source.mid(prefix.size()).toLatin1());
}

// A stylesheet that writes `body` as the page's body.
QByteArray pageStylesheet(const QByteArray& body)
{
    // The head script lets otherPagesStayAsTheyAre check that an untouched page keeps its scripts.
    return "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
           "<xsl:output method=\"html\" encoding=\"UTF-8\"/><xsl:template match=\"/\"><html><head>"
           "<script>var x = 1;</script></head><body>" +
           body + "</body></html></xsl:template></xsl:stylesheet>";
}

} // namespace

void TestQrPicture::textAsTheScriptReadsIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    // The expected HTML is the element's text serialised again: '&', '<' and '>' are escaped,
    // quotes are not, a no-break space becomes &nbsp;, and other letters pass through.
    QTest::newRow("plain") << QStringLiteral("{\"no\":\"GIB2009000000011\"}")
                           << QStringLiteral("{\"no\":\"GIB2009000000011\"}");
    QTest::newRow("markup characters")
        << QStringLiteral("A & B <C> \"d\" 'e'") << QStringLiteral("A &amp; B &lt;C&gt; \"d\" 'e'");
    QTest::newRow("no-break space") << QStringLiteral("1\u00A0000") << QStringLiteral("1&nbsp;000");
    QTest::newRow("Turkish letters")
        << QStringLiteral("İĞÜŞÖÇ ığüşöç") << QStringLiteral("İĞÜŞÖÇ ığüşöç");
}

void TestQrPicture::textAsTheScriptReadsIt()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(qrTextOfElement(text), html);
}

void TestQrPicture::bytesAsTheLibraryEncodesThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // ASCII text is encoded as is; text with other characters gains three mark bytes in front of
    // its UTF-8 bytes.
    QTest::newRow("ASCII, no mark") << QStringLiteral("GIB2009") << QByteArray("GIB2009");
    QTest::newRow("Turkish letters, marked") << QStringLiteral("Ş1")
                                             << QByteArray("\xEF\xBB\xBF\xC5\x9E"
                                                           "1");
}

void TestQrPicture::bytesAsTheLibraryEncodesThem()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(qrBytesOfText(text), bytes);
}

void TestQrPicture::codeSizeFollowsTextAndLevel_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("modules"); // 0: does not fit
    // Byte-mode capacities of the QR standard: version 1-M holds 14 bytes, 15 need version 2;
    // version 40-L holds 2953 bytes, level H 1273.
    QTest::newRow("14 bytes at M: version 1") << 14 << int(QrLevel::M) << 21;
    // The width in modules is 17 plus 4 per version: version 1 gives 21, version 2 gives 25,
    // version 40 gives 177.
    QTest::newRow("15 bytes at M: version 2") << 15 << int(QrLevel::M) << 25;
    QTest::newRow("2953 bytes at L: version 40") << 2953 << int(QrLevel::L) << 177;
    QTest::newRow("2954 bytes at L: too long") << 2954 << int(QrLevel::L) << 0;
    QTest::newRow("1274 bytes at H: too long") << 1274 << int(QrLevel::H) << 0;
    // Empty input yields no code, just like input that fits no version.
    QTest::newRow("nothing") << 0 << int(QrLevel::M) << 0;
}

void TestQrPicture::codeSizeFollowsTextAndLevel()
{
    QFETCH(int, length);
    QFETCH(int, level);
    QFETCH(int, modules);
    // Starting at -1 shows that qrCodeSvg really wrote the width rather than leaving a stale
    // value.
    int width = -1;
    const QByteArray svg = qrCodeSvg(QByteArray(length, 'a'), QrLevel(level), &width);
    if (modules == 0) {
        QVERIFY(svg.isEmpty());
        return;
    }
    QCOMPARE(width, modules);
    // The viewBox must span exactly the module count, so each module is one user unit of the SVG.
    const MarkupDocument picture(svg, MarkupDocument::Syntax::Xml);
    QCOMPARE(picture.evaluate(QStringLiteral("string(/*/@viewBox)")),
             QStringLiteral("0 0 %1 %1").arg(modules));
}

void TestQrPicture::builtinPageGetsThePicture_data()
{
    QTest::addColumn<QString>("typeCode"); // written into the invoice, so into the QR text
    QTest::newRow("plain") << QStringLiteral("SATIS");
    // Turkish letters exercise the marked byte encoding, and '&' and '<' exercise escaping along
    // the whole path from invoice to picture.
    QTest::newRow("Turkish letters and markup characters") << QStringLiteral("SATIŞ & <İADE>");
}

void TestQrPicture::builtinPageGetsThePicture()
{
    QFETCH(QString, typeCode);
    const Result<QByteArray> designed = defaultDesignedStylesheet(DocumentKind::Invoice);
    QVERIFY(designed);
    QString invoice = invoiceDocument(QStringLiteral("QRP2024000000001"));
    // typeCode is escaped before it goes into the invoice XML, so the transformation sees its
    // characters as text and not as markup.
    invoice.replace(QStringLiteral("<cbc:InvoiceTypeCode>SATIS</cbc:InvoiceTypeCode>"),
                    QStringLiteral("<cbc:InvoiceTypeCode>%1</cbc:InvoiceTypeCode>")
                        .arg(typeCode.toHtmlEscaped()));
    const QByteArray xml = invoice.toUtf8();
    // The same bytes are transformed twice, without and with a picture request, so each difference
    // between the two pages comes from the request.
    const RenderResult shown = transformBytes(xml, designed.value(), QStringLiteral("/x/e.xslt"));
    const RenderResult printed = transformBytes(xml, designed.value(), QStringLiteral("/x/e.xslt"),
                                                RenderLimits(), kInvoiceCode);
    QVERIFY(shown.ok);
    QVERIFY(printed.ok);
    QVERIFY(!shown.qrPicture);
    QVERIFY(printed.qrPicture);

    const MarkupDocument page(shown.html);
    const MarkupDocument print(printed.html);
    // The shown page draws its code with its scripts; the printed one has none and a picture.
    QVERIFY(page.count(QStringLiteral("//script")) > 0);
    QCOMPARE(print.count(QStringLiteral("//script")), 0);
    QCOMPARE(page.count(QStringLiteral("//div[@id='qrcode']/*")), 0);
    QCOMPARE(print.count(QStringLiteral("//div[@id='qrcode']/*")), 1);
    QCOMPARE(print.evaluate(QStringLiteral("string(//div[@id='qrcode']/img/@style)")),
             QStringLiteral("display:block;width:150px;height:150px"));
    // Everything else of the page is the same, the text of the QR value included.
    QCOMPARE(print.text(QStringLiteral("//div[@id='qrvalue']")),
             page.text(QStringLiteral("//div[@id='qrvalue']")));
    QVERIFY(page.text(QStringLiteral("//div[@id='qrvalue']")).contains(typeCode));
    const QString outsideScripts = QStringLiteral("//body//text()[not(ancestor::script)]");
    QCOMPARE(print.texts(outsideScripts), page.texts(outsideScripts));
    // Every script element is dropped and exactly one img element is added, so the element count
    // falls by the script count and rises by one.
    QCOMPARE(print.count(QStringLiteral("//*")),
             page.count(QStringLiteral("//*")) - page.count(QStringLiteral("//script")) + 1);

    // The picture is the code of the text the script would hand its library, at level M.
    const QString text = qrTextOfElement(page.text(QStringLiteral("//div[@id='qrvalue']")));
    const QByteArray svg =
        svgOfPicture(print.evaluate(QStringLiteral("string(//div[@id='qrcode']/img/@src)")));
    QVERIFY(!svg.isEmpty());
    QCOMPARE(svg, qrCodeSvg(qrBytesOfText(text), QrLevel::M));
}

void TestQrPicture::otherPagesStayAsTheyAre_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("size"); // of the picture asked for
    // Each row fails one condition for a picture: a non-zero size, one empty qrcode element, one
    // qrvalue element holding only non-empty text, and text short enough for a code; the page must
    // then come out as if no picture had been asked for.
    const QByteArray box = "<div id=\"qrcode\"></div>";
    QTest::newRow("no picture asked for") << box + "<div id=\"qrvalue\">abc</div>" << 0;
    QTest::newRow("no QR element") << QByteArray("<div id=\"qrvalue\">abc</div>") << 150;
    QTest::newRow("no QR value") << box << 150;
    QTest::newRow("two QR elements") << box + box + "<div id=\"qrvalue\">abc</div>" << 150;
    QTest::newRow("two QR values")
        << box + "<div id=\"qrvalue\">abc</div><div id=\"qrvalue\">d</div>" << 150;
    QTest::newRow("markup in the QR value") << box + "<div id=\"qrvalue\">a<b>bc</b></div>" << 150;
    QTest::newRow("QR element not empty")
        << QByteArray("<div id=\"qrcode\"><img src=\"data:,x\"/></div><div id=\"qrvalue\">a</div>")
        << 150;
    QTest::newRow("empty QR value") << box + "<div id=\"qrvalue\"></div>" << 150;
    // 3000 bytes exceed the 2953 that even a version-40 code at level L holds, so at level M no
    // code fits either.
    QTest::newRow("text too long for a code")
        << box + "<div id=\"qrvalue\">" + QByteArray(3000, 'x') + "</div>" << 150;
}

void TestQrPicture::otherPagesStayAsTheyAre()
{
    QFETCH(QByteArray, body);
    QFETCH(int, size);
    const QByteArray xml = "<Invoice/>";
    const QByteArray stylesheet = pageStylesheet(body);
    const RenderResult shown = transformBytes(xml, stylesheet);
    const RenderResult printed = transformBytes(xml, stylesheet, QString(), RenderLimits(),
                                                {.size = size, .level = QrLevel::M});
    QVERIFY(shown.ok);
    QVERIFY(printed.ok);
    // No picture is reported, and the HTML, its script included, matches the render made without a
    // request byte for byte.
    QVERIFY(!printed.qrPicture);
    QCOMPARE(printed.html, shown.html);
    QVERIFY(printed.html.contains("<script>"));
}

QTEST_GUILESS_MAIN(TestQrPicture)
#include "TestQrPicture.moc"
