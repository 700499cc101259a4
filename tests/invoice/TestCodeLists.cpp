// The code-list templates TransportMode, Packaging and Country of the built-in invoice stylesheet,
// called one code at a time and counted in the stylesheet itself.
#include "engine/BuiltinResources.h"
#include "render/Renderer.h"
#include "tests/common/MarkupDocument.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace brisolt;
using namespace brisolt::test;

namespace {

// toHtmlEscaped turns <, >, & and " into entities, so a code such as A&B becomes A&amp;B and
// cannot break the small XML input.
QString xmlEscaped(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

// initTestCase builds m_driver once; the name tests render through it with nameOf, and the count
// tests parse m_stylesheet with MarkupDocument.
class TestCodeLists : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void entryCounts_data();
    void entryCounts();
    void names_data();
    void names();
    void sharedNames_data();
    void sharedNames();
    void dependentTerritories();
    void countriesInTurkishOrder();

private:
    // The name that `templateName` prints for `code`, between brackets so that an empty name
    // and surrounding spaces show.
    QString nameOf(const QString& templateName, const QString& code);

    QByteArray m_stylesheet;
    // A text-output stylesheet that dispatches on the list attribute to one of the three templates
    // copied from m_stylesheet.
    QByteArray m_driver;
};

void TestCodeLists::initTestCase()
{
    m_stylesheet = builtinStylesheet(DocumentKind::Invoice);
    const QString text = QString::fromUtf8(m_stylesheet);
    // A small stylesheet that calls one of the three templates, taken verbatim from the built-in
    // stylesheet, with the code of its input document.
    QString templates;
    // The lazy .*? stops each match at the first closing template tag after its opening one, and
    // DotMatchesEverythingOption lets the match span the template's many lines.
    const QRegularExpression templateText(
        QStringLiteral(
            "<xsl:template name=\"(TransportMode|Packaging|Country)\">.*?</xsl:template>"),
        QRegularExpression::DotMatchesEverythingOption);
    auto it = templateText.globalMatch(text);
    int found = 0;
    while (it.hasNext()) {
        templates += it.next().captured(0) + QStringLiteral("\r\n");
        ++found;
    }
    // Exactly three matches in all, so a missing or renamed template stops every test.
    QCOMPARE(found, 3);
    QString calls;
    for (const QString& name : {QStringLiteral("TransportMode"), QStringLiteral("Packaging"),
                                QStringLiteral("Country")}) {
        // Each branch matches on code/@list and passes the code's text as a parameter named after
        // the template plus Type, for example TransportModeType.
        calls += QStringLiteral("<xsl:when test=\"code/@list='%1'\"><xsl:call-template name=\"%1\">"
                                "<xsl:with-param name=\"%1Type\"><xsl:value-of select=\"code\"/>"
                                "</xsl:with-param></xsl:call-template></xsl:when>")
                     .arg(name);
    }
    // The root template wraps the result in brackets; the two-argument arg fills %1 and %2 in one
    // pass, so a % sign inside the copied templates is not substituted again.
    m_driver =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                       "<xsl:stylesheet version=\"1.0\" "
                       "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\r\n"
                       "<xsl:output method=\"text\" encoding=\"UTF-8\"/>\r\n"
                       "<xsl:template match=\"/\">[<xsl:choose>%1</xsl:choose>]</xsl:template>\r\n"
                       "%2</xsl:stylesheet>\r\n")
            .arg(calls, templates)
            .toUtf8();
}

QString TestCodeLists::nameOf(const QString& templateName, const QString& code)
{
    // For Country and TR the input is <code list="Country">TR</code>.
    const QString xml =
        QStringLiteral("<code list=\"%1\">%2</code>").arg(templateName, xmlEscaped(code));
    const RenderResult result =
        transformBytes(xml.toUtf8(), m_driver, QStringLiteral("codelists.xslt"));
    // The failure text has no surrounding brackets, so it never equals an expected value in names.
    if (!result.ok)
        return QStringLiteral("render failed: ") + result.error;
    // trimmed only strips whitespace outside the brackets, so a code " TR" that is echoed back
    // keeps its space as "[ TR]".
    return QString::fromUtf8(result.html).trimmed();
}

