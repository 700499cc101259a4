// matches() as the authority's rules call it: XPath 2.0 regular expressions, whose \d is any
// Unicode decimal digit and whose \s, \w, \i, \c are the XML Schema sets, with the flags s, m, i
// and x, class subtraction, and a refusal of patterns and flags XPath 2.0 does not accept.
#include "authority/XPath2Functions.h"

#include <QTest>

#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <memory>

using namespace brisolt::validation;

namespace {

// Deleter for a unique_ptr, so the XPath context is freed on every return path of matches().
struct XPathContextFree {
    void operator()(xmlXPathContext* c) const { xmlXPathFreeContext(c); }
};
// Deleter that frees the document the context is created on.
struct DocFree {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

// Has the shape of libxml2's generic error callback and throws every message away.
void ignoreMessage(void*, const char*, ...)
{
}

// libxml2 takes strings as xmlChar pointers, so ASCII literals are cast to that type.
const xmlChar* xml(const char* s)
{
    return reinterpret_cast<const xmlChar*>(s);
}

// matches($input, $pattern, $flags) evaluated with the program's XPath 2.0 functions: "true",
// "false", or "error" when the expression raises one.
QString matches(const QString& input, const QString& pattern, const QString& flags)
{
    // The document is declared before the context, so it is destroyed after it, and the context
    // never outlives the document it was made for.
    std::unique_ptr<xmlDoc, DocFree> doc(xmlNewDoc(xml("1.0")));
    std::unique_ptr<xmlXPathContext, XPathContextFree> context(xmlXPathNewContext(doc.get()));
    // Without this registration matches() is not a function the context knows, and every row would
    // evaluate to "error".
    registerXPath2Functions(context.get());
    const QByteArray in = input.toUtf8(), p = pattern.toUtf8(), f = flags.toUtf8();
    // The input, pattern and flags go in as variables instead of text in the expression, so quotes
    // or apostrophes in a pattern cannot break the expression.
    xmlXPathRegisterVariable(context.get(), xml("in"),
                             xmlXPathNewString(reinterpret_cast<const xmlChar*>(in.constData())));
    xmlXPathRegisterVariable(context.get(), xml("p"),
                             xmlXPathNewString(reinterpret_cast<const xmlChar*>(p.constData())));
    xmlXPathRegisterVariable(context.get(), xml("f"),
                             xmlXPathNewString(reinterpret_cast<const xmlChar*>(f.constData())));
    // A null result is how evaluation reports a raised error, for example a bad pattern or flag.
    xmlXPathObjectPtr result = xmlXPathEvalExpression(xml("matches($in, $p, $f)"), context.get());
    if (!result)
        return QStringLiteral("error");
    // Any result that is not a boolean becomes a text that matches no expected value, so that row
    // fails.
    const QString value = result->type == XPATH_BOOLEAN
                              ? QString::fromLatin1(result->boolval ? "true" : "false")
                              : QStringLiteral("not a boolean");
    xmlXPathFreeObject(result);
    return value;
}

} // namespace

// A single data-driven slot compares matches() against the expected answer of each row.
class TestXPath2Regex : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void followsXPath2_data();
    void followsXPath2();
};

// Runs once before the rows, and keeps libxml2's messages for the rows that expect an error out of
// the test log.
void TestXPath2Regex::initTestCase()
{
    // The refusals below make libxml2 print its messages; they are expected.
    xmlSetGenericErrorFunc(nullptr, &ignoreMessage);
}

