// The authority's rules compiled from the shipped files with the ISO Schematron skeleton: the
// count of their assertions, the XPath 2.0 forms adapted, the functions they call, and their
// verdicts with the authority's own messages.
#include "authority/AuthorityFiles.h"
#include "authority/AuthorityRules.h"
#include "authority/RulePaths.h"
#include "authority/XPath2Functions.h"
#include "engine/BuiltinResources.h"
#include "tests/common/InvoiceVariants.h"
#include "xml/SafeXml.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

using namespace brisolt;
using namespace brisolt::test;
using namespace brisolt::validation;

namespace {

// Resolves the name under the ubl-tr-samples folder of the test data directory. If the file can't
// be opened, qFatal ends the whole run, so a missing sample can never reach the rules as an empty
// document that passes.
QByteArray readFixture(const QString& name)
{
    QFile file(QStringLiteral(BRISOLT_TEST_DATA_DIR "/ubl-tr-samples/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Parses with parseXmlSafely, giving no base path and default options. On failure it logs the
// parser's error and returns the null XmlDoc, which every caller tests with `!doc` before going
// on.
XmlDoc parse(const QByteArray& bytes)
{
    QString error;
    XmlDoc doc = parseXmlSafely(bytes, QString(), {}, &error);
    if (!doc)
        qWarning("not parsed: %s", qPrintable(error));
    return doc;
}

// Runs the shared rules, the linear evaluation, with the given type. A document that doesn't parse
// and a run that fails both give an empty list, after a warning.
QList<RuleFailure> check(const QByteArray& bytes, RuleType type = RuleType::EFatura)
{
    XmlDoc doc = parse(bytes);
    if (!doc)
        return {};
    const Result<QList<RuleFailure>> run = AuthorityRules::shared().check(doc.get(), type);
    if (!run)
        qWarning("rules not run: %s", qPrintable(run.error()));
    QList<RuleFailure> failures = run ? run.value() : QList<RuleFailure>();
    // Paths are taken while the tree lives.
    for (RuleFailure& f : failures) {
        // Each location becomes the readable path of its node, such as /Invoice/cbc:IssueDate,
        // while `doc` still owns the tree. A failure with no node keeps the rules' own location
        // behind a "(?) " prefix, which envelopeRulesRun looks for.
        f.location = f.node ? readablePath(f.node) : QStringLiteral("(?) ") + f.location;
        // `doc` frees the tree when this function returns, so the node pointer must not leave it.
        f.node = nullptr;
    }
    return failures;
}

// The rules evaluated as the skeleton wrote them, without the linear rewrites.
const AuthorityRules& rulesAsWritten()
{
    // A function-local static, built on the first call and then reused by every data row of
    // linearRulesKeepTheFindings, so the as-written rules are compiled only once.
    static const AuthorityRules rules(AuthorityRules::Evaluation::AsWritten);
    return rules;
}

// Every finding of `rules` on a document: the location the rules give, the path of the node it
// leads to and the message, in the order of the report; or the error of a run that failed.
QStringList findings(const AuthorityRules& rules, const QByteArray& bytes, RuleType type)
{
    XmlDoc doc = parse(bytes);
    if (!doc)
        return {QStringLiteral("(not parsed)")};
    const Result<QList<RuleFailure>> run = rules.check(doc.get(), type);
    if (!run)
        return {QStringLiteral("(not run) ") + run.error()};
    QStringList lines;
    // Each line carries both the rules' location and the path of the node it leads to. Comparing
    // these lines between two evaluations therefore checks that both report the same node, not
    // only the same text.
    for (const RuleFailure& f : run.value())
        lines << f.location + QStringLiteral(" → ") +
                     (f.node ? readablePath(f.node) : QStringLiteral("(?)")) +
                     QStringLiteral(": ") + f.message;
    return lines;
}

// Takes the text by value and returns the changed copy. Only the exact TICARIFATURA element of the
// built-in sample is replaced; any other profile leaves the text unchanged.
QString withProfile(QString text, const QString& profile)
{
    return text.replace(QStringLiteral("<cbc:ProfileID>TICARIFATURA</cbc:ProfileID>"),
                        QStringLiteral("<cbc:ProfileID>%1</cbc:ProfileID>").arg(profile));
}

// Like withProfile: only the exact SATIS type code element is replaced, and the text comes back
// changed.
QString withTypeCode(QString text, const QString& code)
{
    return text.replace(QStringLiteral("<cbc:InvoiceTypeCode>SATIS</cbc:InvoiceTypeCode>"),
                        QStringLiteral("<cbc:InvoiceTypeCode>%1</cbc:InvoiceTypeCode>").arg(code));
}

// The authority's envelope sample with a second copy of its invoice, an export invoice: the
// checks of each invoice's lines must read their own invoice's profile.
QByteArray envelopeWithAnExportInvoice()
{
    // The envelope sample holds one invoice; its first "<Invoice " opening and the closing tag
    // after it bound the copy.
    QString text = QString::fromUtf8(readFixture(QStringLiteral("1_TEMEL_FATURA_ZARF.xml")));
    const qsizetype start = text.indexOf(QStringLiteral("<Invoice "));
    const QString close = QStringLiteral("</Invoice>");
    // `end` lies just past the closing tag. With the opening at 500 and "</Invoice>" (10
    // characters) at 4000, end is 4010 and the copy is 3510 characters, closing tag included.
    const qsizetype end = text.indexOf(close, start) + close.size();
    QString second = text.mid(start, end - start);
    // Only the copy changes its profile, so the two invoices differ just where a line check has to
    // read its own invoice.
    second.replace(QStringLiteral("<cbc:ProfileID>TEMELFATURA</cbc:ProfileID>"),
                   QStringLiteral("<cbc:ProfileID>IHRACAT</cbc:ProfileID>"));
    // The copy goes right after the first invoice's closing tag, so both invoices are siblings in
    // the same element list.
    text.insert(end, second);
    // Keeps the envelope's declared element count equal to the number of invoices it now holds.
    text.replace(QStringLiteral("<ElementCount>1</ElementCount>"),
                 QStringLiteral("<ElementCount>2</ElementCount>"));
    return text.toUtf8();
}

// One "location: message" line per failure. Used as the failure text of QVERIFY2 and searched with
// contains().
QString describe(const QList<RuleFailure>& failures)
{
    QStringList lines;
    for (const RuleFailure& f : failures)
        lines << f.location + QStringLiteral(": ") + f.message;
    return lines.join(u'\n');
}

// Same replacement as withProfile, applied to the built-in invoice sample and returned as UTF-8
// for check().
QByteArray sampleWithProfile(const QString& profile)
{
    QString text = builtinSample(DocumentKind::Invoice);
    text.replace(QStringLiteral("<cbc:ProfileID>TICARIFATURA</cbc:ProfileID>"),
                 QStringLiteral("<cbc:ProfileID>%1</cbc:ProfileID>").arg(profile));
    return text.toUtf8();
}

// Evaluates one XPath expression, adapted, with the XPath 2.0 functions in a transformation over
// a small document.
QString evaluate(const QString& expression)
{
    // The context node of the template is /r. It has two a:p elements, whose a:n values are " x "
    // (padded, so normalize-space matters) and "y", a leap-day date in d, and an empty e.
    XmlDoc doc = parse("<r xmlns:a=\"urn:a\"><a:p><a:n> x </a:n></a:p><a:p><a:n>y</a:n></a:p>"
                       "<d>2024-02-29</d><e/></r>");
    // The adapted expression goes into a double-quoted select attribute, so &, < and " are
    // escaped. & comes first, so the entities added for < and " are not escaped a second time.
    QString select = adaptXPath2Expression(expression);
    select.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;"));
    select.replace(u'"', QStringLiteral("&quot;"));
    // The stylesheet binds a, xs and the adapter prefix, so the adapted calls resolve. Text output
    // makes the result just the string value of xsl:value-of, so booleans read "true" or "false".
    const QString stylesheet =
        QStringLiteral("<xsl:stylesheet version=\"1.0\" "
                       "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" xmlns:a=\"urn:a\" "
                       "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:%1=\"%2\">"
                       "<xsl:output method=\"text\"/><xsl:template match=\"/r\">"
                       "<xsl:value-of select=\"%3\"/></xsl:template></xsl:stylesheet>")
            .arg(QLatin1String(kXPath2AdapterPrefix), QLatin1String(kXPath2AdapterNamespace),
                 select);
    XmlDoc styleDoc = parse(stylesheet.toUtf8());
    // xsltParseStylesheetDoc takes over the document it is given, hence release(): styleDoc must
    // not free it as well.
    xsltStylesheetPtr style = xsltParseStylesheetDoc(styleDoc.release());
    if (!style)
        return QStringLiteral("(no stylesheet)");
    // A context of our own is made so that the XPath 2.0 functions can be registered on its XPath
    // context before the stylesheet is applied with it.
    xsltTransformContextPtr context = xsltNewTransformContext(style, doc.get());
    registerXPath2Functions(context->xpathCtxt);
    xmlDocPtr result =
        xsltApplyStylesheetUser(style, doc.get(), nullptr, nullptr, nullptr, context);
    QString value = QStringLiteral("(error)");
    // An XPath error during the transformation leaves the context in a state other than OK. The
    // value then stays "(error)", even if a result document was produced.
    if (result && context->state == XSLT_STATE_OK) {
        xmlChar* text = nullptr;
        int length = 0;
        xsltSaveResultToString(&text, &length, result, style);
        value = QString::fromUtf8(reinterpret_cast<const char*>(text), length);
        xmlFree(text);
    }
    // Freed in this order: the result, the context that refers to the stylesheet, and the
    // stylesheet last, which also frees the parsed stylesheet document.
    xmlFreeDoc(result);
    xsltFreeTransformContext(context);
    xsltFreeStylesheet(style);
    return value;
}

} // namespace

// QtTest slots, run in declaration order. Each _data slot fills the rows that QFETCH reads in the
// slot of the same name.
class TestAuthorityRules : public QObject
{
    Q_OBJECT

private slots:
    void compilesTheShippedRules();
    void adaptsXPath2Forms_data();
    void adaptsXPath2Forms();
    void xpath2Functions_data();
    void xpath2Functions();
    void builtinSamplePasses();
    void wrongProfileFails();
    void earchiveTypeFollowsTheParameter();
    void issueDateInTheFuture();
    void userAccountRulesRun();
    void envelopeRulesRun();
    void hoistsDocumentPaths_data();
    void hoistsDocumentPaths();
    void indexesParentSteps_data();
    void indexesParentSteps();
    void linearRulesKeepTheFindings_data();
    void linearRulesKeepTheFindings();
    void largeInvoiceRunsToTheEnd();
    void findingOnEveryLineOfALargeInvoice();
};

void TestAuthorityRules::compilesTheShippedRules()
{
    const AuthorityRules& rules = AuthorityRules::shared();
    QVERIFY2(rules.isUsable(), qPrintable(rules.error()));
    // The shipped rules write 292 assertions, 5 of them inside comments; every other one is
    // compiled.
    const QByteArray common =
        authorityFile(QStringLiteral("schematron/UBL-TR_Common_Schematron.xml"));
    // Counts each "<assert" or "<sch:assert" opening in the raw text. Unlike the tree query below,
    // this includes the ones inside XML comments.
    int written = 0;
    for (auto it = QRegularExpression(QStringLiteral("<(sch:)?assert\\b"))
                       .globalMatch(QString::fromUtf8(common));
         it.hasNext(); it.next())
        ++written;
    QCOMPARE(written, 292);
    XmlDoc commonTree = parse(common);
    QVERIFY(commonTree);
    // Counting in the parsed tree sees only live elements in the Schematron namespace, since
    // comments are not elements: 292 written minus 5 commented gives 287.
    xmlXPathContextPtr context = xmlXPathNewContext(commonTree.get());
    xmlXPathObjectPtr live =
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(
                                   "count(//*[local-name()='assert' and "
                                   "namespace-uri()='http://purl.oclc.org/dsdl/schematron'])"),
                               context);
    const int liveCount = int(xmlXPathCastToNumber(live));
    xmlXPathFreeObject(live);
    xmlXPathFreeContext(context);
    QCOMPARE(liveCount, 287);
    // The compiled count must equal the live count, so no assertion outside a comment is dropped
    // while compiling.
    QCOMPARE(rules.assertionCount(), liveCount);
    // 125 abstract rules, some extended by several rules: 484 checks once expanded.
    QCOMPARE(rules.generatedCheckCount(), 484);
    // The two date comparisons and the six user-account comparisons, once each in the
    // generated checks and once in their report texts' conditions.
    const QStringList adaptations = rules.adaptations();
    // Only a lower bound on the adaptations. The two contains() checks then pin one date rewrite
    // and one function-step rewrite by their exact text.
    QVERIFY2(adaptations.size() >= 8, qPrintable(adaptations.join(u'\n')));
    QVERIFY(adaptations.join(u'\n').contains(
        QStringLiteral("xs:date(.) le xs:date(current-date()) ⇒ xs:date(.) <= "
                       "xs:date(current-date())")));
    QVERIFY(adaptations.join(u'\n').contains(QStringLiteral(
        "brisolt-xpath2:step-strings(following-sibling::node(), 'normalize-space(hr:UserID)')")));
    // Linear evaluation: every check's location is written by the program, the document-wide
    // version check at each unit code reads a variable, the profile check at each invoice line
    // the index of children.
    const QString linear = rules.linearRewrites().join(u'\n');
    // One location rewrite for each of the 484 generated checks counted above.
    QVERIFY2(linear.contains(QStringLiteral("484 × location")), qPrintable(linear));
    // The document-wide version test moves out of the per-node check into a variable, so it is no
    // longer evaluated again at each unit code.
    QVERIFY2(linear.contains(QStringLiteral("not(//cbc:UBLVersionID = '2.1') or "
                                            "contains($UnitCodeList, concat(',',.,',')) ⇒ "
                                            "not($brisolt-document-path-")),
             qPrintable(linear));
    // The parent step becomes a children() lookup on the parent, with the namespace URI the cbc
    // prefix stands for in the rules.
    QVERIFY2(linear.contains(QStringLiteral(
                 "not(../cbc:ProfileID='IHRACAT') or string-length(normalize-space(string("
                 "cbc:InvoicedQuantity))) != 0 ⇒ not(brisolt-rules:children(.., "
                 "'urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2', "
                 "'ProfileID')='IHRACAT')")),
             qPrintable(linear));
    // The as-written evaluation has no rewrites, so linearRulesKeepTheFindings really compares two
    // different evaluations.
    QVERIFY(AuthorityRules(AuthorityRules::Evaluation::AsWritten).linearRewrites().isEmpty());
}

// Value comparisons such as le, ne and gt become XPath 1.0 operators only where they stand as
// operators, not inside literals or as element names. A function used as a path step becomes
// step-strings(path, 'function text').
void TestAuthorityRules::adaptsXPath2Forms_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("adapted");
    QTest::newRow("xpath 1.0 unchanged")
        << QStringLiteral("count(cac:A/cbc:B) = 1 and not(text()) and a/node()")
        << QStringLiteral("count(cac:A/cbc:B) = 1 and not(text()) and a/node()");
    // Only the word is replaced. The two spaces before it stay, so the rest of the expression is
    // unchanged character for character.
    QTest::newRow("le") << QStringLiteral("xs:date('2005-01-01+04:00')  le xs:date(.)")
                        << QStringLiteral("xs:date('2005-01-01+04:00')  <= xs:date(.)");
    QTest::newRow("ne gt") << QStringLiteral("a ne b and c gt 2")
                           << QStringLiteral("a != b and c > 2");
    QTest::newRow("words inside literals stay")
        << QStringLiteral("x = 'a le b' and y = \"p/f(q)\"")
        << QStringLiteral("x = 'a le b' and y = \"p/f(q)\"");
    QTest::newRow("element named le")
        << QStringLiteral("le/cbc:ID or cac:le") << QStringLiteral("le/cbc:ID or cac:le");
    QTest::newRow("function step")
        << QStringLiteral("normalize-space(hr:UserID) = following-sibling::node()/"
                          "normalize-space(hr:UserID)")
        << QStringLiteral("normalize-space(hr:UserID) = brisolt-xpath2:step-strings("
                          "following-sibling::node(), 'normalize-space(hr:UserID)')");
    QTest::newRow("function steps on both sides")
        << QStringLiteral("hr:P/normalize-space(hr:F) = following::node()/hr:P/"
                          "normalize-space(hr:F)")
        << QStringLiteral("brisolt-xpath2:step-strings(hr:P, 'normalize-space(hr:F)') = "
                          "brisolt-xpath2:step-strings(following::node()/hr:P, "
                          "'normalize-space(hr:F)')");
    // The function text holds a single quote, so step-strings gets it inside double quotes.
    QTest::newRow("literal argument") << QStringLiteral("a/concat(b, 'x')")
                                      << QStringLiteral("brisolt-xpath2:step-strings(a, "
                                                        "\"concat(b, 'x')\")");
}

void TestAuthorityRules::adaptsXPath2Forms()
{
    QFETCH(QString, expression);
    QFETCH(QString, adapted);
    QCOMPARE(adaptXPath2Expression(expression), adapted);
}

// Each expression is evaluated by evaluate() against its small document. The expected value is the
// text that xsl:value-of writes.
void TestAuthorityRules::xpath2Functions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("value");
    QTest::newRow("matches") << QStringLiteral("matches('GIB2024000000001', "
                                               "'^[A-Z0-9]{3}20[0-9]{2}[0-9]{9}$')")
                             << QStringLiteral("true");
    // matches() searches anywhere in the string; only ^ and $ tie the pattern to the ends.
    QTest::newRow("matches is unanchored")
        << QStringLiteral("matches('xxABCyy', 'ABC')") << QStringLiteral("true");
    // The "&#10;" text is turned into a newline before evaluation, so the string ends in a newline
    // and '^ABC$' must not match it.
    QTest::newRow("$ is the very end")
        << QStringLiteral("matches('ABC&#10;', '^ABC$')") << QStringLiteral("false");
    QTest::newRow("matches flags")
        << QStringLiteral("matches('abc', 'ABC', 'i')") << QStringLiteral("true");
    // The argument is the node d, whose string value 2024-02-29 matches.
    QTest::newRow("matches a node")
        << QStringLiteral("matches(d, '^\\d{4}-\\d{2}-\\d{2}$')") << QStringLiteral("true");
    QTest::newRow("exists") << QStringLiteral("exists(a:p)") << QStringLiteral("true");
    QTest::newRow("exists empty") << QStringLiteral("exists(a:q)") << QStringLiteral("false");
    QTest::newRow("date order") << QStringLiteral("xs:date('2005-01-01+04:00') le xs:date(d)")
                                << QStringLiteral("true");
    // Zones decide the order. 2024-01-02+14:00 begins at 2024-01-01T10:00Z, and 2024-01-01-11:00
    // begins at 2024-01-01T11:00Z, so the later calendar day is the earlier date.
    QTest::newRow("zones count") << QStringLiteral("xs:date('2024-01-02+14:00') lt "
                                                   "xs:date('2024-01-01-11:00')")
                                 << QStringLiteral("true");
    // A date not in ISO form makes the comparison false rather than an error; an error would give
    // "(error)".
    QTest::newRow("no date") << QStringLiteral("xs:date('29.02.2024') le xs:date(d)")
                             << QStringLiteral("false");
    // February 30th is no date, so even equal strings compare false.
    QTest::newRow("no such day") << QStringLiteral("xs:date('2024-02-30') = xs:date('2024-02-30')")
                                 << QStringLiteral("false");
    // A date without a zone is Turkey's (UTC+03:00), whatever the computer's zone.
    QTest::newRow("no zone is Turkey's")
        << QStringLiteral("xs:date('2024-01-01') = xs:date('2024-01-01+03:00')")
        << QStringLiteral("true");
    // Without a zone, 2024-01-01 begins at 2023-12-31T21:00Z, which is three hours before
    // 2024-01-01Z.
    QTest::newRow("no zone is not UTC")
        << QStringLiteral("xs:date('2024-01-01') lt xs:date('2024-01-01Z')")
        << QStringLiteral("true");
    // Today is the date in Turkey, given with its zone.
    const QString turkeyToday =
        QDateTime::currentDateTimeUtc().addSecs(3 * 3600).date().toString(Qt::ISODate);
    QTest::newRow("current date") << QStringLiteral("string(current-date())")
                                  << turkeyToday + QStringLiteral("+03:00");
    QTest::newRow("today")
        << QStringLiteral("xs:date(current-date()) = xs:date('%1')").arg(turkeyToday)
        << QStringLiteral("true");
    // The general comparison holds if any string from the step equals 'y'. Here the second a:p
    // yields it.
    QTest::newRow("step strings any pair")
        << QStringLiteral("'y' = a:p/normalize-space(a:n)") << QStringLiteral("true");
    // " x " in the first a:p is normalised to "x" before the comparison.
    QTest::newRow("step strings normalised")
        << QStringLiteral("'x' = a:p/normalize-space(a:n)") << QStringLiteral("true");
    QTest::newRow("step strings none")
        << QStringLiteral("'z' = a:p/normalize-space(a:n)") << QStringLiteral("false");
}

