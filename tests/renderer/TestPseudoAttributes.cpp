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
};

void TestPseudoAttributes::references_data()
{
    QTest::addColumn<QString>("value");    // as written between the quotes of href
    QTest::addColumn<QString>("expected"); // the decoded href

    QTest::newRow("plain") << "a.xslt"
                           << "a.xslt";
    QTest::newRow("predefined") << "&lt;&gt;&amp;&quot;&apos;" << QStringLiteral("<>&\"'");
    QTest::newRow("decimal and hex") << "&#65;&#x42;&#X43;"
                                     << "ABC";
    QTest::newRow("leading zeros") << "&#0000065;"
                                   << "A";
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
    QTest::newRow("name running into the next reference") << "a&b&lt;"
                                                          << "a&b<";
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
    QVERIFY(parsePseudoAttributes(
        QStringLiteral("type=\"text/xsl\" href=\"") + value + QLatin1Char('"'), &attributes));
    QCOMPARE(attributes.value(QStringLiteral("type")), QStringLiteral("text/xsl"));
    QCOMPARE(attributes.value(QStringLiteral("href")), expected);
}

void TestPseudoAttributes::malformed_data()
{
    QTest::addColumn<QString>("data");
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

QTEST_GUILESS_MAIN(TestPseudoAttributes)
#include "TestPseudoAttributes.moc"
