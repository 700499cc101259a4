/*
 * Qt tests for reading the pseudo-attributes of an xml-stylesheet processing instruction and for
 * choosing which such instruction names a document's stylesheet. parsePseudoAttributes fills a
 * hash from name="value" pairs, decoding entity and character references in the values, and
 * returns false when the data does not parse. stylesheetInstructionHref takes a document built by
 * parseXmlSafely and returns the decoded href of the chosen instruction, or an empty optional. The
 * data slots list inputs and expected results, and each paired slot fetches and checks one row.
 */
#include "xml/SafeXml.h"
#include "xml/StylesheetLink.h"

#include <QTest>

using namespace brisolt;

class TestPseudoAttributes : public QObject
{
    Q_OBJECT

private slots:
    void references_data();
    void references();
    void malformed_data();
    void malformed();
    void instructionHref_data();
    void instructionHref();
};

void TestPseudoAttributes::references_data()
{
    QTest::addColumn<QString>("value");    // as written between the quotes of href
    QTest::addColumn<QString>("expected"); // the decoded href

    QTest::newRow("plain") << "a.xslt"
                           << "a.xslt";
    QTest::newRow("predefined") << "&lt;&gt;&amp;&quot;&apos;" << QStringLiteral("<>&\"'");
    // Numeric references take 'x' or 'X' for hex and any number of leading zeros.
    QTest::newRow("decimal and hex") << "&#65;&#x42;&#X43;"
                                     << "ABC";
    QTest::newRow("leading zeros") << "&#0000065;"
                                   << "A";
    // A reference to no allowed character, above U+10FFFF or zero, stays as written instead of
    // failing the parse, as do unknown names and an '&' with no ';'.
    QTest::newRow("outside Unicode") << "&#x110000;"
                                     << "&#x110000;";
    QTest::newRow("zero") << "&#0;"
                          << "&#0;";
    QTest::newRow("unknown name") << "&nbsp;"
                                  << "&nbsp;";
    QTest::newRow("no semicolon") << "a&b"
                                  << "a&b";
    // An '&' before a reference ends nothing: the reference after it still counts.
    QTest::newRow("ampersand before a reference") << "&amp&amp;"
                                                  << "&amp&";
    QTest::newRow("two ampersands") << "&&#65;"
                                    << "&A";
    // The name after the first '&' stops at the next '&', so '&b' stays as written and the
    // following '&lt;' still decodes.
    QTest::newRow("name running into the next reference") << "a&b&lt;"
                                                          << "a&b<";
    // Non-ASCII text passes through unchanged beside a decoded hex reference.
    QTest::newRow("non-ASCII") << QStringLiteral("fatura-ş&#x131;.xslt")
                               << QStringLiteral("fatura-şı.xslt");
    // Four million '&' and one ';' at the end: each '&' looks only as far as the next one.
    QTest::newRow("four million ampersands")
        << QString(4'000'000, QLatin1Char('&')) + QLatin1Char(';')
        << QString(4'000'000, QLatin1Char('&')) + QLatin1Char(';');
}

void TestPseudoAttributes::references()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QHash<QString, QString> attributes;
    // Every value is wrapped after a type pair, so each row also checks that a second pair is read
    // after whitespace and that the first keeps its value.
    QVERIFY(parsePseudoAttributes(
        QStringLiteral("type=\"text/xsl\" href=\"") + value + QLatin1Char('"'), &attributes));
    QCOMPARE(attributes.value(QStringLiteral("type")), QStringLiteral("text/xsl"));
    QCOMPARE(attributes.value(QStringLiteral("href")), expected);
}

void TestPseudoAttributes::malformed_data()
{
    QTest::addColumn<QString>("data");
    // Each row fails as a whole: a name without '=' and a value, a value without quotes, a missing
    // closing quote, or text left after the last pair.
    QTest::newRow("no value") << "href";
    QTest::newRow("unquoted") << "href=a.xslt";
    QTest::newRow("unterminated") << "href=\"a.xslt";
    QTest::newRow("text after the pairs") << "href='a.xslt' x";
}

void TestPseudoAttributes::malformed()
{
    QFETCH(QString, data);
    QHash<QString, QString> attributes;
    QVERIFY(!parsePseudoAttributes(data, &attributes));
}