void TestCodeLists::entryCounts_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<int>("entries");
    QTest::newRow("TransportMode") << QStringLiteral("TransportMode") << 8;
    QTest::newRow("Packaging") << QStringLiteral("Packaging") << 349;
    QTest::newRow("Country") << QStringLiteral("Country") << 224;
}

void TestCodeLists::entryCounts()
{
    QFETCH(QString, templateName);
    QFETCH(int, entries);
    MarkupDocument stylesheet(m_stylesheet, MarkupDocument::Syntax::Xml);
    QVERIFY(stylesheet.isValid());
    const QString choose =
        QStringLiteral("/xsl:stylesheet/xsl:template[@name='%1']/xsl:choose").arg(templateName);
    QCOMPARE(stylesheet.count(
                 QStringLiteral("/xsl:stylesheet/xsl:template[@name='%1']").arg(templateName)),
             1);
    QCOMPARE(stylesheet.count(choose + QStringLiteral("/xsl:when")), entries);
    // Every child of the choose is a when or the one remaining element; for Country that is 224
    // whens and 225 children.
    QCOMPARE(stylesheet.count(choose + QStringLiteral("/*")), entries + 1); // and xsl:otherwise
    // Each branch tests a distinct code, so the order of the branches cannot change a result.
    const QStringList tests = stylesheet.texts(choose + QStringLiteral("/xsl:when/@test"));
    QCOMPARE(QSet<QString>(tests.cbegin(), tests.cend()).size(), entries);
}

void TestCodeLists::names_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    // Rows are named after the list and the code, for example "Country TR".
    const auto row = [](const char* list, const QString& code, const QString& name) {
        QTest::addRow("%s %s", list, qPrintable(code)) << QString::fromLatin1(list) << code << name;
    };
    const char* country = "Country";
    row(country, QStringLiteral("TR"), QStringLiteral("Türkiye"));
    row(country, QStringLiteral("DE"), QStringLiteral("Almanya"));
    row(country, QStringLiteral("US"), QStringLiteral("Birleşik Devletler"));
    row(country, QStringLiteral("GB"), QStringLiteral("Birleşik Krallık"));
    row(country, QStringLiteral("NL"), QStringLiteral("Hollanda"));
    row(country, QStringLiteral("CZ"), QStringLiteral("Çek Cumhuriyeti"));
    row(country, QStringLiteral("SK"), QStringLiteral("Slovakya Cumhuriyeti"));
    row(country, QStringLiteral("MK"), QStringLiteral("Makedonya"));
    row(country, QStringLiteral("SZ"), QStringLiteral("Svaziland"));
    row(country, QStringLiteral("SS"), QStringLiteral("South Sudan"));
    row(country, QStringLiteral("KV"), QStringLiteral("Kosova (RS)"));
    row(country, QStringLiteral("HK"), QStringLiteral("Hong Kong (CN)"));
    row(country, QStringLiteral("GI"), QStringLiteral("Cebelitarık (GB)"));
    row(country, QStringLiteral("RE"), QStringLiteral("Réunion (FR)"));
    // Unknown codes, lower-case codes and codes with spaces come back unchanged, so Country and
    // Packaging look up the exact text with no case folding or trimming.
    row(country, QStringLiteral("XX"), QStringLiteral("XX"));
    row(country, QStringLiteral("tr"), QStringLiteral("tr"));
    row(country, QStringLiteral(" TR"), QStringLiteral(" TR"));

    const char* packaging = "Packaging";
    row(packaging, QStringLiteral("1A"), QStringLiteral("Çelik bidon"));
    row(packaging, QStringLiteral("AE"), QStringLiteral("Aerosol"));
    row(packaging, QStringLiteral("BG"), QStringLiteral("Torba"));
    row(packaging, QStringLiteral("BX"), QStringLiteral("Kutu"));
    row(packaging, QStringLiteral("CS"), QStringLiteral("Kutu"));
    row(packaging, QStringLiteral("CT"), QStringLiteral("Karton kutu"));
    row(packaging, QStringLiteral("CN"), QStringLiteral("Konteyner"));
    row(packaging, QStringLiteral("NE"), QStringLiteral("Ambalajsız"));
    row(packaging, QStringLiteral("PA"), QStringLiteral("Küçük paket"));
    row(packaging, QStringLiteral("PK"), QStringLiteral("Paket"));
    row(packaging, QStringLiteral("PX"), QStringLiteral("Palet"));
    row(packaging, QStringLiteral("SA"), QStringLiteral("Çuval"));
    row(packaging, QStringLiteral("VL"), QStringLiteral("Dökme sıvı"));
    // DX and TI are known codes whose name is empty, so the output is just "[]".
    row(packaging, QStringLiteral("DX"), QString());
    row(packaging, QStringLiteral("TI"), QString());
    // Expected names are compared character for character, spacing and spelling included.
    row(packaging, QStringLiteral("OE"), QStringLiteral("Palet,  110x100 cm"));
    row(packaging, QStringLiteral("OF"),
        QStringLiteral("Nakliye platformu, belirtilmemiş ağırlık ve bıyut"));
    row(packaging, QStringLiteral("MC"), QStringLiteral("Süt kasasu"));
    row(packaging, QStringLiteral("px"), QStringLiteral("px"));
    row(packaging, QStringLiteral("ZZ"), QStringLiteral("ZZ"));

    const char* mode = "TransportMode";
    const QStringList modes = {QStringLiteral("Denizyolu"),
                               QStringLiteral("Demiryolu"),
                               QStringLiteral("Karayolu"),
                               QStringLiteral("Havayolu"),
                               QStringLiteral("Posta"),
                               QStringLiteral("Çok araçlı"),
                               QStringLiteral("Sabit taşıma tesisleri"),
                               QStringLiteral("İç su taşımacılığı")};
    // Codes 1 to 8 name the modes in list order: i = 0 gives code "1" and Denizyolu.
    for (int i = 0; i < modes.size(); ++i)
        row(mode, QString::number(i + 1), modes.at(i));
    // TransportMode still names mode 3 for "03" and " 3 ", while 9 and 0, outside 1 to 8, and text
    // come back unchanged.
    row(mode, QStringLiteral("03"), QStringLiteral("Karayolu"));
    row(mode, QStringLiteral(" 3 "), QStringLiteral("Karayolu"));
    row(mode, QStringLiteral("9"), QStringLiteral("9"));
    row(mode, QStringLiteral("0"), QStringLiteral("0"));
    row(mode, QStringLiteral("Kara"), QStringLiteral("Kara"));
}