void TestXPath2Regex::followsXPath2_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QString>("result"); // "true", "false" or "error"
    const QString yes = QStringLiteral("true"), no = QStringLiteral("false");
    // A null string becomes empty UTF-8 bytes, so these rows pass an empty flags argument, meaning
    // no flags.
    const QString none;

    // \d is the Unicode category Nd: every script's decimal digits, nothing else.
    QTest::newRow("\\d, Arabic-Indic digits")
        << QStringLiteral("\u0662\u0660\u0662\u0664") << QStringLiteral("^\\d{4}$") << none << yes;
    QTest::newRow("\\d, extended Arabic-Indic digits")
        << QStringLiteral("\u06F1\u06F2") << QStringLiteral("^\\d+$") << none << yes;
    QTest::newRow("\\d, Devanagari digits")
        << QStringLiteral("\u0967\u0968") << QStringLiteral("^\\d+$") << none << yes;
    // U+00B2 is in the Unicode category No, not Nd, so \d does not match it.
    QTest::newRow("\\d, superscript two is no decimal digit")
        << QStringLiteral("\u00B2") << QStringLiteral("\\d") << none << no;
    QTest::newRow("\\d in a class")
        << QStringLiteral("\u0663") << QStringLiteral("^[\\d]$") << none << yes;
    QTest::newRow("\\D, Arabic-Indic digit")
        << QStringLiteral("\u0663") << QStringLiteral("^\\D$") << none << no;
    QTest::newRow("[^\\d], Arabic-Indic digit")
        << QStringLiteral("\u0663") << QStringLiteral("^[^\\d]$") << none << no;
    // TR, then seven Arabic-Indic digits for \d{7}, then ten letters and seven ASCII digits for
    // the seventeen of [A-Z0-9]{17}.
    QTest::newRow("the authority's IBAN rule, Arabic-Indic digits")
        << QStringLiteral("TR\u0661\u0662\u0663\u0664\u0665\u0666\u0667ABCDEFGHIJ0123456")
        << QStringLiteral("^TR\\d{7}[A-Z0-9]{17}$") << none << yes;

    // \s is the four XML white-space characters.
    QTest::newRow("\\s, tab") << QStringLiteral("\t") << QStringLiteral("^\\s$") << none << yes;
    QTest::newRow("\\s, no-break space")
        << QStringLiteral("\u00A0") << QStringLiteral("\\s") << none << no;
    QTest::newRow("\\s, vertical tab")
        << QStringLiteral("\u000B") << QStringLiteral("\\s") << none << no;
    QTest::newRow("[\\S], space") << QStringLiteral(" ") << QStringLiteral("[\\S]") << none << no;
    QTest::newRow("[\\S], letter") << QStringLiteral("a") << QStringLiteral("[\\S]") << none << yes;
    // The leading space goes to the first (\s)*?, then 1, then ,234 for the thousands group, then
    // .56, and the trailing space is taken inside the fraction group.
    QTest::newRow("the authority's amount rule, spaces around")
        << QStringLiteral(" 1,234.56 ")
        << QStringLiteral("^(\\s)*?[0-9][0-9]{0,16}(,[0-9]{3})*(\\.[0-9]{1,2}(\\s)*?)?(\\s)*?$")
        << none << yes;

    // \w is everything but punctuation, separators and "other".
    QTest::newRow("\\w, underscore is punctuation")
        << QStringLiteral("_") << QStringLiteral("^\\w$") << none << no;
    // $ is in the Unicode category Sc, a symbol, which \w does not exclude.
    QTest::newRow("\\w, dollar sign is a symbol")
        << QStringLiteral("$") << QStringLiteral("^\\w$") << none << yes;
    QTest::newRow("\\w, Turkish letter")
        << QStringLiteral("ş") << QStringLiteral("^\\w$") << none << yes;
    QTest::newRow("\\W, hyphen") << QStringLiteral("-") << QStringLiteral("^\\W$") << none << yes;
    QTest::newRow("[^\\w], underscore")
        << QStringLiteral("_") << QStringLiteral("^[^\\w]$") << none << yes;
    QTest::newRow("[^\\w], letter")
        << QStringLiteral("a") << QStringLiteral("^[^\\w]$") << none << no;
    // é is allowed to start a name, and -, 1, . and x may follow in one.
    QTest::newRow("\\i\\c*, a name")
        << QStringLiteral("é-1.x") << QStringLiteral("^\\i\\c*$") << none << yes;
    QTest::newRow("\\i, digit first")
        << QStringLiteral("1a") << QStringLiteral("^\\i") << none << no;

    // Class subtraction.
    QTest::newRow("[a-z-[aeiou]], vowel")
        << QStringLiteral("e") << QStringLiteral("^[a-z-[aeiou]]$") << none << no;
    QTest::newRow("[a-z-[aeiou]], consonant")
        << QStringLiteral("b") << QStringLiteral("^[a-z-[aeiou]]$") << none << yes;
    QTest::newRow("[\\w-[a-z]], capital")
        << QStringLiteral("A") << QStringLiteral("^[\\w-[a-z]]$") << none << yes;
    QTest::newRow("[\\w-[a-z]], small")
        << QStringLiteral("a") << QStringLiteral("^[\\w-[a-z]]$") << none << no;
    // Inside a class, $ is a literal, so x$y after the second colon matches character by
    // character.
    QTest::newRow("a dollar sign in a class is itself")
        << QStringLiteral("urn:abc:x$y")
        << QStringLiteral("^urn:[A-Za-z0-9][A-Za-z0-9-]{0,31}:([A-Za-z0-9()+,-.:=@;$_!*]|"
                          "%[0-9A-Fa-f]{2})+$")
        << none << yes;

    // "." and the anchors, with and without the flags.
    QTest::newRow(". is no carriage return")
        << QStringLiteral("a\rb") << QStringLiteral("^a.b$") << none << no;
    QTest::newRow(". is no line feed")
        << QStringLiteral("a\nb") << QStringLiteral("^a.b$") << none << no;
    // U+2028 is neither a carriage return nor a line feed, so . matches it without the s flag.
    QTest::newRow(". is a line separator")
        << QStringLiteral("a\u2028b") << QStringLiteral("^a.b$") << none << yes;
    QTest::newRow(". with s") << QStringLiteral("a\rb") << QStringLiteral("^a.b$")
                              << QStringLiteral("s") << yes;
    // Without m, $ matches only at the end of the input, not before a final line feed, so the
    // trailing newline makes this false.
    QTest::newRow("$ is the very end")
        << QStringLiteral("ab\n") << QStringLiteral("^ab$") << none << no;
    QTest::newRow("^ and $ with m")
        << QStringLiteral("x\nab\ny") << QStringLiteral("^ab$") << QStringLiteral("m") << yes;
    QTest::newRow("^ and $ without m")
        << QStringLiteral("x\nab\ny") << QStringLiteral("^ab$") << none << no;
    // With i, the capitals Ş, E, K and R match their small letters in the pattern.
    QTest::newRow("i, Turkish letters")
        << QStringLiteral("ŞEKER") << QStringLiteral("^şeker$") << QStringLiteral("i") << yes;
    // Under x the space and the tab are removed, so the pattern becomes ^abc$.
    QTest::newRow("x removes white space")
        << QStringLiteral("abc") << QStringLiteral("^a b\tc$") << QStringLiteral("x") << yes;
    // White space inside a class is kept under x, so the pattern becomes ^a[ ]b$ and matches "a
    // b".
    QTest::newRow("x keeps white space in a class")
        << QStringLiteral("a b") << QStringLiteral("^a [ ] b$") << QStringLiteral("x") << yes;
    // Under x, # starts no comment and matches itself.
    QTest::newRow("x, # is itself")
        << QStringLiteral("a#b") << QStringLiteral("^a#b$") << QStringLiteral("x") << yes;

    // What XPath 2.0 refuses is an error, never a silent answer.
    QTest::newRow("unknown flag") << QStringLiteral("a") << QStringLiteral("a")
                                  << QStringLiteral("q") << QStringLiteral("error");
    // An unterminated class raises an error, and matches() returns "error" for it.
    QTest::newRow("class without end")
        << QStringLiteral("a") << QStringLiteral("[a") << none << QStringLiteral("error");
    QTest::newRow("group without end")
        << QStringLiteral("a") << QStringLiteral("(a") << none << QStringLiteral("error");
}

void TestXPath2Regex::followsXPath2()
{
    QFETCH(QString, input);
    QFETCH(QString, pattern);
    QFETCH(QString, flags);
    QFETCH(QString, result);
    // The whole result is compared as text, so "error" and "not a boolean" are checked the same
    // way as true and false.
    QCOMPARE(matches(input, pattern, flags), result);
}

// No Qt application object is created, since only libxml2 and the registered functions run.
QTEST_APPLESS_MAIN(TestXPath2Regex)
#include "TestXPath2Regex.moc"