void TestAuthorityRules::xpath2Functions()
{
    QFETCH(QString, expression);
    QFETCH(QString, value);
    // The data rows write the newline as a character reference, and it is replaced here before
    // evaluate() builds the stylesheet.
    expression.replace(QStringLiteral("&#10;"), QStringLiteral("\n"));
    QCOMPARE(evaluate(expression), value);
}

void TestAuthorityRules::builtinSamplePasses()
{
    // The built-in sample must pass every rule as an e-Fatura invoice.
    const QList<RuleFailure> failures = check(builtinSample(DocumentKind::Invoice).toUtf8());
    QVERIFY2(failures.isEmpty(), qPrintable(describe(failures)));
}

void TestAuthorityRules::wrongProfileFails()
{
    // Only the profile differs from the passing sample, so exactly one failure is expected.
    const QList<RuleFailure> failures = check(sampleWithProfile(QStringLiteral("SATISFATURASI")));
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().message.startsWith(
                 QStringLiteral("Geçersiz cbc:ProfileID elemanı değeri")),
             qPrintable(failures.first().message));
    // The assertion belongs to the rule on the invoice itself.
    QCOMPARE(failures.first().location, QStringLiteral("/Invoice"));
}

void TestAuthorityRules::earchiveTypeFollowsTheParameter()
{
    // An e-Arşiv invoice passes the profile check only when the rules run as "earchive".
    const QByteArray earchive = sampleWithProfile(QStringLiteral("EARSIVFATURA"));
    // The same document is checked under both types. Only the profile check should change its
    // verdict.
    const QList<RuleFailure> asEFatura = check(earchive, RuleType::EFatura);
    QVERIFY(describe(asEFatura).contains(QStringLiteral("cbc:ProfileID")));
    const QList<RuleFailure> asEArchive = check(earchive, RuleType::EArchive);
    QVERIFY2(!describe(asEArchive).contains(QStringLiteral("cbc:ProfileID")),
             qPrintable(describe(asEArchive)));
    // And the other way round: a commercial invoice is no e-Arşiv invoice.
    const QList<RuleFailure> commercial =
        check(builtinSample(DocumentKind::Invoice).toUtf8(), RuleType::EArchive);
    QVERIFY(describe(commercial).contains(QStringLiteral("cbc:ProfileID")));
}

