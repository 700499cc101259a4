// The authority's rules compiled from the shipped files with the ISO Schematron skeleton: the
// count of their assertions, the XPath 2.0 forms adapted, the functions they call, and their
// verdicts with the authority's own messages.
#include "engine/BuiltinResources.h"
#include "preview/SafeXml.h"
#include "validation/AuthorityFiles.h"
#include "validation/AuthorityRules.h"
#include "validation/XPath2Functions.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

using namespace brisolt;
using namespace brisolt::validation;

namespace {

QByteArray readFixture(const QString& name)
{
    QFile file(QStringLiteral(BRISOLT_TEST_DATA_DIR "/ubl-tr-samples/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

XmlDoc parse(const QByteArray& bytes)
{
    QString error;
    XmlDoc doc = parseXmlSafely(bytes, QString(), {}, &error);
    if (!doc)
        qWarning("not parsed: %s", qPrintable(error));
    return doc;
}

QList<RuleFailure> check(const QByteArray& bytes, RuleType type = RuleType::EFatura)
{
    XmlDoc doc = parse(bytes);
    if (!doc)
        return {};
    QList<RuleFailure> failures;
    QString error;
    if (!AuthorityRules::shared().check(doc.get(), type, &failures, &error))
        qWarning("rules not run: %s", qPrintable(error));
    // Paths are taken while the tree lives.
    for (RuleFailure& f : failures) {
        f.location = f.node ? readablePath(f.node) : QStringLiteral("(?) ") + f.location;
        f.node = nullptr;
    }
    return failures;
}

QString describe(const QList<RuleFailure>& failures)
{
    QStringList lines;
    for (const RuleFailure& f : failures)
        lines << f.location + QStringLiteral(": ") + f.message;
    return lines.join(u'\n');
}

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
    XmlDoc doc = parse("<r xmlns:a=\"urn:a\"><a:p><a:n> x </a:n></a:p><a:p><a:n>y</a:n></a:p>"
                       "<d>2024-02-29</d><e/></r>");
    QString select = adaptXPath2Expression(expression);
    select.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;"));
    select.replace(u'"', QStringLiteral("&quot;"));
    const QString stylesheet =
        QStringLiteral("<xsl:stylesheet version=\"1.0\" "
                       "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" xmlns:a=\"urn:a\" "
                       "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:%1=\"%2\">"
                       "<xsl:output method=\"text\"/><xsl:template match=\"/r\">"
                       "<xsl:value-of select=\"%3\"/></xsl:template></xsl:stylesheet>")
            .arg(QLatin1String(kXPath2AdapterPrefix), QLatin1String(kXPath2AdapterNamespace),
                 select);
    XmlDoc styleDoc = parse(stylesheet.toUtf8());
    xsltStylesheetPtr style = xsltParseStylesheetDoc(styleDoc.release());
    if (!style)
        return QStringLiteral("(no stylesheet)");
    xsltTransformContextPtr context = xsltNewTransformContext(style, doc.get());
    registerXPath2Functions(context->xpathCtxt);
    xmlDocPtr result =
        xsltApplyStylesheetUser(style, doc.get(), nullptr, nullptr, nullptr, context);
    QString value = QStringLiteral("(error)");
    if (result && context->state == XSLT_STATE_OK) {
        xmlChar* text = nullptr;
        int length = 0;
        xsltSaveResultToString(&text, &length, result, style);
        value = QString::fromUtf8(reinterpret_cast<const char*>(text), length);
        xmlFree(text);
    }
    xmlFreeDoc(result);
    xsltFreeTransformContext(context);
    xsltFreeStylesheet(style);
    return value;
}

} // namespace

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
};

void TestAuthorityRules::compilesTheShippedRules()
{
    const AuthorityRules& rules = AuthorityRules::shared();
    QVERIFY2(rules.isUsable(), qPrintable(rules.error()));
    // The shipped rules write 292 assertions, 5 of them inside comments; every other one is
    // compiled.
    const QByteArray common =
        authorityFile(QStringLiteral("schematron/UBL-TR_Common_Schematron.xml"));
    int written = 0;
    for (auto it = QRegularExpression(QStringLiteral("<(sch:)?assert\\b"))
                       .globalMatch(QString::fromUtf8(common));
         it.hasNext(); it.next())
        ++written;
    QCOMPARE(written, 292);
    XmlDoc commonTree = parse(common);
    QVERIFY(commonTree);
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
    QCOMPARE(rules.assertionCount(), liveCount);
    // 125 abstract rules, some extended by several rules: 484 checks once expanded.
    QCOMPARE(rules.generatedCheckCount(), 484);
    // The two date comparisons and the six user-account comparisons, once each in the
    // generated checks and once in their report texts' conditions.
    const QStringList adaptations = rules.adaptations();
    QVERIFY2(adaptations.size() >= 8, qPrintable(adaptations.join(u'\n')));
    QVERIFY(adaptations.join(u'\n').contains(
        QStringLiteral("xs:date(.) le xs:date(current-date()) ⇒ xs:date(.) <= "
                       "xs:date(current-date())")));
    QVERIFY(adaptations.join(u'\n').contains(QStringLiteral(
        "brisolt-xpath2:step-strings(following-sibling::node(), 'normalize-space(hr:UserID)')")));
}

void TestAuthorityRules::adaptsXPath2Forms_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("adapted");
    QTest::newRow("xpath 1.0 unchanged")
        << QStringLiteral("count(cac:A/cbc:B) = 1 and not(text()) and a/node()")
        << QStringLiteral("count(cac:A/cbc:B) = 1 and not(text()) and a/node()");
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

void TestAuthorityRules::xpath2Functions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("value");
    QTest::newRow("matches") << QStringLiteral("matches('GIB2024000000001', "
                                               "'^[A-Z0-9]{3}20[0-9]{2}[0-9]{9}$')")
                             << QStringLiteral("true");
    QTest::newRow("matches is unanchored")
        << QStringLiteral("matches('xxABCyy', 'ABC')") << QStringLiteral("true");
    QTest::newRow("$ is the very end")
        << QStringLiteral("matches('ABC&#10;', '^ABC$')") << QStringLiteral("false");
    QTest::newRow("matches flags")
        << QStringLiteral("matches('abc', 'ABC', 'i')") << QStringLiteral("true");
    QTest::newRow("matches a node")
        << QStringLiteral("matches(d, '^\\d{4}-\\d{2}-\\d{2}$')") << QStringLiteral("true");
    QTest::newRow("exists") << QStringLiteral("exists(a:p)") << QStringLiteral("true");
    QTest::newRow("exists empty") << QStringLiteral("exists(a:q)") << QStringLiteral("false");
    QTest::newRow("date order") << QStringLiteral("xs:date('2005-01-01+04:00') le xs:date(d)")
                                << QStringLiteral("true");
    QTest::newRow("zones count") << QStringLiteral("xs:date('2024-01-02+14:00') lt "
                                                   "xs:date('2024-01-01-11:00')")
                                 << QStringLiteral("true");
    QTest::newRow("no date") << QStringLiteral("xs:date('29.02.2024') le xs:date(d)")
                             << QStringLiteral("false");
    QTest::newRow("current date") << QStringLiteral("string(current-date())")
                                  << QDate::currentDate().toString(Qt::ISODate) +
                                         QStringLiteral("+00:00");
    QTest::newRow("today") << QStringLiteral("xs:date(current-date()) = xs:date('%1')")
                                  .arg(QDate::currentDate().toString(Qt::ISODate))
                           << QStringLiteral("true");
    QTest::newRow("step strings any pair")
        << QStringLiteral("'y' = a:p/normalize-space(a:n)") << QStringLiteral("true");
    QTest::newRow("step strings normalised")
        << QStringLiteral("'x' = a:p/normalize-space(a:n)") << QStringLiteral("true");
    QTest::newRow("step strings none")
        << QStringLiteral("'z' = a:p/normalize-space(a:n)") << QStringLiteral("false");
}

void TestAuthorityRules::xpath2Functions()
{
    QFETCH(QString, expression);
    QFETCH(QString, value);
    expression.replace(QStringLiteral("&#10;"), QStringLiteral("\n"));
    QCOMPARE(evaluate(expression), value);
}

void TestAuthorityRules::builtinSamplePasses()
{
    const QList<RuleFailure> failures = check(builtinSample(DocumentKind::Invoice).toUtf8());
    QVERIFY2(failures.isEmpty(), qPrintable(describe(failures)));
}

void TestAuthorityRules::wrongProfileFails()
{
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
    text.replace(date, QStringLiteral("<cbc:IssueDate>%1</cbc:IssueDate>")
                           .arg(QDate::currentDate().addDays(3).toString(Qt::ISODate)));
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
    const qsizetype second = twoUsers.indexOf(user, twoUsers.indexOf(user) + 1);
    QVERIFY(second > 0);
    twoUsers.replace(second, user.size(), "<UserID>1111111111");
    const QString found = describe(check(twoUsers));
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

QTEST_GUILESS_MAIN(TestAuthorityRules)
#include "TestAuthorityRules.moc"