void TestCodeLists::names()
{
    QFETCH(QString, templateName);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QCOMPARE(nameOf(templateName, code), QLatin1Char('[') + expected + QLatin1Char(']'));
}

// Each pair is two Packaging codes that must print one and the same name.
void TestCodeLists::sharedNames_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    const char* pairs[][2] = {{"4C", "QP"}, {"7B", "8B"}, {"BB", "CL"}, {"BF", "BP"}, {"BR", "RD"},
                              {"CF", "CH"}, {"CP", "DP"}, {"JG", "PH"}, {"YD", "YR"}, {"YK", "YP"}};
    for (const auto& pair : pairs) {
        QTest::addRow("%s and %s", pair[0], pair[1])
            << QString::fromLatin1(pair[0]) << QString::fromLatin1(pair[1]);
    }
}

void TestCodeLists::sharedNames()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    const QString name = nameOf(QStringLiteral("Packaging"), first);
    QVERIFY(name.size() > 3); // a real name, not the code
    // A two-letter code echoed back is "[4C]", four characters long, which passes the size check;
    // only this comparison rules it out.
    QVERIFY(name != QLatin1Char('[') + first + QLatin1Char(']'));
    QCOMPARE(nameOf(QStringLiteral("Packaging"), second), name);
}

// Every listed territory's country name must end with its owner's code in parentheses, and no
// other country name may carry such a suffix.
void TestCodeLists::dependentTerritories()
{
    const QList<QPair<QString, QStringList>> owners = {
        {QStringLiteral("MA"), {QStringLiteral("EH")}},
        {QStringLiteral("GB"),
         {QStringLiteral("GI"), QStringLiteral("GG"), QStringLiteral("IM"), QStringLiteral("JE")}},
        {QStringLiteral("FR"),
         {QStringLiteral("MF"), QStringLiteral("GF"), QStringLiteral("PF"), QStringLiteral("GP"),
          QStringLiteral("MQ"), QStringLiteral("YT"), QStringLiteral("RE"), QStringLiteral("BL"),
          QStringLiteral("PM"), QStringLiteral("WF"), QStringLiteral("NC")}},
        {QStringLiteral("DK"), {QStringLiteral("FO"), QStringLiteral("GL")}},
        {QStringLiteral("CN"), {QStringLiteral("HK"), QStringLiteral("MO")}},
        {QStringLiteral("US"), {QStringLiteral("PR")}},
        {QStringLiteral("NO"), {QStringLiteral("SJ")}},
        {QStringLiteral("RS"), {QStringLiteral("KV")}},
    };
    QSet<QString> territories;
    for (const auto& owner : owners) {
        for (const QString& code : owner.second) {
            const QString name = nameOf(QStringLiteral("Country"), code);
            // "[" + name + " (GB)]" has the name's length plus 7 characters, so more than 8 means
            // the name before the suffix has at least two characters.
            QVERIFY2(name.endsWith(QStringLiteral(" (%1)]").arg(owner.first)) && name.size() > 8,
                     qPrintable(code + QStringLiteral(": ") + name));
            territories.insert(code);
        }
    }
    // No other country carries such a suffix.
    MarkupDocument stylesheet(m_stylesheet, MarkupDocument::Syntax::Xml);
    const QString whens =
        QStringLiteral("/xsl:stylesheet/xsl:template[@name='Country']/xsl:choose/xsl:when");
    // Both lists follow document order, so index i pairs each branch's test with its printed name.
    const QStringList tests = stylesheet.texts(whens + QStringLiteral("/@test"));
    const QStringList names = stylesheet.texts(whens);
    QCOMPARE(tests.size(), names.size());
    // A space, two capital letters in parentheses, and the end of the name.
    const QRegularExpression suffix(QStringLiteral(" \\([A-Z]{2}\\)$"));
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The code is the text between the first two single quotes of the test, so a test of the
        // form x='GI' gives GI.
        const QString code = tests.at(i).section(QLatin1Char('\''), 1, 1);
        // A name may carry the suffix exactly when its code is one of the listed territories.
        QCOMPARE(names.at(i).contains(suffix), territories.contains(code));
    }
}