void TestAuthorityRules::issueDateInTheFuture()
{
    QString text = builtinSample(DocumentKind::Invoice);
    const QString date = QStringLiteral("<cbc:IssueDate>2009-01-05</cbc:IssueDate>");
    QVERIFY(text.contains(date));
    // Three days after the machine's local date. The rules compare with Turkey's date, which
    // differs from any local date by at most a day, so the issue date stays in the future.
    text.replace(date, QStringLiteral("<cbc:IssueDate>%1</cbc:IssueDate>")
                           .arg(QDate::currentDate().addDays(3).toString(Qt::ISODate)));
    // Only the issue date differs from the passing sample, so one failure is expected, located at
    // that element.
    const QList<RuleFailure> failures = check(text.toUtf8());
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures.first().location, QStringLiteral("/Invoice/cbc:IssueDate"));
}

void TestAuthorityRules::userAccountRulesRun()
{
    // The user-account rules hold the function-step comparisons: both accounts of the sample
    // name the same user, so it passes; with two different users it fails.
    const QByteArray sample = readFixture(QStringLiteral("4_KULLANICI_ACMA.xml"));
    const QList<RuleFailure> failures = check(sample);
    QVERIFY2(failures.isEmpty(), qPrintable(describe(failures)));

    QByteArray twoUsers = sample;
    const QByteArray user = "<UserID>9999999999";
    // The search starts just past the first occurrence, to find the second account's user. If
    // there is none, `second` is -1 and the QVERIFY stops the test.
    const qsizetype second = twoUsers.indexOf(user, twoUsers.indexOf(user) + 1);
    QVERIFY(second > 0);
    // The replacement has the same length, so only the second user's digits change.
    twoUsers.replace(second, user.size(), "<UserID>1111111111");
    const QString found = describe(check(twoUsers));
    // The message names both users in document order: the first unchanged, then the replaced one.
    QVERIFY2(found.contains(QStringLiteral("ProcessUserAccount ve CancelUserAccount belgesinde "
                                           "aynı hr:UserID'ye ait işlem yapılmalıdır. Farklı iki "
                                           "hr:UserID(9999999999, 1111111111) bulundu.")),
             qPrintable(found));
}