// Which instruction of a document's prolog names its stylesheet: the renderer and the viewer's
// stylesheet choice both take this one.
void TestPseudoAttributes::instructionHref_data()
{
    QTest::addColumn<QByteArray>("prolog"); // between the XML declaration and the root element
    QTest::addColumn<QByteArray>("epilog"); // inside and after the root element
    QTest::addColumn<QString>("href");      // "(none)": no instruction names one

    // An empty optional is compared as this text, so the "empty href counts" row, which expects an
    // empty QString, stays distinct from finding no instruction.
    const QString none = QStringLiteral("(none)");
    QTest::newRow("none") << QByteArray() << QByteArray() << none;
    QTest::newRow("one") << QByteArray("<?xml-stylesheet type=\"text/xsl\" href=\"a.xslt\"?>")
                         << QByteArray() << QStringLiteral("a.xslt");
    // The text/css instruction and the comment are passed over, and the first of the two XSL
    // instructions wins, with either quote style.
    QTest::newRow("first XSL type wins")
        << QByteArray("<?xml-stylesheet type=\"text/css\" href=\"a.css\"?>"
                      "<!-- a comment -->"
                      "<?xml-stylesheet type='application/xslt+xml' href='b.xslt'?>"
                      "<?xml-stylesheet type=\"text/xsl\" href=\"c.xslt\"?>")
        << QByteArray() << QStringLiteral("b.xslt");
    // The type matches regardless of letter case and ignores parameters after ';'.
    QTest::newRow("type in capitals, with parameters")
        << QByteArray("<?xml-stylesheet type=\"TEXT/XSL; charset=utf-8\" href=\"a.xslt\"?>")
        << QByteArray() << QStringLiteral("a.xslt");
    // An instruction without a type is not taken, even when it has an href.
    QTest::newRow("no type") << QByteArray("<?xml-stylesheet href=\"a.xslt\"?>") << QByteArray()
                             << none;
    // An XSL-typed instruction without an href, or whose data fails to parse, is skipped and the
    // search moves on to the next one.
    QTest::newRow("without href, the next")
        << QByteArray("<?xml-stylesheet type=\"text/xsl\"?>"
                      "<?xml-stylesheet type=\"text/xsl\" href=\"b.xslt\"?>")
        << QByteArray() << QStringLiteral("b.xslt");
    QTest::newRow("malformed data, the next")
        << QByteArray("<?xml-stylesheet type=\"text/xsl\" href=a.xslt?>"
                      "<?xml-stylesheet type=\"text/xsl\" href=\"b.xslt\"?>")
        << QByteArray() << QStringLiteral("b.xslt");
    // The target must match exactly; a longer name is a different instruction.
    QTest::newRow("another instruction's name")
        << QByteArray("<?xml-stylesheetx type=\"text/xsl\" href=\"a.xslt\"?>") << QByteArray()
        << none;
    // An empty href still selects its instruction, so the search ends there and the next
    // instruction's href is never returned.
    QTest::newRow("empty href counts")
        << QByteArray("<?xml-stylesheet type=\"text/xsl\" href=\"\"?>"
                      "<?xml-stylesheet type=\"text/xsl\" href=\"b.xslt\"?>")
        << QByteArray() << QString();
    QTest::newRow("references decoded")
        << QByteArray("<?xml-stylesheet type=\"text/xsl\" href=\"a&amp;b&#x131;.xslt\"?>")
        << QByteArray() << QStringLiteral("a&bı.xslt");
    // Only the prolog counts: instructions inside the root element or after it are not taken.
    QTest::newRow("inside or after the root element")
        << QByteArray()
        << QByteArray("<?xml-stylesheet type=\"text/xsl\" href=\"in.xslt\"?></r>"
                      "<?xml-stylesheet type=\"text/xsl\" href=\"after.xslt\"?>")
        << none;
}

void TestPseudoAttributes::instructionHref()
{
    QFETCH(QByteArray, prolog);
    QFETCH(QByteArray, epilog);
    QFETCH(QString, href);
    // A non-empty epilog replaces the closing tag, so such rows must close the root element
    // themselves.
    const QByteArray bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + prolog + "<r>" +
                             (epilog.isEmpty() ? QByteArray("</r>") : epilog);
    QString error;
    // XmlDoc tests false when parsing fails, and QVERIFY2 then shows the error text.
    const XmlDoc doc = parseXmlSafely(bytes, QString(), SafeParseOptions(), &error);
    QVERIFY2(doc, qPrintable(error));
    // The optional is empty when no prolog instruction qualifies; the harness compares it through
    // value_or.
    const std::optional<QString> found = stylesheetInstructionHref(doc.get());
    QCOMPARE(found.value_or(QStringLiteral("(none)")), href);
}

QTEST_GUILESS_MAIN(TestPseudoAttributes)
#include "TestPseudoAttributes.moc"