void TestCodeLists::countriesInTurkishOrder()
{
    MarkupDocument stylesheet(m_stylesheet, MarkupDocument::Syntax::Xml);
    const QStringList names = stylesheet.texts(
        QStringLiteral("/xsl:stylesheet/xsl:template[@name='Country']/xsl:choose/xsl:when"));
    // The same 224 branches that entryCounts counts for Country.
    QCOMPARE(names.size(), 224);
    QCOMPARE(names.first(), QStringLiteral("Afganistan"));
    QCOMPARE(names.last(), QStringLiteral("Zimbabve"));
    // The branches are ordered by name with the diacritics of the first letter ignored (Ç with C,
    // Ş with S, İ with I, ...), as in the official list: "Çad" stands among the names in C.
    const QString folded = QStringLiteral("ÇĞİÖŞÜ");
    const QString base = QStringLiteral("CGIOSU");
    // Maps a folded first letter to its base letter, so "Çad" gives C; any other first character
    // is returned as it is.
    const auto initial = [&](const QString& name) {
        const QChar first = name.at(0);
        const qsizetype at = folded.indexOf(first);
        return at >= 0 ? base.at(at) : first;
    };
    // Only first letters are compared, by code point, so names that share a first letter may
    // appear in any order among themselves.
    for (qsizetype i = 1; i < names.size(); ++i) {
        QVERIFY2(initial(names.at(i)).isUpper(), qPrintable(names.at(i)));
        // Without folding, Ç (U+00C7) would compare above Z and "Çad" among the C names would
        // fail; with folding it is C ≤ C before it and C ≤ D after it.
        QVERIFY2(initial(names.at(i - 1)) <= initial(names.at(i)),
                 qPrintable(names.at(i - 1) + QStringLiteral(" before ") + names.at(i)));
    }
}

QTEST_GUILESS_MAIN(TestCodeLists)
#include "TestCodeLists.moc"