void TestAuthorityRules::envelopeRulesRun()
{
    // The authority's 2013 sample predates the current rules; every failure leads to its node.
    const QList<RuleFailure> failures =
        check(readFixture(QStringLiteral("1_TEMEL_FATURA_ZARF.xml")));
    // A location starting with "(" comes from check() for a failure without a node. Every failure
    // here must lead to one.
    for (const RuleFailure& f : failures)
        QVERIFY2(!f.location.startsWith(u'('), qPrintable(f.location));
    const QString found = describe(failures);
    QVERIFY2(found.contains(QStringLiteral(
                 "/StandardBusinessDocument/sh:StandardBusinessDocumentHeader/"
                 "sh:DocumentIdentification: Geçersiz sh:TypeVersion elemanı değeri. '1.2' "
                 "değerine eşit olmalıdır.")),
             qPrintable(found));
    QVERIFY2(found.contains(QStringLiteral(
                 "/StandardBusinessDocument/ef:Package/Elements/ElementList/Invoice/"
                 "cac:LegalMonetaryTotal/cbc:PayableAmount/@currencyID: Geçersiz currencyID "
                 "niteliği : 'TRL'.")),
             qPrintable(found));
}

// An absolute path that begins a step, and appears outside literals, is replaced by a variable
// named after it. The same text gets the same name. A path that uses current(), or a variable not
// listed as global, stays, since its value depends on where the check runs.
void TestAuthorityRules::hoistsDocumentPaths_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("hoisted");
    QTest::newRow("descendants from the root")
        << QStringLiteral("not(//cbc:UBLVersionID = '2.1') or contains($L, concat(',',.,','))")
        << QStringLiteral("not($v[//cbc:UBLVersionID] = '2.1') or contains($L, concat(',',.,','))");
    QTest::newRow("the same path twice, one variable")
        << QStringLiteral("//E != 'A' or //E = 'B'")
        << QStringLiteral("$v[//E] != 'A' or $v[//E] = 'B'");
    QTest::newRow("steps and predicates")
        << QStringLiteral("count(/sh:D/sh:H/sh:C[sh:T = 'VKN']/sh:Contact) = 1")
        << QStringLiteral("count($v[/sh:D/sh:H/sh:C[sh:T = 'VKN']/sh:Contact]) = 1");
    // After an operator, "//" begins an absolute path, so it is hoisted.
    QTest::newRow("after multiplication")
        << QStringLiteral("2 * //a") << QStringLiteral("2 * $v[//a]");
    QTest::newRow("a global variable in a predicate")
        << QStringLiteral("//a[@t = $type]") << QStringLiteral("$v[//a[@t = $type]]");
    // Only the absolute path inside the predicate is hoisted; the relative path around it stays.
    QTest::newRow("an absolute path inside a relative one's predicate")
        << QStringLiteral("cac:X[cbc:ID = //cbc:ID]")
        << QStringLiteral("cac:X[cbc:ID = $v[//cbc:ID]]");
    QTest::newRow("relative descendants stay")
        << QStringLiteral("cac:A//cbc:B | (x)//y") << QStringLiteral("cac:A//cbc:B | (x)//y");
    QTest::newRow("the root alone stays")
        << QStringLiteral("count(/) = 1") << QStringLiteral("count(/) = 1");
    QTest::newRow("a local variable stays")
        << QStringLiteral("//a[@t = $local]") << QStringLiteral("//a[@t = $local]");
    QTest::newRow("current() stays")
        << QStringLiteral("//a[. = current()]") << QStringLiteral("//a[. = current()]");
    QTest::newRow("literals stay")
        << QStringLiteral("x = '//a' and y = \"/b\"") << QStringLiteral("x = '//a' and y = \"/b\"");
    QTest::newRow("function step argument")
        << QStringLiteral("brisolt-xpath2:step-strings(//hr:A, 'normalize-space(hr:B)')")
        << QStringLiteral("brisolt-xpath2:step-strings($v[//hr:A], 'normalize-space(hr:B)')");
}

void TestAuthorityRules::hoistsDocumentPaths()
{
    QFETCH(QString, expression);
    QFETCH(QString, hoisted);
    // The variable's name shows the path it holds.
    const auto name = [](const QString& path) { return QStringLiteral("v[%1]").arg(path); };
    // The global variables are given as "type" and "L". $type in a predicate lets its path be
    // hoisted; $local does not.
    QCOMPARE(hoistDocumentPaths(expression, name, {QStringLiteral("type"), QStringLiteral("L")}),
             hoisted);
}

// A leading run of "../" steps followed by a named child becomes a children() call on that
// ancestor, with the child's namespace URI and local name. Parent steps inside a path, attributes,
// wildcards, node tests, explicit axes and unbound prefixes stay.
void TestAuthorityRules::indexesParentSteps_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("indexed");
    // %1 is the ancestor steps, %2 the namespace URI and %3 the local name of the child.
    const QString call = QStringLiteral("brisolt-rules:children(%1, '%2', '%3')");
    QTest::newRow("parent's child")
        << QStringLiteral("not(../cbc:ProfileID='IHRACAT')")
        << QStringLiteral("not(%1='IHRACAT')").arg(call.arg(u"..", u"urn:b", u"ProfileID"));
    QTest::newRow("ancestor's child, predicate and steps after it")
        << QStringLiteral("count(../../../cac:L/cac:D[cbc:ID = 'x']/cbc:ID)")
        << QStringLiteral("count(%1/cac:D[cbc:ID = 'x']/cbc:ID)")
               .arg(call.arg(u"../../..", u"urn:a", u"L"));
    QTest::newRow("no namespace")
        << QStringLiteral("not(../ElementType='INVOICE')")
        << QStringLiteral("not(%1='INVOICE')").arg(call.arg(u"..", u"", u"ElementType"));
    QTest::newRow("function argument")
        << QStringLiteral("concat(',',../cbc:InvoiceTypeCode,',')")
        << QStringLiteral("concat(',',%1,',')").arg(call.arg(u"..", u"urn:b", u"InvoiceTypeCode"));
    QTest::newRow("after an operator name")
        << QStringLiteral("a and ../cbc:X")
        << QStringLiteral("a and %1").arg(call.arg(u"..", u"urn:b", u"X"));
    QTest::newRow("a parent inside a path stays")
        << QStringLiteral("cac:A/../cbc:X | //y/../cbc:X")
        << QStringLiteral("cac:A/../cbc:X | //y/../cbc:X");
    QTest::newRow("attributes, wildcards, node tests, axes stay")
        << QStringLiteral("../@id or ../* or ../cac:* or ../text() or ../child::cbc:X or ..")
        << QStringLiteral("../@id or ../* or ../cac:* or ../text() or ../child::cbc:X or ..");
    QTest::newRow("an unbound prefix stays")
        << QStringLiteral("../zz:X") << QStringLiteral("../zz:X");
    QTest::newRow("literals stay")
        << QStringLiteral("x = '../cbc:X'") << QStringLiteral("x = '../cbc:X'");
}

void TestAuthorityRules::indexesParentSteps()
{
    QFETCH(QString, expression);
    QFETCH(QString, indexed);
    // Maps cac and cbc to two URIs and every other prefix to an empty string. zz thus counts as
    // unbound, while an unprefixed name is looked up with an empty namespace.
    const auto namespaceOf = [](const QString& prefix) {
        return prefix == u"cac"   ? QStringLiteral("urn:a")
               : prefix == u"cbc" ? QStringLiteral("urn:b")
                                  : QString();
    };
    QCOMPARE(indexParentSteps(expression, namespaceOf), indexed);
}

void TestAuthorityRules::linearRulesKeepTheFindings_data()
{
    // Each row runs both evaluations of the rules on one document.
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("earchive"); // the rules' type parameter
    QTest::addColumn<int>("least");     // findings at least, so that the comparison is no empty one

    const QDir samples(QStringLiteral(BRISOLT_TEST_DATA_DIR "/ubl-tr-samples"));
    // Every sample file in the folder, with a minimum of zero findings: these rows compare
    // whatever the samples yield.
    for (const QString& name : samples.entryList({QStringLiteral("*.xml")}, QDir::Files))
        QTest::newRow(qPrintable(name)) << readFixture(name) << false << 0;

    const QString sample = builtinSample(DocumentKind::Invoice);
    // The 12-line variant of the built-in sample. Rows with a minimum of 12 expect at least as
    // many findings as there are lines.
    const QString lines = withLineCount(sample, 12);
    QTest::newRow("export lines") << withProfile(lines, QStringLiteral("IHRACAT")).toUtf8() << false
                                  << 12;
    QTest::newRow("unit codes") << QString(lines)
                                       .replace(QStringLiteral("unitCode=\"NIU\""),
                                                QStringLiteral("unitCode=\"XYZ\""))
                                       .toUtf8()
                                << false << 12;
    // With version 2.0 the unit-code check's guard, not(//cbc:UBLVersionID = '2.1'), holds, so the
    // unknown unit codes pass. This exercises the other side of the hoisted variable, and only one
    // finding is required.
    QTest::newRow("unit codes of UBL 2.0")
        << QString(lines)
               .replace(QStringLiteral("unitCode=\"NIU\""), QStringLiteral("unitCode=\"XYZ\""))
               .replace(QStringLiteral("<cbc:UBLVersionID>2.1</cbc:UBLVersionID>"),
                        QStringLiteral("<cbc:UBLVersionID>2.0</cbc:UBLVersionID>"))
               .toUtf8()
        << false << 1;
    QTest::newRow("currency codes")
        << QString(lines)
               .replace(QStringLiteral("currencyID=\"TRY\""), QStringLiteral("currencyID=\"TRL\""))
               .toUtf8()
        << false << 12;
    QTest::newRow("investment incentive exemption")
        << withTypeCode(withProfile(lines, QStringLiteral("YATIRIMTESVIK")),
                        QStringLiteral("ISTISNA"))
               .toUtf8()
        << false << 12;
    QTest::newRow("e-archive investment incentive")
        << withTypeCode(withProfile(lines, QStringLiteral("EARSIVFATURA")),
                        QStringLiteral("YTBISTISNA"))
               .toUtf8()
        << true << 12;
    QTest::newRow("medicine lines")
        << withProfile(lines, QStringLiteral("ILAC_TIBBICIHAZ")).toUtf8() << false << 12;
    QTest::newRow("shipment lines")
        << withProfile(lines, QStringLiteral("IDIS")).toUtf8() << false << 12;
    QTest::newRow("technology support lines")
        << withTypeCode(lines, QStringLiteral("TEKNOLOJIDESTEK")).toUtf8() << false << 12;
    // The minimum of one keeps the row from comparing two empty lists.
    QTest::newRow("envelope of two invoices, one for export")
        << envelopeWithAnExportInvoice() << false << 1;
}

void TestAuthorityRules::linearRulesKeepTheFindings()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, earchive);
    const RuleType type = earchive ? RuleType::EArchive : RuleType::EFatura;
    QFETCH(int, least);
    // A document starting with kFixtureError fails here and shows its text.
    QVERIFY2(!document.startsWith(kFixtureError.toUtf8()), document.constData());
    const AuthorityRules& linear = AuthorityRules::shared();
    QVERIFY2(rulesAsWritten().isUsable(), qPrintable(rulesAsWritten().error()));
    QVERIFY(linear.linearRewrites().size() > 0);
    // The as-written rules give the expected lines. The linear rules must produce the same lines,
    // in the same order and with the same node paths.
    const QStringList expected = findings(rulesAsWritten(), document, type);
    const QStringList found = findings(linear, document, type);
    QVERIFY2(expected.size() >= least, qPrintable(expected.join(u'\n')));
    // A first line starting with "(" is a parse or run error, not a finding.
    QVERIFY2(expected.isEmpty() || !expected.first().startsWith(u'('),
             qPrintable(expected.value(0)));
    QCOMPARE(found, expected);
}

void TestAuthorityRules::largeInvoiceRunsToTheEnd()
{
    // The rules' run is bounded by libxslt's operation limits (AuthorityRules.cpp); evaluated as
    // written, the checks of each line walked all lines and a valid invoice of 6,000 lines ran
    // out of operations. Linear, 10,000 lines pass.
    const QString large = withLineCount(builtinSample(DocumentKind::Invoice), 10'000);
    // A variant text starting with kFixtureError stops the test here with that text.
    QVERIFY2(!large.startsWith(kFixtureError), qPrintable(large));
    XmlDoc doc = parse(large.toUtf8());
    QVERIFY(doc);
    const Result<QList<RuleFailure>> run =
        AuthorityRules::shared().check(doc.get(), RuleType::EFatura);
    // run.ok() is false if the run stops, for instance at libxslt's operation limits, and the
    // QVERIFY shows its error.
    QVERIFY2(run.ok(), qPrintable(run.error()));
    const QList<RuleFailure>& failures = run.value();
    // The variant is built from the passing sample, so no failure is expected at any of the 10,000
    // lines.
    QVERIFY2(failures.isEmpty(), qPrintable(describe(failures)));
}

void TestAuthorityRules::findingOnEveryLineOfALargeInvoice()
{
    // Each line's unit code is unknown: one finding per line, each at its own line. The skeleton
    // wrote each location by counting the line's preceding siblings; the program writes it from
    // the node with each parent's children counted once.
    const int lines = 10'000;
    // Every line's unit code is changed to XYZ, so each line must give exactly one unit-code
    // finding.
    const QString large =
        withLineCount(builtinSample(DocumentKind::Invoice), lines)
            .replace(QStringLiteral("unitCode=\"NIU\""), QStringLiteral("unitCode=\"XYZ\""));
    QVERIFY2(!large.startsWith(kFixtureError), qPrintable(large));
    XmlDoc doc = parse(large.toUtf8());
    QVERIFY(doc);
    const Result<QList<RuleFailure>> run =
        AuthorityRules::shared().check(doc.get(), RuleType::EFatura);
    QVERIFY2(run.ok(), qPrintable(run.error()));
    const QList<RuleFailure>& failures = run.value();
    // Exactly one finding per line, so failures.at(i) below is line i + 1.
    QCOMPARE(failures.size(), lines);
    // The generated location names each step by local name and namespace URI; %1 is the line's
    // 1-based position among its siblings.
    const QString line = QStringLiteral(
        "/*[local-name()='Invoice' and "
        "namespace-uri()='urn:oasis:names:specification:ubl:schema:xsd:Invoice-2']/"
        "*[local-name()='InvoiceLine' and namespace-uri()='urn:oasis:names:specification:ubl:"
        "schema:xsd:CommonAggregateComponents-2'][%1]/*[local-name()='InvoicedQuantity' and "
        "namespace-uri()='urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2']/"
        "@unitCode");
    // Checks the first, second, middle and last lines. i = 4999 expects [5000], and i = 9999
    // expects [10000].
    for (int i : {0, 1, lines / 2, lines - 1}) {
        const RuleFailure& f = failures.at(i);
        QCOMPARE(f.location, line.arg(i + 1));
        QVERIFY(f.message.startsWith(QStringLiteral("Geçersiz unitCode niteliği : 'XYZ'")));
        // `doc` is still alive in this function, so the node can be turned into a path here. Its
        // position must agree with the generated location.
        QCOMPARE(readablePath(f.node),
                 QStringLiteral("/Invoice/cac:InvoiceLine[%1]/cbc:InvoicedQuantity/@unitCode")
                     .arg(i + 1));
    }
}

// Runs the slots with a QCoreApplication and no GUI. The .moc include compiles the Q_OBJECT code
// of this class.
QTEST_GUILESS_MAIN(TestAuthorityRules)
#include "TestAuthorityRules.moc"
