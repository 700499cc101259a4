// The built-in invoice stylesheet rendered through the document renderer: the sample with every
// marker empty, the QR text, and small invoice variants made from the sample.
#include "InvoiceFixtures.h"

#include "engine/BuiltinResources.h"
#include "engine/DesignApplication.h"
#include "engine/DesignSession.h"
#include "render/Renderer.h"
#include "tests/common/FakeInteraction.h"
#include "tests/common/MarkupDocument.h"
#include "tests/common/ResultChecks.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace brisolt;
using namespace brisolt::test;

namespace {

// Renders the built-in invoice stylesheet against the built-in sample, and against edited copies
// of that sample, and then checks the HTML page that comes out with XPath queries. initTestCase
// loads both resources once and keeps the sample's page, and the sample* slots query that page.
// The stylesheetText and stylesheetDeclarations slots read the stylesheet bytes themselves.
// variants_data builds each edited invoice with the fixture helpers, and variants renders it,
// optionally after writing the customer fragment or a hidden QR div into a marker place, then
// compares each expression's value with its expected string. unchangedWithoutChargeTotal reuses
// the same rows to compare the page against pages made from two stylesheets edited by the helpers
// here.
const QString kNbsp = QStringLiteral("\u00a0");
// The [1] keeps only the first table with this id. A second table that shares the id, such as the
// returned-invoice list in the IADE rows, is never counted as line rows.
const QString kLineTable = QStringLiteral("(//table[@id='lineTable'])[1]");
// position() > 1 drops the header row. A row index appended later, as in cell(), therefore counts
// from the first body row: index 1 is the page's second tr.
const QString kBodyRows = kLineTable + QStringLiteral("//tr[position() > 1]");
const QString kTotalsRows = QStringLiteral("//table[@id='budgetContainerTable']//tr");

// Used to build expected strings, since the page pads cells and labels with U+00A0 rather than
// plain spaces. For example, nbsp(5) is the run that opens each notes span.
QString nbsp(int count = 1)
{
    return kNbsp.repeated(count);
}

// Both indexes are 1-based, following XPath. cell(1, 4) selects the fourth td of the first body
// row. string() of an empty node-set yields "", so a missing row or column compares as an empty
// string rather than failing the evaluation.
QString cell(int row, int column)
{
    return QStringLiteral("string(%1[%2]/td[%3])").arg(kBodyRows).arg(row).arg(column);
}

// Finds the totals row whose second cell, after whitespace normalisation, equals the label
// exactly, and returns its third cell. The label is pasted into a single-quoted XPath literal, so
// it must not contain an apostrophe. A label that matches no row gives "".
QString totalsValue(const QString& label)
{
    return QStringLiteral("string(%1[normalize-space(td[2]) = '%2']/td[3])")
        .arg(kTotalsRows, label);
}

// Same lookup as totalsValue, but over the document-data table: the label is in column 1 and the
// value in column 2.
QString documentDataValue(const QString& label)
{
    return QStringLiteral(
               "string(//table[@id='despatchTable']//tr[normalize-space(td[1]) = '%1']/td[2])")
        .arg(label);
}

// The heading text is in the first span after the h1 at the same level, not in the h1 itself. The
// EARSIVFATURA variants expect this span to change.
QString headingExpression()
{
    return QStringLiteral("string(//h1/following-sibling::span[1])");
}

// The renderer's page for an invoice text and a stylesheet.
RenderResult render(const QString& xml, const QByteArray& stylesheet)
{
    // The invoice is passed as UTF-8 bytes, and the stylesheet goes in unchanged under the name
    // efatura.xslt. Callers check result.ok before using result.html.
    return transformBytes(xml.toUtf8(), stylesheet, QStringLiteral("efatura.xslt"));
}

// A check is an XPath expression over the page and its expected value. An expression that starts
// with "list:" gives the string-values of all selected nodes joined with "|".
QString check(const MarkupDocument& page, const QString& expression)
{
    // Plain expressions go to evaluate and return one string. "list:" expressions return every
    // match, so "list:X/td[2]" over three rows gives "a|b|c", and an empty selection gives "".
    static const QString listPrefix = QStringLiteral("list:");
    if (expression.startsWith(listPrefix))
        return page.texts(expression.mid(listPrefix.size())).join(QLatin1Char('|'));
    return page.evaluate(expression);
}

QString invoiceValue(const QString& sample, const QString& localPath)
{
    // Parses the invoice again on every call, as XML rather than HTML. Wrapping the path in
    // string() means only the first matching node's value is returned, and "" is returned when
    // nothing matches.
    MarkupDocument doc(sample.toUtf8(), MarkupDocument::Syntax::Xml);
    return doc.evaluate(QStringLiteral("string(%1)").arg(localPath));
}

// The stylesheet as it was before the charge-total row: the row and its condition taken out.
// Empty when the stylesheet no longer has them in the expected form.
QByteArray withoutChargeTotalRow(const QByteArray& stylesheet)
{
    // Every search string below carries the stylesheet's exact tabs and CRLF line ends. Any change
    // in indentation or line ending makes a count differ from 1, and the function then returns
    // empty.
    QString text = QString::fromUtf8(stylesheet);
    const QString variable = QStringLiteral(
        "\t\t\t\t<!-- A non-zero charge total; without one the totals show as they always did. "
        "-->\r\n"
        "\t\t\t\t<xsl:variable name=\"chargeTotal\" select=\"(n1:Invoice/cac:LegalMonetaryTotal/"
        "cbc:ChargeTotalAmount[number(.) &gt; 0 or number(.) &lt; 0])[1]\"/>\r\n");
    const QString condition = QStringLiteral("not($chargeTotal) and ");
    const QString rowStart = QStringLiteral(
        "\t\t\t\t\t\t<!-- A document-level charge total of its own, beside the allowance total. "
        "-->\r\n");
    const QString rowEnd = QStringLiteral("\t\t\t\t\t\t</xsl:for-each>\r\n");
    // Each of the three pieces must occur exactly once. Otherwise the removals below could hit the
    // wrong place, so an empty array is returned and the caller's QVERIFY fails instead.
    if (text.count(variable) != 1 || text.count(condition) != 1 || text.count(rowStart) != 1)
        return QByteArray();
    text.remove(variable);
    text.remove(condition);
    // The positions are looked up only after both removals, because removing the variable shifts
    // every later offset.
    const qsizetype from = text.indexOf(rowStart);
    // The row ends at the first </xsl:for-each> line after the comment. The span between them must
    // hold exactly one "<tr", which shows it is the single charge-total row and not a larger
    // block.
    const qsizetype to = text.indexOf(rowEnd, from);
    if (to < 0 || text.mid(from, to - from).count(QStringLiteral("<tr")) != 1)
        return QByteArray();
    // Removes from the comment through the end of the closing line. That length is to +
    // rowEnd.size() - from, so the trailing CRLF goes too.
    text.remove(from, to + rowEnd.size() - from);
    return text.toUtf8();
}

// The stylesheet as it was before long amounts kept their currency: always a plain space.
QByteArray withPlainCurrencySpace(const QByteArray& stylesheet)
{
    // Changes only the xsl:when that chooses a no-break space for long amounts.
    QString text = QString::fromUtf8(stylesheet);
    const QString longAmount =
        QStringLiteral("<xsl:when test=\"string-length($amount) &gt;= 12 or "
                       "(string-length($amount) &gt;= 9 and not($lira))\">&#160;</xsl:when>");
    if (text.count(longAmount) != 1)
        return QByteArray();
    // The branch is kept but its test is false(), so it never fires and every amount falls through
    // to the later branches of the same choose.
    text.replace(longAmount, QStringLiteral("<xsl:when test=\"false()\"/>"));
    return text.toUtf8();
}

// The page with the no-break space of every long amount before its currency made a plain space
// again; a no-break space after a shorter amount stays and so shows as a difference.
QByteArray withLongAmountsSpaced(const QByteArray& html)
{
    // The pattern needs at least one dot group, so amounts below 1.000 such as 786,90 are never
    // touched. It also needs a no-break space before TL or a three-letter code, so amounts already
    // followed by a plain space are skipped.
    static const QRegularExpression longAmount(
        QStringLiteral("(-?\\d{1,3}(?:\\.\\d{3})+,\\d\\d)\u00a0(TL|[A-Z]{3})"));
    QString text = QString::fromUtf8(html);
    QString result;
    qsizetype at = 0;
    for (const QRegularExpressionMatch& match : longAmount.globalMatch(text)) {
        const QString amount = match.captured(1);
        const bool lira = match.captured(2) == u"TL";
        // "digits" counts every character of the amount except a leading minus, dots and comma
        // included. That mirrors string-length($amount) in the stylesheet: 1.000.000,00 counts 12
        // and 10.000,00 counts 9.
        const qsizetype digits = amount.startsWith(u'-') ? amount.size() - 1 : amount.size();
        result += text.mid(at, match.capturedStart() - at);
        result += amount;
        // The same test as the stylesheet's branch. For example, 10.000,00 before USD (9
        // characters, not TL) gets a plain space, while 999.999,99 before TL (10 characters) keeps
        // U+00A0, so a wrong threshold shows up as a byte difference.
        result += (digits >= 12 || (digits >= 9 && !lira)) ? QStringLiteral(" ") : kNbsp;
        result += match.captured(2);
        at = match.capturedEnd();
    }
    // Copies whatever follows the last match, so a page with no matches comes back unchanged.
    result += text.mid(at);
    return result.toUtf8();
}
} // namespace

// QTest runs the private slots in declaration order. A slot with the _data suffix supplies rows
// for the slot of the same name, which then runs once per row.
class TestInvoiceStylesheet : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void stylesheetText();
    void stylesheetDeclarations();
    void customerFragmentText();
    void sampleRendersWithoutErrors();
    void sampleHeader();
    void sampleDocumentData();
    void sampleLineTable();
    void sampleLineCells_data();
    void sampleLineCells();
    void sampleTotals();
    void sampleNotesAndReferences();
    void sampleMarkersStayEmpty();
    void sampleQrText();
    void variants_data();
    void variants();
    // Its rows are those of variants_data, but its test reads only the xml and insertAt columns.
    void unchangedWithoutChargeTotal_data();
    void unchangedWithoutChargeTotal();
    void defaultDesignRenders();

private:
    // Raw bytes of the built-in stylesheet. Tests that need a changed stylesheet edit a local copy
    // and never modify this one.
    QByteArray m_stylesheet;
    // Invoice sample text. Every variants_data row is derived from it, and sampleQrText reads
    // party identifiers from it.
    QString m_sample;
    // HTML produced once in initTestCase from the unmodified stylesheet and sample. The sample*
    // slots parse it again, each for its own checks.
    QByteArray m_samplePage;
};

void TestInvoiceStylesheet::initTestCase()
{
    // If initTestCase fails, QTest runs none of the test slots. An empty resource or a failed
    // render therefore stops the whole class here.
    m_stylesheet = builtinStylesheet(DocumentKind::Invoice);
    m_sample = builtinSample(DocumentKind::Invoice);
    QVERIFY(!m_stylesheet.isEmpty());
    // The root must open as a bare "<Invoice " element. Later edits search for exact text
    // fragments of this sample.
    QVERIFY(m_sample.startsWith(QStringLiteral("<Invoice ")));
    const RenderResult result = render(m_sample, m_stylesheet);
    QVERIFY2(result.ok, qPrintable(result.error));
    m_samplePage = result.html;
}

void TestInvoiceStylesheet::stylesheetText()
{
    const QByteArray& text = m_stylesheet;
    QVERIFY(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<xsl:stylesheet "));
    // Equal counts of LF and CRLF mean every LF has a CR before it. The next check, with equal
    // counts of CR and CRLF, means every CR has an LF after it. Together they allow only CRLF line
    // ends.
    QCOMPARE(text.count('\n'), text.count("\r\n"));
    QCOMPARE(text.count('\r'), text.count("\r\n"));
    QVERIFY(text.endsWith("</xsl:stylesheet>\r\n"));
    // A round trip through QString replaces invalid UTF-8 sequences with U+FFFD. Bytes that come
    // back different therefore mean the file is not valid UTF-8.
    QCOMPARE(QString::fromUtf8(text).toUtf8(), text); // valid UTF-8
    // Neither @-delimited token may remain anywhere in the stylesheet text.
    QVERIFY(!text.contains("@QRCODEJS@"));
    QVERIFY(!text.contains("@EMBLEM_BASE64@"));

    // The QR library: one CDATA line in the head's script element, with its licence notice.
    const QByteArray open = "<script type=\"text/javascript\"><![CDATA[";
    QCOMPARE(text.count(open), 1);
    // The library runs from just after the CDATA opening to the first "]]></script>". end > start
    // also fails when the closing text is missing, because indexOf then returns -1.
    const qsizetype start = text.indexOf(open) + open.size();
    const qsizetype end = text.indexOf("]]></script>", start);
    QVERIFY(end > start);
    const QByteArray library = text.mid(start, end - start);
    QVERIFY(!library.contains('\n'));
    QVERIFY(!library.contains('\r'));
    QVERIFY(library.startsWith("/*! QRCode.js"));
    QVERIFY(library.contains("Copyright (c) 2012 davidshimjs"));
    QVERIFY(library.contains("The MIT License"));
    QVERIFY(library.contains("QRCode"));
    QVERIFY(library.contains("makeCode"));
    QVERIFY(library.size() > 10000);

    // The page's head: the script, the style rules and the title, in this order.
    MarkupDocument page(m_samplePage);
    // Meta elements are excluded, so only the script, style and title elements count toward the
    // three.
    QCOMPARE(page.texts(QStringLiteral("/html/head/*[not(self::meta)]")).size(), 3);
    QCOMPARE(page.evaluate(QStringLiteral("name(/html/head/*[not(self::meta)][1])")),
             QStringLiteral("script"));
    QCOMPARE(page.evaluate(QStringLiteral("name(/html/head/*[not(self::meta)][2])")),
             QStringLiteral("style"));
    QCOMPARE(page.evaluate(QStringLiteral("name(/html/head/*[not(self::meta)][3])")),
             QStringLiteral("title"));
    // The page carries the library text unchanged (HTML parsers end a script only at "</script").
    const QByteArray script = "<script type=\"text/javascript\">" +
                              QByteArray(library).replace("]]]]><![CDATA[>", "]]>") + "</script>";
    QCOMPARE(m_samplePage.count(script), 1);
}

void TestInvoiceStylesheet::stylesheetDeclarations()
{
    // The namespace declarations of the root element, in order.
    const QString text = QString::fromUtf8(m_stylesheet);
    // Assumes the first '>' after "<xsl:stylesheet " closes the root tag, which holds only while
    // no attribute value in that tag contains '>'.
    const QString root = text.mid(text.indexOf(QStringLiteral("<xsl:stylesheet ")));
    const QString rootTag = root.left(root.indexOf(QLatin1Char('>')));
    QStringList prefixes;
    // Only prefixed declarations match, so a default xmlns without a prefix is not listed. The
    // comparison then checks both the set of prefixes and their order.
    const QRegularExpression declaration(QStringLiteral("xmlns:([A-Za-z0-9]+)=\"([^\"]*)\""));
    for (auto it = declaration.globalMatch(rootTag); it.hasNext();)
        prefixes << it.next().captured(1);
    QCOMPARE(
        prefixes.join(QLatin1Char(' ')),
        QStringLiteral(
            "xsl cac cbc ccts clm54217 clm5639 clm66411 clmIANAMIMEMediaType fn link n1 qdt udt "
            "xbrldi xbrli xdt xlink xs xsd lcl xsi"));

    MarkupDocument doc(m_stylesheet, MarkupDocument::Syntax::Xml);
    QVERIFY(doc.isValid());
    QCOMPARE(doc.evaluate(QStringLiteral("string(/xsl:stylesheet/@version)")),
             QStringLiteral("2.0"));
    // The list is compared as one exact string, so the order matters here too. In this list xsi
    // comes before lcl, the reverse of their order in the declarations.
    QCOMPARE(doc.evaluate(QStringLiteral("string(/xsl:stylesheet/@exclude-result-prefixes)")),
             QStringLiteral(
                 "cac cbc ccts clm54217 clm5639 clm66411 clmIANAMIMEMediaType fn link n1 qdt udt "
                 "xbrldi xbrli xdt xlink xs xsd xsi lcl"));
    // The namespace axis resolves each prefix to its bound URI. A wrong URI would make every path
    // using that prefix select nothing.
    const QList<QPair<QString, QString>> namespaces = {
        {QStringLiteral("n1"),
         QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:Invoice-2")},
        {QStringLiteral("cac"),
         QStringLiteral(
             "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2")},
        {QStringLiteral("cbc"),
         QStringLiteral("urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2")},
        {QStringLiteral("clmIANAMIMEMediaType"),
         QStringLiteral("urn:un:unecee:uncefact:codelist:specification:IANAMIMEMediaType:2003")},
    };
    for (const auto& ns : namespaces) {
        QCOMPARE(
            doc.evaluate(QStringLiteral("string(/xsl:stylesheet/namespace::%1)").arg(ns.first)),
            ns.second);
    }

    // Character map "a": each character from 128 to 159 maps to the empty string.
    const QString map =
        QStringLiteral("/xsl:stylesheet/xsl:character-map[@name='a']/xsl:output-character");
    // The 32 characters are the C1 control range, code points 128 to 159. Each is listed in
    // document order and mapped to an empty string, so the serializer drops any of them that reach
    // the output.
    QCOMPARE(doc.count(map), 32);
    const QStringList characters = doc.texts(map + QStringLiteral("/@character"));
    for (int i = 0; i < 32; ++i)
        QCOMPARE(characters.value(i), QString(QChar(128 + i)));
    QCOMPARE(doc.count(map + QStringLiteral("[@string = '']")), 32);
    // The stylesheet source must write the first of these characters as a numeric reference rather
    // than as a raw byte.
    QVERIFY(text.contains(QStringLiteral("character=\"&#128;\"")));

    const QString format = QStringLiteral("/xsl:stylesheet/xsl:decimal-format[@name='european']");
    QCOMPARE(doc.count(format), 1);
    QCOMPARE(doc.evaluate(format + QStringLiteral("/@decimal-separator")), QStringLiteral(","));
    QCOMPARE(doc.evaluate(format + QStringLiteral("/@grouping-separator")), QStringLiteral("."));
    // An empty NaN string makes format-number return "" for a value that is not a number. That is
    // why the pages contain no "NaN" and why the USD row without a rate shows " TL" with no
    // amount.
    QCOMPARE(doc.count(format + QStringLiteral("/@NaN[. = '']")), 1);
    // Every format-number call names that format.
    const qsizetype calls = text.count(QStringLiteral("format-number("));
    QVERIFY(calls > 10);
    // The count of "'european')" must equal the count of "format-number(". A call with no format
    // name, or an extra occurrence of the closing text elsewhere, breaks the equality.
    QCOMPARE(text.count(QStringLiteral("'european')")), calls);

    const QString output = QStringLiteral("/xsl:stylesheet/xsl:output");
    QCOMPARE(doc.count(output), 1);
    const QList<QPair<QString, QString>> attributes = {
        {QStringLiteral("method"), QStringLiteral("html")},
        {QStringLiteral("version"), QStringLiteral("4.0")},
        {QStringLiteral("indent"), QStringLiteral("no")},
        {QStringLiteral("encoding"), QStringLiteral("UTF-8")},
        {QStringLiteral("doctype-public"),
         QStringLiteral("-//W3C//DTD HTML 4.01 Transitional//EN")},
        {QStringLiteral("doctype-system"), QStringLiteral("http://www.w3.org/TR/html4/loose.dtd")},
        {QStringLiteral("use-character-maps"), QStringLiteral("a")},
    };
    for (const auto& attribute : attributes)
        QCOMPARE(doc.evaluate(output + QStringLiteral("/@") + attribute.first), attribute.second);
    // $XML is the whole input document. The body's for-each over it sets the context node that the
    // document variables are evaluated from.
    QCOMPARE(
        doc.evaluate(QStringLiteral("string(/xsl:stylesheet/xsl:variable[@name='XML']/@select)")),
        QStringLiteral("/"));

    // The templates that the customer fragment and the design application rely on.
    for (const QString& name : {QStringLiteral("Curr_Type"), QStringLiteral("Party_Title"),
                                QStringLiteral("Party_Adress"), QStringLiteral("Party_Other")})
        QCOMPARE(doc.count(QStringLiteral("/xsl:stylesheet/xsl:template[@name='%1']").arg(name)),
                 1);
    // Each match pattern must have exactly one template, compared as the literal attribute value.
    for (const QString& match :
         {QStringLiteral("/"), QStringLiteral("//n1:Invoice/cac:InvoiceLine"),
          QStringLiteral("//n1:Invoice"), QStringLiteral("//cbc:IssueDate")})
        QCOMPARE(
            doc.count(QStringLiteral("/xsl:stylesheet/xsl:template[@match=\"%1\"]").arg(match)), 1);
    // The document variables are declared first in the body's run over $XML.
    const QString run = QStringLiteral("//xsl:for-each[@select='$XML']");
    QCOMPARE(doc.count(run), 1);
    // qrCodeDataText must be the first child and qrCodeData the second, so that qrCodeData can
    // refer to the text variable declared just before it.
    QCOMPARE(doc.evaluate(QStringLiteral("string(%1/*[1]/@name)").arg(run)),
             QStringLiteral("qrCodeDataText"));
    QCOMPARE(doc.evaluate(QStringLiteral("string(%1/*[2]/@name)").arg(run)),
             QStringLiteral("qrCodeData"));
}

void TestInvoiceStylesheet::customerFragmentText()
{
    const QString fragment = brisolt::customerFragment(DocumentKind::Invoice);
    // Counting CRLF and adding one gives 85 lines, so there is no CRLF after the closing </table>.
    // The next check rules out any bare LF.
    QCOMPARE(fragment.count(QStringLiteral("\r\n")) + 1, 85);
    QCOMPARE(fragment.count(QLatin1Char('\n')), fragment.count(QStringLiteral("\r\n")));
    QVERIFY(fragment.startsWith(QStringLiteral("<!-- ")));
    QVERIFY(fragment.endsWith(QStringLiteral("</table>")));
    QVERIFY(fragment.contains(
        QStringLiteral("<table id=\"customerPartyTable\" align=\"left\" border=\"0\">")));
}

void TestInvoiceStylesheet::sampleRendersWithoutErrors()
{
    // Renders again rather than reusing m_samplePage, because this test needs result.error, which
    // initTestCase does not keep.
    const RenderResult result = render(m_sample, m_stylesheet);
    QVERIFY2(result.ok, qPrintable(result.error));
    // libxslt warns that it runs a version 2.0 stylesheet with its 1.0 features; the warning is
    // collected among the messages, never raised as an error.
    QVERIFY(result.error.isEmpty());
    // The prefix must match the public doctype identifier set by xsl:output.
    QVERIFY(
        result.html.startsWith("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\""));
    QVERIFY(!result.html.contains("NaN"));
    // No namespace declaration of the stylesheet reaches the page.
    QVERIFY(!result.html.mid(result.html.indexOf("<body")).contains("xmlns"));
}

void TestInvoiceStylesheet::sampleHeader()
{
    MarkupDocument page(m_samplePage);
    QVERIFY(page.isValid());
    QCOMPARE(page.evaluate(QStringLiteral("string(/html/head/title)")), QStringLiteral("e-Fatura"));
    QCOMPARE(page.evaluate(headingExpression()), QStringLiteral("E-FATURA"));

    // Takes every td of the first table in the first 40% header cell, in document order. Address
    // parts are joined with U+00A0, and the tax office line ends in a no-break space and a plain
    // space.
    const QStringList seller = page.texts(QStringLiteral("(//td[@width='40%'])[1]/table[1]//td"));
    const QStringList expectedSeller = {
        QStringLiteral("AAA Anonim Şirketi"),
        QStringLiteral("Büyükdere Caddesi Gül Sokak") + nbsp() + QStringLiteral(" No:12") + nbsp() +
            QStringLiteral("34100") + nbsp() + QStringLiteral("Beşiktaş/ İstanbul") + nbsp(),
        QStringLiteral("Web Sitesi: http://www.aaa.com.tr/"),
        QStringLiteral("E-Posta: info@aaa.com.tr"),
        QStringLiteral("Vergi Dairesi: Büyük Mükellefler") + nbsp() + QStringLiteral(" "),
        QStringLiteral("VKN: 1288331521"),
    };
    QCOMPARE(seller, expectedSeller);
    // Telephone and fax numbers are never shown.
    QVERIFY(!QString::fromUtf8(m_samplePage).contains(QStringLiteral("9251000")));

    QCOMPARE(page.evaluate(QStringLiteral("string(//td[@id='ettnTable'])")),
             QStringLiteral("ETTN:") + nbsp() +
                 QStringLiteral("F47AC10B-58CC-4372-A567-0E02B2C3D479"));

    // The emblem: a 105 x 105 baseline JPEG, shown 91px wide.
    const QString src = page.evaluate(QStringLiteral("string(//img[@alt='E-Fatura Logo']/@src)"));
    QCOMPARE(page.evaluate(QStringLiteral("string(//img[@alt='E-Fatura Logo']/@style)")),
             QStringLiteral("width:91px;"));
    // The emblem is embedded as a base64 data URI, so decoding the part after the prefix gives the
    // image file bytes.
    const QString prefix = QStringLiteral("data:image/jpeg;base64,");
    QVERIFY(src.startsWith(prefix));
    const QByteArray jpeg = QByteArray::fromBase64(src.mid(prefix.size()).toLatin1());
    QVERIFY(jpeg.startsWith("\xFF\xD8"));
    // FF D8 is the JPEG start-of-image marker and FF C0 is the baseline frame header, while FF C2
    // would mark a progressive frame.
    const qsizetype sof0 = jpeg.indexOf("\xFF\xC0");
    QVERIFY2(sof0 > 0, "the emblem is not a baseline JPEG");
    QVERIFY(jpeg.indexOf("\xFF\xC2") < 0); // no progressive frame
    // Reads a big-endian 16-bit value. In the frame header, offset 5 from the marker is the height
    // and offset 7 is the width, after the 2 marker bytes, 2 length bytes and 1 precision byte.
    const auto u16 = [&jpeg](qsizetype at) {
        return (uchar(jpeg.at(at)) << 8) | uchar(jpeg.at(at + 1));
    };
    QCOMPARE(u16(sof0 + 5), 105); // height
    QCOMPARE(u16(sof0 + 7), 105); // width
}

void TestInvoiceStylesheet::sampleDocumentData()
{
    MarkupDocument page(m_samplePage);
    // Seven value cells in table order. The dates appear as day-month-year with hyphens.
    const QStringList rows = page.texts(QStringLiteral("//table[@id='despatchTable']//tr/td[2]"));
    const QStringList expected = {
        QStringLiteral("TR1.2"),      QStringLiteral("TICARIFATURA"),
        QStringLiteral("SATIS"),      QStringLiteral("GIB2009000000011"),
        QStringLiteral("05-01-2009"), QStringLiteral("180921"),
        QStringLiteral("02-01-2009"),
    };
    QCOMPARE(rows, expected);
    // The label "İrsaliye No:" is the only one followed by a no-break space, so the expected
    // string adds nbsp() at that spot.
    QCOMPARE(
        page.texts(QStringLiteral("//table[@id='despatchTable']//tr/td[1]")).join(QLatin1Char('|')),
        QStringLiteral(
            "Özelleştirme No:|Senaryo:|Fatura Tipi:|Fatura No:|Fatura Tarihi:|İrsaliye No:") +
            nbsp() + QStringLiteral("|İrsaliye Tarihi:"));
}

void TestInvoiceStylesheet::sampleLineTable()
{
    MarkupDocument page(m_samplePage);
    QCOMPARE(page.count(QStringLiteral("//table[@id='lineTable']")), 1);
    // The header is the first tr of the table, and its td cells make up the 11 column titles.
    QCOMPARE(page.count(kLineTable + QStringLiteral("//tr[1]/td")), 11);
    QCOMPARE(
        page.texts(kLineTable + QStringLiteral("//tr[1]/td")).join(QLatin1Char('|')),
        QStringLiteral("Sıra No|Mal Hizmet|Miktar|Birim Fiyat|İskonto/ Arttırım Oranı|"
                       "İskonto/ Arttırım Tutarı|İskonto/ Arttırım Nedeni|KDV Oranı|KDV Tutarı|"
                       "Diğer Vergiler|Mal Hizmet Tutarı"));
    // The sample has 8 invoice lines, and the table is padded to 20 body rows. The "19 lines" and
    // "no lines" variants show that padding fills up to 20 and never removes rows.
    QCOMPARE(page.count(kBodyRows), 20);
    QCOMPARE(page.count(kBodyRows + QStringLiteral("[count(td) != 11]")), 0);
    // Rows 9 to 20 are empty: every cell holds one no-break space.
    const QStringList cells = page.texts(kBodyRows + QStringLiteral("[position() > 8]/td"));
    // 12 padding rows times 11 columns gives 132 cells, and each must hold exactly one U+00A0.
    QCOMPARE(cells.size(), 12 * 11);
    for (const QString& text : cells)
        QCOMPARE(text, nbsp());
    // Row numbers in column 1 come with a leading no-break space, and only the first 8 rows have
    // them.
    QCOMPARE(page.texts(kBodyRows + QStringLiteral("/td[1]")).mid(0, 8).join(QLatin1Char('|')),
             (QStringList() << nbsp() + QStringLiteral("1") << nbsp() + QStringLiteral("2")
                            << nbsp() + QStringLiteral("3") << nbsp() + QStringLiteral("4")
                            << nbsp() + QStringLiteral("5") << nbsp() + QStringLiteral("6")
                            << nbsp() + QStringLiteral("7") << nbsp() + QStringLiteral("8"))
                 .join(QLatin1Char('|')));
}

void TestInvoiceStylesheet::sampleLineCells_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("expected");
    const struct {
        int column;
        QString line1;
        QString line5;
    } cells[] = {
        {1, QStringLiteral("1"), QStringLiteral("5")},
        {2, QStringLiteral("Masa Üstü Bilgisayar"), QStringLiteral("CD-R 2*56")},
        {3, QStringLiteral("12 "), QStringLiteral("200 Kutu")},
        {4, QStringLiteral("825,5 TL"), QStringLiteral("7 TL")},
        {5, QStringLiteral(" %5,00"), QStringLiteral(" %0,00")},
        {6, QStringLiteral("495,30 TL"), QStringLiteral("0,00 TL")},
        {7, QString(), QString()},
        {8, QStringLiteral("  %18,00"), QStringLiteral("  %18,00")},
        {9, QStringLiteral(" 1.693,93 TL"), QStringLiteral(" 252,00 TL")},
        {10, QString(), QString()},
        {11, QStringLiteral("9.410,70 TL"), QStringLiteral("1.400,00 TL")},
    };
    for (const auto& c : cells) {
        // Row names carry the line and column, so a failing cell is named in the output. Columns 7
        // and 10 expect only the no-break space, because those cells are empty for both lines.
        QTest::addRow("line 1 column %d", c.column) << 1 << c.column << nbsp() + c.line1;
        QTest::addRow("line 5 column %d", c.column) << 5 << c.column << nbsp() + c.line5;
    }
}

void TestInvoiceStylesheet::sampleLineCells()
{
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(QString, expected);
    MarkupDocument page(m_samplePage);
    QCOMPARE(page.evaluate(cell(line, column)), expected);
}

void TestInvoiceStylesheet::sampleTotals()
{
    MarkupDocument page(m_samplePage);
    // Five rows in order. The VAT label carries its rate in parentheses.
    QCOMPARE(page.texts(kTotalsRows + QStringLiteral("/td[2]")).join(QLatin1Char('|')),
             QStringLiteral(
                 "Mal Hizmet Toplam Tutarı|Toplam İskonto|Hesaplanan Katma Değer Vergisi(%18)|"
                 "Vergiler Dahil Toplam Tutar|Ödenecek Tutar"));
    // Consistent arithmetic: 26.003,40 − 786,90 = 25.216,50 as the VAT base, 18% of that is
    // 4.538,97, and the sum is 29.755,47. Only the VAT value has a leading space.
    QCOMPARE(page.texts(kTotalsRows + QStringLiteral("/td[3]")).join(QLatin1Char('|')),
             QStringLiteral("26.003,40 TL|786,90 TL| 4.538,97 TL|29.755,47 TL|29.755,47 TL"));
    QCOMPARE(page.count(kTotalsRows + QStringLiteral("[count(td) != 3]")), 0);
}

void TestInvoiceStylesheet::sampleNotesAndReferences()
{
    MarkupDocument page(m_samplePage);
    // A single line table also shows that no returned-invoice table, which reuses the same id, was
    // added.
    QCOMPARE(page.count(QStringLiteral("//table[@id='lineTable']")), 1); // no returned invoices
    QCOMPARE(page.count(QStringLiteral("//tr[@id='okcbfHeadTr']")), 0);  // no receipts
    QVERIFY(
        !QString::fromUtf8(m_samplePage).contains(QStringLiteral("İadeye Konu Olan Faturalar")));
    QVERIFY(!QString::fromUtf8(m_samplePage).contains(QStringLiteral("ÖKC Bilgileri")));
    // Each note span holds only its label. The value text sits outside the span, which is why the
    // whole-cell string in the next check is longer.
    QCOMPARE(page.texts(QStringLiteral("//td[@id='notesTableTd']/span")).join(QLatin1Char('|')),
             nbsp(5) + QStringLiteral(" Hesap Açıklaması: |") + nbsp(5) +
                 QStringLiteral(" Ödeme Koşulu: "));
    QCOMPARE(page.evaluate(QStringLiteral("string(//td[@id='notesTableTd'])")),
             nbsp(5) + QStringLiteral(" Hesap Açıklaması: RRR Bankası Beşiktaş Şubesi TL Hesabı") +
                 nbsp(5) +
                 QStringLiteral(" Ödeme Koşulu: Fatura düzenlenme tarihinden itibaren 20 gün "
                                "içerisinde ödenecektir."));
    // The bank-details marker stands last in the notes cell, after a rule.
    QCOMPARE(page.evaluate(QStringLiteral("name(//pnlbanka/preceding-sibling::*[1])")),
             QStringLiteral("hr"));
    // The string value of the last notes table is compared exactly, with no normalisation.
    QCOMPARE(page.evaluate(QStringLiteral("string(//table[@id='notesTable2'])")),
             QStringLiteral("Bu Fatura Velkora Yazılım Tarafından Tasarlanmıştır"));
}

void TestInvoiceStylesheet::sampleMarkersStayEmpty()
{
    // The nine marker places, each once in the stylesheet as an empty pair, come through into
    // the page empty: no logo, signature, QR code or customer block.
    const QString text = QString::fromUtf8(m_stylesheet);
    const QStringList markers = {
        QStringLiteral("pnlLogo_sol"),     QStringLiteral("pnlAliciInfo_sol"),
        QStringLiteral("pnlLogo_orta"),    QStringLiteral("pnlImza"),
        QStringLiteral("pnlKareKod_orta"), QStringLiteral("pnlKareKod_sag"),
        QStringLiteral("pnlLogo_sag"),     QStringLiteral("pnlAliciInfo_sag"),
        QStringLiteral("pnlBanka"),
    };
    MarkupDocument page(m_samplePage);
    for (const QString& marker : markers) {
        const QString pair = QStringLiteral("<%1></%1>").arg(marker);
        // The marker must occur once as an opening tag and once as an empty pair. A second copy,
        // or content between the tags, would let the design application write into the wrong
        // place.
        QCOMPARE(text.count(QLatin1Char('<') + marker + QLatin1Char('>')), 1);
        QCOMPARE(text.count(pair), 1);
        // The page is queried by the lower-case element name, and each place must appear once with
        // no child nodes of any kind, text included.
        const QString element = QStringLiteral("//") + marker.toLower();
        QCOMPARE(page.count(element), 1);
        QCOMPARE(page.count(element + QStringLiteral("/node()")), 0);
    }
    QVERIFY(!QString::fromUtf8(m_samplePage).contains(QStringLiteral("SAYIN")));
    // With the markers empty, the page has no customer greeting, no QR divs, no script in the body
    // and no image but the emblem.
    QCOMPARE(page.count(QStringLiteral("//div[@id='qrcode' or @id='qrvalue']")), 0);
    QCOMPARE(page.count(QStringLiteral("//body//script")), 0);
    QCOMPARE(page.count(QStringLiteral("//img")), 1); // the emblem only
    // Order of the places within the header cells.
    QCOMPARE(page.evaluate(QStringLiteral("name((//td[@width='40%'])[1]/*[1])")),
             QStringLiteral("pnllogo_sol"));
    QCOMPARE(page.evaluate(QStringLiteral("name(//pnlaliciinfo_sol/preceding-sibling::*[1])")),
             QStringLiteral("hr"));
    QCOMPARE(page.evaluate(QStringLiteral("name(//pnlaliciinfo_sol/following-sibling::*[1])")),
             QStringLiteral("table"));
    QCOMPARE(page.evaluate(QStringLiteral("name(//td[@width='20%']/*[last()])")),
             QStringLiteral("pnlkarekod_orta"));
    QCOMPARE(page.evaluate(QStringLiteral("name(//pnlkarekod_orta/preceding-sibling::*[1])")),
             QStringLiteral("pnlimza"));
    QCOMPARE(page.evaluate(QStringLiteral("name(//pnlimza/preceding-sibling::*[1])")),
             QStringLiteral("pnllogo_orta"));
    QCOMPARE(page.evaluate(QStringLiteral("name((//td[@width='40%'])[2]/*[1])")),
             QStringLiteral("pnlkarekod_sag"));
    QCOMPARE(page.evaluate(QStringLiteral("name((//td[@width='40%'])[2]/*[2])")),
             QStringLiteral("pnllogo_sag"));
    QCOMPARE(page.evaluate(QStringLiteral("name((//td[@width='40%'])[2]/*[3])")),
             QStringLiteral("pnlaliciinfo_sag"));
    QCOMPARE(page.evaluate(QStringLiteral("string((//td[@width='40%'])[2]/*[4]/@id)")),
             QStringLiteral("despatchTable"));
}

void TestInvoiceStylesheet::sampleQrText()
{
    // The QR block of the design application shows $qrCodeData in a hidden div; write that part of
    // it into the QR place and read the text back.
    const QByteArray stylesheet =
        withMarkerContent(m_stylesheet, QStringLiteral("pnlKareKod_sag"),
                          QStringLiteral("<div id=\"qrvalue\" style=\"display: "
                                         "none\"><xsl:value-of select=\"$qrCodeData\"/></div>"));
    const RenderResult result = render(m_sample, stylesheet);
    QVERIFY2(result.ok, qPrintable(result.error));
    MarkupDocument page(result.html);
    const QString qr = page.evaluate(QStringLiteral("string(//div[@id='qrvalue'])"));

    // local-name() makes the lookup independent of the invoice's namespaces. Both identifiers are
    // taken from the sample rather than written out here.
    const QString seller = invoiceValue(
        m_sample, QStringLiteral("//*[local-name()='AccountingSupplierParty']//"
                                 "*[local-name()='PartyIdentification']/*[local-name()='ID']"));
    const QString buyer = invoiceValue(
        m_sample, QStringLiteral("//*[local-name()='AccountingCustomerParty']//"
                                 "*[local-name()='PartyIdentification']/*[local-name()='ID']"));
    QCOMPARE(seller.size(), 10);
    QCOMPARE(buyer.size(), 10);
    // The members come in this fixed order. Amounts use a dot and two decimals, unlike the page's
    // comma format. The VAT base and VAT amount names carry the rate, as in kdvmatrah(18).
    const QList<QPair<QString, QString>> members = {
        {QStringLiteral("vkntckn"), seller},
        {QStringLiteral("avkntckn"), buyer},
        {QStringLiteral("senaryo"), QStringLiteral("TICARIFATURA")},
        {QStringLiteral("tip"), QStringLiteral("SATIS")},
        {QStringLiteral("tarih"), QStringLiteral("2009-01-05")},
        {QStringLiteral("no"), QStringLiteral("GIB2009000000011")},
        {QStringLiteral("ettn"), QStringLiteral("F47AC10B-58CC-4372-A567-0E02B2C3D479")},
        {QStringLiteral("parabirimi"), QStringLiteral("TRY")},
        {QStringLiteral("malhizmettoplam"), QStringLiteral("26003.40")},
        {QStringLiteral("kdvmatrah(18)"), QStringLiteral("25216.50")},
        {QStringLiteral("hesaplanankdv(18)"), QStringLiteral("4538.97")},
        {QStringLiteral("vergidahil"), QStringLiteral("29755.47")},
        {QStringLiteral("odenecek"), QStringLiteral("29755.47")},
    };
    QStringList parts;
    for (const auto& member : members)
        parts << QStringLiteral("\"%1\":\"%2\"").arg(member.first, member.second);
    // Members are separated by comma and space, and the whole text sits in braces on a single
    // line.
    QCOMPARE(qr, QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}'));
    QVERIFY(!qr.contains(QLatin1Char('\n')));
    QVERIFY(!qr.contains(QLatin1Char('\t')));
}

void TestInvoiceStylesheet::variants_data()
{
    QTest::addColumn<QString>("xml");
    // An empty value leaves the stylesheet's marker places empty.
    QTest::addColumn<QString>("insertAt"); // a marker place for the customer block, or empty
    // True writes the hidden qrvalue div into pnlKareKod_sag so that the QR text can be checked.
    QTest::addColumn<bool>("showQrText");
    // Each expression is paired by index with the entry of the same index in expected. check()
    // handles the "list:" form.
    QTest::addColumn<QStringList>("expressions");
    QTest::addColumn<QStringList>("expected");

    const QString sample = builtinSample(DocumentKind::Invoice);
    // Replaces only the sample's ProfileID element text.
    const auto profile = [&sample](const QString& value) {
        return applyEdits(sample,
                          {{QStringLiteral("<cbc:ProfileID>TICARIFATURA</cbc:ProfileID>"),
                            QStringLiteral("<cbc:ProfileID>%1</cbc:ProfileID>").arg(value)}});
    };
    const QString heading = headingExpression();
    const QString scenario = documentDataValue(QStringLiteral("Senaryo:"));

    // The title stays the same while the heading span changes for this profile.
    QTest::newRow("profile EARSIVFATURA")
        << profile(QStringLiteral("EARSIVFATURA")) << QString() << false
        << QStringList{heading, scenario, QStringLiteral("string(/html/head/title)")}
        << QStringList{QStringLiteral("E-ARŞİV FATURA"), QStringLiteral("EARSIVFATURA"),
                       QStringLiteral("e-Fatura")};
    // Surrounding spaces still select the archive heading, but the scenario cell shows the value
    // as written, spaces included.
    QTest::newRow("profile EARSIVFATURA with spaces")
        << profile(QStringLiteral("  EARSIVFATURA ")) << QString() << false
        << QStringList{heading, scenario}
        << QStringList{QStringLiteral("E-ARŞİV FATURA"), QStringLiteral("  EARSIVFATURA ")};
    // The profile comparison is case-sensitive, so lower case falls back to the plain heading.
    QTest::newRow("profile earsivfatura in lower case")
        << profile(QStringLiteral("earsivfatura")) << QString() << false << QStringList{heading}
        << QStringList{QStringLiteral("E-FATURA")};
    // Removes the whole element line, tab and CRLF included. The scenario cell is then empty.
    QTest::newRow("no profile")
        << applyEdits(sample, {{QStringLiteral("\t<cbc:ProfileID>TICARIFATURA</cbc:ProfileID>\r\n"),
                                QString()}})
        << QString() << false << QStringList{heading, scenario}
        << QStringList{QStringLiteral("E-FATURA"), QString()};

    const QString bodyRowCount = QStringLiteral("count(%1)").arg(kBodyRows);
    // translate deletes every U+00A0 from a row's text. A row that becomes empty held nothing but
    // padding.
    const QString emptyRowCount =
        QStringLiteral("count(%1[translate(., '%2', '') = ''])").arg(kBodyRows, kNbsp);
    const QString lastRowId = QStringLiteral("string(%1[last()]/td[1])").arg(kBodyRows);
    // With more than 20 lines there is no padding, and the last row's number is 25.
    QTest::newRow("25 lines") << withLineCount(sample, 25) << QString() << false
                              << QStringList{bodyRowCount, emptyRowCount, lastRowId}
                              << QStringList{QStringLiteral("25"), QStringLiteral("0"),
                                             nbsp() + QStringLiteral("25")};
    QTest::newRow("20 lines") << withLineCount(sample, 20) << QString() << false
                              << QStringList{bodyRowCount, emptyRowCount}
                              << QStringList{QStringLiteral("20"), QStringLiteral("0")};
    QTest::newRow("19 lines") << withLineCount(sample, 19) << QString() << false
                              << QStringList{bodyRowCount, emptyRowCount}
                              << QStringList{QStringLiteral("20"), QStringLiteral("1")};
    // With no lines, all 20 rows are padding, and the payable total is still 29.755,47. The totals
    // come from the invoice's monetary totals, not from the lines.
    QTest::newRow("no lines") << withLineCount(sample, 0) << QString() << false
                              << QStringList{bodyRowCount, emptyRowCount,
                                             totalsValue(QStringLiteral("Ödenecek Tutar"))}
                              << QStringList{QStringLiteral("20"), QStringLiteral("20"),
                                             QStringLiteral("29.755,47 TL")};

    const QString headCells = QStringLiteral("count(%1//tr[1]/td)").arg(kLineTable);
    const QString rowsNot19 = QStringLiteral("count(%1[count(td) != 19])").arg(kBodyRows);
    const QString exportLine = applyEdits(
        profile(QStringLiteral("IHRACAT")),
        {{QStringLiteral(
              "<cbc:LineExtensionAmount currencyID=\"TRY\">9410.7</cbc:LineExtensionAmount>\r\n"),
          QStringLiteral(
              "<cbc:LineExtensionAmount currencyID=\"TRY\">9410.7</cbc:LineExtensionAmount>\r\n"
              "<cac:Delivery><cac:DeliveryAddress><cbc:StreetName>Hafen 1</cbc:StreetName> "
              "<cbc:CityName>Hamburg</cbc:CityName></cac:DeliveryAddress>"
              "<cac:DeliveryTerms><cbc:ID schemeID=\"INCOTERMS\">FOB</cbc:ID></cac:DeliveryTerms>"
              "<cac:Shipment><cbc:ID/><cbc:DeclaredCustomsValueAmount currencyID=\"EUR\">1000"
              "</cbc:DeclaredCustomsValueAmount><cac:GoodsItem><cbc:RequiredCustomsID>847130000000"
              "</cbc:RequiredCustomsID></cac:GoodsItem><cac:ShipmentStage><cbc:TransportModeCode>03"
              "</cbc:TransportModeCode></"
              "cac:ShipmentStage><cac:TransportHandlingUnit><cac:ActualPackage>"
              "<cbc:ID>K-1</cbc:ID><cbc:Quantity>4</cbc:Quantity><cbc:PackagingTypeCode>PX"
              "</cbc:PackagingTypeCode></cac:ActualPackage></cac:TransportHandlingUnit></"
              "cac:Shipment>"
              "</cac:Delivery>\r\n")}});
    // Export columns 12 to 18 have two leading no-break spaces and column 19 has one. Coded
    // delivery terms, packaging and transport mode appear as the text given in the expected list.
    QTest::newRow("IHRACAT has 19 columns")
        << exportLine << QString() << false
        << QStringList{headCells,
                       bodyRowCount,
                       rowsNot19,
                       cell(1, 12),
                       cell(1, 13),
                       cell(1, 14),
                       cell(1, 15),
                       cell(1, 16),
                       cell(1, 17),
                       cell(1, 18),
                       cell(1, 19),
                       cell(2, 13),
                       QStringLiteral("string(%1//tr[1]/td[19])").arg(kLineTable)}
        << QStringList{QStringLiteral("19"),
                       QStringLiteral("20"),
                       QStringLiteral("0"),
                       nbsp(2) + QStringLiteral("FOB"),
                       nbsp(2) + QStringLiteral("Palet"),
                       nbsp(2) + QStringLiteral("K-1"),
                       nbsp(2) + QStringLiteral("4"),
                       nbsp(2) + QStringLiteral("Hafen 1 Hamburg"),
                       nbsp(2) + QStringLiteral("Karayolu"),
                       nbsp(2) + QStringLiteral("847130000000"),
                       nbsp() + QStringLiteral("1.000,00 EUR"),
                       nbsp(),
                       QStringLiteral("Byn. Edilen Kıymet Değeri")};
    // This profile also switches the table to 19 columns, even though no line has a Delivery
    // block.
    QTest::newRow("OZELFATURA has 19 columns")
        << profile(QStringLiteral("OZELFATURA")) << QString() << false
        << QStringList{headCells, rowsNot19}
        << QStringList{QStringLiteral("19"), QStringLiteral("0")};
    // The profile check is case-sensitive here too, so the table keeps 11 columns.
    QTest::newRow("ihracat in lower case has 11 columns")
        << profile(QStringLiteral("ihracat")) << QString() << false
        << QStringList{headCells, QStringLiteral("count(%1[count(td) != 11])").arg(kBodyRows)}
        << QStringList{QStringLiteral("11"), QStringLiteral("0")};

    const auto unit = [&sample](const QString& code) {
        return applyEdits(sample, {{QStringLiteral("unitCode=\"NIU\">12<"),
                                    QStringLiteral("unitCode=\"%1\">12<").arg(code)}});
    };
    QTest::newRow("unit C62") << unit(QStringLiteral("C62")) << QString() << false
                              << QStringList{cell(1, 3)}
                              << QStringList{nbsp() + QStringLiteral("12 Adet")};
    // The unit name follows two spaces here, compared with one space for C62. NIU shows no name
    // but keeps the trailing space, and removing the unit attribute drops the space too.
    QTest::newRow("unit DAY") << unit(QStringLiteral("DAY")) << QString() << false
                              << QStringList{cell(1, 3)}
                              << QStringList{nbsp() + QStringLiteral("12  Gün")};
    QTest::newRow("unit NIU") << sample << QString() << false << QStringList{cell(1, 3)}
                              << QStringList{nbsp() + QStringLiteral("12 ")};
    QTest::newRow("no unit") << applyEdits(sample, {{QStringLiteral(" unitCode=\"NIU\">12<"),
                                                     QStringLiteral(">12<")}})
                             << QString() << false << QStringList{cell(1, 3)}
                             << QStringList{nbsp() + QStringLiteral("12")};
    // Quantity 0.5 comes out with an empty integer part, as ",5", followed by the unit name.
    QTest::newRow("quantity 0.5") << applyEdits(sample, {{QStringLiteral("unitCode=\"NIU\">12<"),
                                                          QStringLiteral("unitCode=\"KGM\">0.5<")}})
                                  << QString() << false << QStringList{cell(1, 3)}
                                  << QStringList{nbsp() + QStringLiteral(",5 kg")};

    // The argument replaces the whole currency attribute. An empty string removes the attribute
    // entirely.
    const auto price = [&sample](const QString& attribute) {
        return applyEdits(sample, {{QStringLiteral("<cbc:PriceAmount currencyID=\"TRY\">825.5<"),
                                    QStringLiteral("<cbc:PriceAmount%1>825.5<").arg(attribute)}});
    };
    QTest::newRow("price in TRY") << sample << QString() << false << QStringList{cell(1, 4)}
                                  << QStringList{nbsp() + QStringLiteral("825,5 TL")};
    QTest::newRow("price in EUR") << price(QStringLiteral(" currencyID=\"EUR\"")) << QString()
                                  << false << QStringList{cell(1, 4)}
                                  << QStringList{nbsp() + QStringLiteral("825,5 EUR")};
    // TRL is shown as TL, the same as TRY. Without a currency, no suffix is added.
    QTest::newRow("price in TRL") << price(QStringLiteral(" currencyID=\"TRL\"")) << QString()
                                  << false << QStringList{cell(1, 4)}
                                  << QStringList{nbsp() + QStringLiteral("825,5 TL")};
    QTest::newRow("price without currency")
        << price(QString()) << QString() << false << QStringList{cell(1, 4)}
        << QStringList{nbsp() + QStringLiteral("825,5")};
    QTest::newRow("price 1215 and factor 0.03")
        << sample << QString() << false << QStringList{cell(2, 4), cell(2, 5)}
        << QStringList{nbsp() + QStringLiteral("1.215 TL"), nbsp() + QStringLiteral(" %3,00")};
    QTest::newRow("allowance reason and charge")
        << applyEdits(
               sample,
               {{QStringLiteral("<cbc:MultiplierFactorNumeric>0.05</cbc:MultiplierFactorNumeric>"),
                 QStringLiteral("<cbc:AllowanceChargeReason>Toptan</cbc:AllowanceChargeReason>"
                                "<cbc:MultiplierFactorNumeric>0.05</cbc:MultiplierFactorNumeric>")},
                {QStringLiteral("<cbc:ChargeIndicator>false</cbc:ChargeIndicator>\r\n\t\t\t"
                                "<cbc:MultiplierFactorNumeric>0.03</cbc:MultiplierFactorNumeric>"),
                 QStringLiteral(
                     "<cbc:ChargeIndicator>true</cbc:ChargeIndicator>"
                     "<cbc:AllowanceChargeReason>Nakliye</cbc:AllowanceChargeReason>"
                     "<cbc:MultiplierFactorNumeric>0.03</cbc:MultiplierFactorNumeric>")}})
        << QString() << false << QStringList{cell(1, 7), cell(2, 7)}
        << QStringList{nbsp() + QStringLiteral("İskonto - Toptan"),
                       nbsp() + QStringLiteral("Arttırım - Nakliye")};

    // Both search texts depend on the exact CRLF and tab indentation of the sample's
    // document-level VAT subtotal.
    const QString docVatCategory =
        QStringLiteral("<cac:TaxCategory>\r\n\t\t\t\t<cac:TaxScheme>\r\n"
                       "\t\t\t\t\t<cbc:Name>Katma Değer Vergisi</cbc:Name>");
    const QString docVatCode = QStringLiteral("<cbc:Name>Katma Değer Vergisi</cbc:Name>\r\n"
                                              "\t\t\t\t\t<cbc:TaxTypeCode>0015</cbc:TaxTypeCode>");
    // Turns U+00A0 into plain spaces and collapses whitespace, so one expected sentence can stand
    // for the whole notes cell.
    const QString notesText =
        QStringLiteral("normalize-space(translate(//td[@id='notesTableTd'], '%1', ' '))")
            .arg(kNbsp);
    // For this type, the VAT label loses "(%18)", the VAT value becomes " DAHİLDİR", and the
    // exemption code and reason open the notes.
    QTest::newRow("OZELMATRAH")
        << applyEdits(
               sample,
               {{QStringLiteral("<cbc:InvoiceTypeCode>SATIS<"),
                 QStringLiteral("<cbc:InvoiceTypeCode>OZELMATRAH<")},
                {docVatCategory,
                 QStringLiteral("<cac:TaxCategory><cbc:TaxExemptionReasonCode>801"
                                "</cbc:TaxExemptionReasonCode><cbc:TaxExemptionReason>"
                                "Özel matrah</cbc:TaxExemptionReason><cac:TaxScheme>"
                                "<cbc:Name>Katma Değer Vergisi</cbc:Name>")},
                {QStringLiteral(
                     "<cbc:TaxTypeCode>0015</cbc:TaxTypeCode>\r\n\t\t\t\t</cac:TaxScheme>\r\n"
                     "\t\t\t</cac:TaxCategory>\r\n\t\t</cac:TaxSubtotal>\r\n\t</cac:TaxTotal>"),
                 QStringLiteral(
                     "<cbc:TaxTypeCode>0061</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory>"
                     "</cac:TaxSubtotal></cac:TaxTotal>")}})
        << QString() << false
        << QStringList{QStringLiteral("list:%1/td[2]").arg(kTotalsRows),
                       totalsValue(QStringLiteral("Hesaplanan Katma Değer Vergisi")), notesText}
        << QStringList{
               QStringLiteral(
                   "Mal Hizmet Toplam Tutarı|Toplam İskonto|Hesaplanan Katma Değer Vergisi|"
                   "Vergiler Dahil Toplam Tutar|Ödenecek Tutar"),
               QStringLiteral(" DAHİLDİR"),
               QStringLiteral(
                   "Vergi İstisna Muafiyet Sebebi: 801-Özel matrah Hesap Açıklaması: RRR Bankası "
                   "Beşiktaş Şubesi TL Hesabı Ödeme Koşulu: Fatura düzenlenme tarihinden itibaren "
                   "20 gün içerisinde ödenecektir.")};
    // Adds an exemption to the VAT subtotal and a separate ÖTV tax total. Each tax type gets its
    // own exemption label in the notes, VAT first.
    QTest::newRow("exemption reasons by tax type")
        << applyEdits(
               sample,
               {{docVatCategory,
                 QStringLiteral("<cac:TaxCategory><cbc:TaxExemptionReasonCode>301"
                                "</cbc:TaxExemptionReasonCode><cbc:TaxExemptionReason>"
                                "İhracat</cbc:TaxExemptionReason><cac:TaxScheme>"
                                "<cbc:Name>Katma Değer Vergisi</cbc:Name>")},
                {QStringLiteral("\t<cac:LegalMonetaryTotal>"),
                 QStringLiteral(
                     "<cac:TaxTotal><cac:TaxSubtotal><cbc:TaxableAmount currencyID=\"TRY\">10"
                     "</cbc:TaxableAmount><cbc:TaxAmount currencyID=\"TRY\">0</cbc:TaxAmount>"
                     "<cac:TaxCategory><cbc:TaxExemptionReasonCode>101</cbc:TaxExemptionReasonCode>"
                     "<cbc:TaxExemptionReason>ÖTV yok</cbc:TaxExemptionReason><cac:TaxScheme>"
                     "<cbc:Name>ÖTV</cbc:Name><cbc:TaxTypeCode>0071</cbc:TaxTypeCode>"
                     "</cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal></cac:TaxTotal>\r\n"
                     "\t<cac:LegalMonetaryTotal>")}})
        << QString() << false << QStringList{QStringLiteral("list://td[@id='notesTableTd']/span")}
        << QStringList{(QStringList()
                        << nbsp(5) + QStringLiteral(" Vergi İstisna Muafiyet Sebebi: ")
                        << nbsp(5) + QStringLiteral(" ÖTV İstisna Muafiyet Sebebi: ")
                        << nbsp(5) + QStringLiteral(" Hesap Açıklaması: ")
                        << nbsp(5) + QStringLiteral(" Ödeme Koşulu: "))
                           .join(QLatin1Char('|'))};

    // A foreign-currency invoice: the "(TL)" rows follow "Ödenecek Tutar", multiplied by the rate.
    QString usd = applyEdits(sample, {{QStringLiteral("<cbc:DocumentCurrencyCode>TRY<"),
                                       QStringLiteral("<cbc:DocumentCurrencyCode>USD<")}});
    // Replaces every TRY currency attribute, so every amount is shown in USD.
    usd.replace(QStringLiteral("currencyID=\"TRY\""), QStringLiteral("currencyID=\"USD\""));
    // Inserts an exchange rate of 30 just before the document TaxTotal.
    const QString usdWithRate = applyEdits(
        usd, {{QStringLiteral("\t<cac:TaxTotal>\r\n\t\t<cbc:TaxAmount currencyID=\"USD\">4538.97"),
               QStringLiteral(
                   "\t<cac:PricingExchangeRate><cbc:SourceCurrencyCode>USD</cbc:SourceCurrencyCode>"
                   "<cbc:TargetCurrencyCode>TRY</cbc:TargetCurrencyCode><cbc:CalculationRate>30"
                   "</cbc:CalculationRate></cac:PricingExchangeRate>\r\n"
                   "\t<cac:TaxTotal>\r\n\t\t<cbc:TaxAmount currencyID=\"USD\">4538.97")}});
    const QString totalsLabels = QStringLiteral("list:%1/td[2]").arg(kTotalsRows);
    const QString totalsValues = QStringLiteral("list:%1/td[3]").arg(kTotalsRows);
    const QString usdLabels = QStringLiteral(
        "Mal Hizmet Toplam Tutarı|Toplam İskonto|Hesaplanan Katma Değer Vergisi(%18)|"
        "Vergiler Dahil Toplam Tutar|Ödenecek Tutar|"
        "Hesaplanan Katma Değer Vergisi(%18) (TL)|Mal Hizmet Toplam Tutarı(TL)|"
        "Vergiler Dahil Toplam Tutar(TL)|Ödenecek Tutar(TL)");
    // The (TL) rows multiply by the rate: 4.538,97 × 30 = 136.169,10, 26.003,40 × 30 = 780.102,00
    // and 29.755,47 × 30 = 892.664,10.
    QTest::newRow("USD with a calculation rate")
        << usdWithRate << QString() << false << QStringList{totalsLabels, totalsValues, cell(1, 4)}
        << QStringList{
               usdLabels,
               // From 10.000,00 on, a foreign currency stands after a no-break space.
               QStringLiteral("26.003,40\u00a0USD|786,90 USD| 4.538,97 USD|29.755,47\u00a0USD|"
                              "29.755,47\u00a0USD|136.169,10 TL|780.102,00 TL|892.664,10 TL|"
                              "892.664,10 TL"),
               nbsp() + QStringLiteral("825,5 USD")};
    // Without a rate, the (TL) amounts are not numbers, so they format as empty strings and leave
    // only " TL".
    QTest::newRow("USD without a calculation rate")
        << usd << QString() << false << QStringList{totalsLabels, totalsValues}
        << QStringList{usdLabels,
                       QStringLiteral("26.003,40\u00a0USD|786,90 USD| 4.538,97 USD|"
                                      "29.755,47\u00a0USD|29.755,47\u00a0USD| TL| TL| TL| TL")};

    // Withholding given as a document tax subtotal of code 9015, on the lines, and both ways.
    const QString subtotal9015 = QStringLiteral(
        "<cac:TaxSubtotal><cbc:TaxableAmount currencyID=\"TRY\">1000</cbc:TaxableAmount>"
        "<cbc:TaxAmount "
        "currencyID=\"TRY\">500</cbc:TaxAmount><cbc:Percent>50</cbc:Percent><cac:TaxCategory>"
        "<cac:TaxScheme><cbc:Name>KDV "
        "Tevkifatı</cbc:Name><cbc:TaxTypeCode>9015</cbc:TaxTypeCode></cac:TaxScheme>"
        "</cac:TaxCategory></cac:TaxSubtotal>");
    const QList<Edit> by9015 = {
        {QStringLiteral("</cac:TaxSubtotal>\r\n\t</cac:TaxTotal>"),
         QStringLiteral("</cac:TaxSubtotal>\r\n") + subtotal9015 +
             QStringLiteral("</cac:TaxTotal>")},
        {QStringLiteral("<cbc:TaxAmount "
                        "currencyID=\"TRY\">1693.93</cbc:TaxAmount>\r\n\t\t\t<cac:TaxSubtotal>"),
         QStringLiteral("<cbc:TaxAmount currencyID=\"TRY\">1693.93</cbc:TaxAmount>") +
             subtotal9015 + QStringLiteral("<cac:TaxSubtotal>")},
    };
    const QList<Edit> byLine = {
        {QStringLiteral(
             "</cac:TaxTotal>\r\n\t\t<cac:Item>\r\n\t\t\t<cbc:Name>Masa Üstü Bilgisayar"),
         QStringLiteral(
             "</cac:TaxTotal><cac:WithholdingTaxTotal><cbc:TaxAmount currencyID=\"TRY\">846.97"
             "</cbc:TaxAmount><cac:TaxSubtotal><cbc:TaxableAmount currencyID=\"TRY\">1693.93"
             "</cbc:TaxableAmount><cbc:TaxAmount currencyID=\"TRY\">846.97</cbc:TaxAmount>"
             "<cbc:Percent>50</cbc:Percent><cac:TaxCategory><cac:TaxScheme><cbc:Name>KDV Tevkifat"
             "</cbc:Name><cbc:TaxTypeCode>602</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory>"
             "</cac:TaxSubtotal></cac:WithholdingTaxTotal>\r\n\t\t<cac:Item>\r\n\t\t\t"
             "<cbc:Name>Masa Üstü Bilgisayar")},
        {QStringLiteral("\t<cac:LegalMonetaryTotal>"),
         QStringLiteral(
             "\t<cac:WithholdingTaxTotal><cbc:TaxAmount currencyID=\"TRY\">846.97</cbc:TaxAmount>"
             "<cac:TaxSubtotal><cbc:TaxableAmount currencyID=\"TRY\">1693.93</cbc:TaxableAmount>"
             "<cbc:TaxAmount currencyID=\"TRY\">846.97</cbc:TaxAmount><cbc:Percent>50</cbc:Percent>"
             "<cac:TaxCategory><cac:TaxScheme><cbc:Name>KDV Tevkifat</cbc:Name>"
             "<cbc:TaxTypeCode>602</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory></"
             "cac:TaxSubtotal>"
             "</cac:WithholdingTaxTotal>\r\n\t<cac:LegalMonetaryTotal>")},
    };
    // A list, because the "both ways" row yields one matching row per source.
    const QString processed =
        QStringLiteral("list:%1[normalize-space(td[2]) = 'Tevkifata Tabi İşlem Tutarı']/td[3]")
            .arg(kTotalsRows);
    const QString processedVat =
        QStringLiteral(
            "list:%1[normalize-space(td[2]) = 'Tevkifata Tabi İşlem Üzerinden Hes. KDV']/td[3]")
            .arg(kTotalsRows);
    // The code-9015 rows print the currency code right after the amount, with no space. The
    // line-based rows print TL.
    QTest::newRow("withholding by code 9015")
        << applyEdits(sample, by9015) << QString() << false << QStringList{processed, processedVat}
        << QStringList{QStringLiteral("9.410,70TRY"), QStringLiteral("1.000,00TRY")};
    QTest::newRow("withholding by line")
        << applyEdits(sample, byLine) << QString() << false
        << QStringList{processed, processedVat,
                       totalsValue(QStringLiteral("Hesaplanan KDV Tevkifat(%50)")), cell(1, 10),
                       QStringLiteral("list://td[@id='notesTableTd']/span")}
        << QStringList{QStringLiteral("9.410,70TL"), QStringLiteral("1.693,93TL"),
                       QStringLiteral(" 846,97 TL"),
                       nbsp() + QStringLiteral("KDV TEVKİFAT  (%50,00)=846,97 TL\n"),
                       (QStringList() << nbsp(5) + QStringLiteral(" Tevkifat Sebebi: ")
                                      << nbsp(5) + QStringLiteral(" Hesap Açıklaması: ")
                                      << nbsp(5) + QStringLiteral(" Ödeme Koşulu: "))
                           .join(QLatin1Char('|'))};
    // Both sources give rows, the code-9015 row first.
    QTest::newRow("withholding both ways")
        << applyEdits(applyEdits(sample, by9015), byLine) << QString() << false
        << QStringList{processed, processedVat}
        << QStringList{QStringLiteral("9.410,70TRY|9.410,70TL"),
                       QStringLiteral("1.000,00TRY|1.693,93TL")};
    // A 4171 subtotal adds a delivery-fee row, a fee tax row, a VAT base row and rows including
    // and excluding withholding, in the order listed.
    QTest::newRow("delivery fee by code 4171")
        << applyEdits(
               sample,
               {{QStringLiteral("</cac:TaxSubtotal>\r\n\t</cac:TaxTotal>"),
                 QStringLiteral(
                     "</cac:TaxSubtotal><cac:TaxSubtotal><cbc:TaxableAmount currencyID=\"TRY\">"
                     "100</cbc:TaxableAmount><cbc:TaxAmount currencyID=\"TRY\">2"
                     "</cbc:TaxAmount><cbc:Percent>2</cbc:Percent><cac:TaxCategory>"
                     "<cac:TaxScheme><cbc:Name>Teslim</cbc:Name><cbc:TaxTypeCode>4171"
                     "</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal>"
                     "</cac:TaxTotal>")}})
        << QString() << false << QStringList{totalsLabels, totalsValues}
        << QStringList{QStringLiteral(
                           "Mal Hizmet Toplam Tutarı|Teslim Bedeli|Toplam İskonto|"
                           "Hesaplanan Katma Değer Vergisi(%18)|Hesaplanan Teslim(%2)|KDV Matrahı|"
                           "Tevkifat Dahil Toplam Tutar|Tevkifat Hariç Toplam Tutar|"
                           "Vergiler Dahil Toplam Tutar|Ödenecek Tutar"),
                       QStringLiteral(
                           "26.003,40 TL|26.003,40 TL|786,90 TL| 4.538,97 TL| 2,00 TL|25.216,50 TL|"
                           "29.755,47 TL|29.755,47 TL|29.755,47 TL|29.755,47 TL")};

    // Two VAT rates: all kdvmatrah members first, then all hesaplanankdv members.
    const QString twoRates = applyEdits(
        sample,
        {{QStringLiteral("\t<cac:TaxTotal>\r\n\t\t<cbc:TaxAmount "
                         "currencyID=\"TRY\">4538.97</cbc:TaxAmount>\r\n"),
          QStringLiteral(
              "\t<cac:TaxTotal>\r\n\t\t<cbc:TaxAmount "
              "currencyID=\"TRY\">4538.97</cbc:TaxAmount>\r\n"
              "<cac:TaxSubtotal><cbc:TaxableAmount currencyID=\"TRY\">1000</cbc:TaxableAmount>"
              "<cbc:TaxAmount currencyID=\"TRY\">80</cbc:TaxAmount><cbc:Percent>8</cbc:Percent>"
              "<cac:TaxCategory><cac:TaxScheme><cbc:Name>KDV</cbc:Name><cbc:TaxTypeCode>0015"
              "</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory></cac:TaxSubtotal>\r\n")}});
    const QString qrText = QStringLiteral("string(//div[@id='qrvalue'])");
    // The 8% values appear as written in the invoice, 1000 and 80, without being padded to two
    // decimals.
    QTest::newRow("two VAT rates in the QR text")
        << twoRates << QString() << true << QStringList{qrText}
        << QStringList{QStringLiteral(
               "{\"vkntckn\":\"1288331521\", \"avkntckn\":\"1234567801\", "
               "\"senaryo\":\"TICARIFATURA\", "
               "\"tip\":\"SATIS\", \"tarih\":\"2009-01-05\", \"no\":\"GIB2009000000011\", "
               "\"ettn\":\"F47AC10B-58CC-4372-A567-0E02B2C3D479\", \"parabirimi\":\"TRY\", "
               "\"malhizmettoplam\":\"26003.40\", \"kdvmatrah(8)\":\"1000\", "
               "\"kdvmatrah(18)\":\"25216.50\", \"hesaplanankdv(8)\":\"80\", "
               "\"hesaplanankdv(18)\":\"4538.97\", \"vergidahil\":\"29755.47\", "
               "\"odenecek\":\"29755.47\"}")};
    // A document-level charge total has a row of its own; "Toplam İskonto" keeps the allowance.
    const QString charged = withChargeTotal(sample);
    // The payable amount is 220,00 higher than the total including taxes: 29.755,47 + 220,00 =
    // 29.975,47.
    QTest::newRow("charge total")
        << charged << QString() << false << QStringList{totalsLabels, totalsValues}
        << QStringList{QStringLiteral("Mal Hizmet Toplam Tutarı|Toplam İskonto|Toplam Arttırım|"
                                      "Hesaplanan Katma Değer Vergisi(%18)|"
                                      "Vergiler Dahil Toplam Tutar|Ödenecek Tutar"),
                       QStringLiteral("26.003,40 TL|786,90 TL|220,00 TL| 4.538,97 TL|"
                                      "29.755,47 TL|29.975,47 TL")};
    // Without a currency attribute, the charge amount carries no suffix.
    QTest::newRow("charge total without a currency")
        << applyEdits(charged, {{QStringLiteral("<cbc:ChargeTotalAmount currencyID=\"TRY\">"),
                                 QStringLiteral("<cbc:ChargeTotalAmount>")}})
        << QString() << false << QStringList{totalsValue(QStringLiteral("Toplam Arttırım"))}
        << QStringList{QStringLiteral("220,00")};
    // A zero or unreadable charge total leaves row 3 as it was: the charge reasons in its label.
    for (const char* value : {"0.00", "yok"}) {
        // 0.00 is neither above nor below zero, and "yok" is not a number, so the stylesheet's
        // chargeTotal condition selects nothing in either case.
        QTest::newRow(qPrintable(QStringLiteral("charge total %1").arg(QLatin1String(value))))
            << applyEdits(
                   charged,
                   {{QStringLiteral(">220.00</cbc:ChargeTotalAmount>"),
                     QStringLiteral(">%1</cbc:ChargeTotalAmount>").arg(QLatin1String(value))}})
            << QString() << false << QStringList{totalsLabels, totalsValues}
            << QStringList{QStringLiteral("Mal Hizmet Toplam Tutarı|Toplam Arttırım - Nakliye|"
                                          "Hesaplanan Katma Değer Vergisi(%18)|"
                                          "Vergiler Dahil Toplam Tutar|Ödenecek Tutar"),
                           QStringLiteral("26.003,40 TL|786,90 TL| 4.538,97 TL|29.755,47 TL|"
                                          "29.975,47 TL")};
    }

    // From 1.000.000,00 TL and 10.000,00 in another currency on, a no-break space keeps the
    // currency beside the amount; shorter amounts keep the space.
    const auto amounts = [&sample](const QString& currency, const QString& payable) {
        // Changes only the payable amount, then every currency attribute. The other totals keep
        // the sample's figures, now in the new currency.
        QString xml = applyEdits(
            sample, {{QStringLiteral("<cbc:PayableAmount currencyID=\"TRY\">29755.47<"),
                      QStringLiteral("<cbc:PayableAmount currencyID=\"TRY\">%1<").arg(payable)}});
        return xml.replace(QStringLiteral("currencyID=\"TRY\""),
                           QStringLiteral("currencyID=\"%1\"").arg(currency));
    };
    const QString payable = totalsValue(QStringLiteral("Ödenecek Tutar"));
    const QString allowance = totalsValue(QStringLiteral("Toplam İskonto"));
    // 1.000.000,00 has 12 characters, so it takes U+00A0. The allowance 786,90 keeps its plain
    // space.
    QTest::newRow("a million TL") << amounts(QStringLiteral("TRY"), QStringLiteral("1000000"))
                                  << QString() << false << QStringList{payable, allowance}
                                  << QStringList{QStringLiteral("1.000.000,00") + nbsp() +
                                                     QStringLiteral("TL"),
                                                 QStringLiteral("786,90 TL")};
    // TRL also prints TL. 999.999,99 has 10 characters, which is below the TL threshold of 12.
    QTest::newRow("just under a million TL")
        << amounts(QStringLiteral("TRL"), QStringLiteral("999999.99")) << QString() << false
        << QStringList{payable} << QStringList{QStringLiteral("999.999,99 TL")};
    // For a currency other than TL, 9 characters is enough: 10.000,00 and 26.003,40 both take the
    // no-break space.
    QTest::newRow("ten thousand USD")
        << amounts(QStringLiteral("USD"), QStringLiteral("10000")) << QString() << false
        << QStringList{payable, allowance, totalsValue(QStringLiteral("Mal Hizmet Toplam Tutarı"))}
        << QStringList{QStringLiteral("10.000,00") + nbsp() + QStringLiteral("USD"),
                       QStringLiteral("786,90 USD"),
                       QStringLiteral("26.003,40") + nbsp() + QStringLiteral("USD")};
    QTest::newRow("just under ten thousand EUR")
        << amounts(QStringLiteral("EUR"), QStringLiteral("9999.99")) << QString() << false
        << QStringList{payable} << QStringList{QStringLiteral("9.999,99 EUR")};
    // With a rate of 40: 29.755,47 × 40 = 1.190.218,80, which is 12 characters and takes U+00A0.
    // 4.538,97 × 40 = 181.558,80, which has 10 characters and does not.
    QTest::newRow("a million TL in the (TL) rows")
        << applyEdits(usdWithRate, {{QStringLiteral("<cbc:CalculationRate>30<"),
                                     QStringLiteral("<cbc:CalculationRate>40<")}})
        << QString() << false
        << QStringList{totalsValue(QStringLiteral("Ödenecek Tutar(TL)")),
                       totalsValue(QStringLiteral("Hesaplanan Katma Değer Vergisi(%18) (TL)"))}
        << QStringList{QStringLiteral("1.190.218,80") + nbsp() + QStringLiteral("TL"),
                       QStringLiteral("181.558,80 TL")};
    QTest::newRow("six VAT rates")
        << withSixVatRates(sample) << QString() << false
        << QStringList{QStringLiteral("count(%1[starts-with(td[2], 'Hesaplanan')])")
                           .arg(kTotalsRows),
                       totalsValue(QStringLiteral("Hesaplanan Katma Değer Vergisi(%18)"))}
        << QStringList{QStringLiteral("6"),
                       QStringLiteral(" 1.022.204,22") + nbsp() + QStringLiteral("TL")};
    // Tax type 0016 in place of 0015 drops the VAT members from the QR text. Whitespace runs in
    // the type code collapse to single spaces, but the code is not trimmed.
    QTest::newRow("no VAT in the QR text, spaces and tabs in values")
        << applyEdits(
               sample,
               {{QStringLiteral(
                     "<cbc:TaxTypeCode>0015</cbc:TaxTypeCode>\r\n\t\t\t\t</cac:TaxScheme>\r\n"
                     "\t\t\t</cac:TaxCategory>\r\n\t\t</cac:TaxSubtotal>\r\n\t</cac:TaxTotal>"),
                 QStringLiteral(
                     "<cbc:TaxTypeCode>0016</cbc:TaxTypeCode></cac:TaxScheme></cac:TaxCategory>"
                     "</cac:TaxSubtotal></cac:TaxTotal>")},
                {QStringLiteral("<cbc:InvoiceTypeCode>SATIS<"),
                 QStringLiteral("<cbc:InvoiceTypeCode>\tSA \r\n  TIS\t<")}})
        << QString() << true << QStringList{qrText}
        << QStringList{QStringLiteral(
               "{\"vkntckn\":\"1288331521\", \"avkntckn\":\"1234567801\", "
               "\"senaryo\":\"TICARIFATURA\", "
               "\"tip\":\" SA TIS \", \"tarih\":\"2009-01-05\", \"no\":\"GIB2009000000011\", "
               "\"ettn\":\"F47AC10B-58CC-4372-A567-0E02B2C3D479\", \"parabirimi\":\"TRY\", "
               "\"malhizmettoplam\":\"26003.40\", \"vergidahil\":\"29755.47\", "
               "\"odenecek\":\"29755.47\"}")};

    // Inserts a billing reference whose document type code is the argument.
    const auto returned = [&sample](const QString& code) {
        return applyEdits(
            sample,
            {{QStringLiteral("\t<cac:DespatchDocumentReference>"),
              QStringLiteral("\t<cac:BillingReference><cac:InvoiceDocumentReference>"
                             "<cbc:ID>GIB2008000000007</cbc:ID><cbc:IssueDate>2008-12-20"
                             "</cbc:IssueDate><cbc:DocumentTypeCode>%1</cbc:DocumentTypeCode>"
                             "</cac:InvoiceDocumentReference></cac:BillingReference>\r\n"
                             "\t<cac:DespatchDocumentReference>")
                  .arg(code)}});
    };
    const QString lineTables = QStringLiteral("count(//table[@id='lineTable'])");
    const QString returnedRow =
        QStringLiteral("list:((//table[@id='lineTable'])[2]//tr)[last()]/td");
    const QString returnedRowText =
        nbsp(5) + QStringLiteral("GIB2008000000007|") + nbsp(5) + QStringLiteral("20-12-2008");
    // A matching type adds a second table that reuses the lineTable id. Its last row gives the
    // referenced invoice's number and day-month-year date.
    QTest::newRow("returned invoice IADE")
        << returned(QStringLiteral("IADE")) << QString() << false
        << QStringList{lineTables, returnedRow,
                       QStringLiteral("list:((//table[@id='lineTable'])[2]//tr)[position() < 3]")}
        << QStringList{QStringLiteral("2"), returnedRowText,
                       nbsp(5) + QStringLiteral("İadeye Konu Olan Faturalar|") + nbsp(5) +
                           QStringLiteral("Fatura No") + nbsp(5) + QStringLiteral("Tarih")};
    QTest::newRow("returned invoice İADE") << returned(QStringLiteral("İADE")) << QString() << false
                                           << QStringList{lineTables, returnedRow}
                                           << QStringList{QStringLiteral("2"), returnedRowText};
    // The type check is case-sensitive, so lower case adds no table.
    QTest::newRow("returned invoice iade")
        << returned(QStringLiteral("iade")) << QString() << false << QStringList{lineTables}
        << QStringList{QStringLiteral("1")};

    // Type OKCBF fills the receipt row: the time is cut to hours and minutes, and the description
    // code appears as a receipt type name.
    QTest::newRow("cash-register receipt")
        << applyEdits(
               sample,
               {{QStringLiteral("\t<cac:DespatchDocumentReference>"),
                 QStringLiteral(
                     "\t<cac:BillingReference><cac:AdditionalDocumentReference><cbc:ID>F-0042</"
                     "cbc:ID>"
                     "<cbc:IssueDate>2009-01-04</cbc:IssueDate><cbc:DocumentTypeCode>OKCBF"
                     "</cbc:DocumentTypeCode><cbc:DocumentDescription>AVANS</"
                     "cbc:DocumentDescription>"
                     "<cac:Attachment><cac:ExternalReference><cbc:URI>Z-17</cbc:URI>"
                     "</cac:ExternalReference></cac:Attachment><cac:ValidityPeriod><cbc:StartTime>"
                     "09:15:30</cbc:StartTime></"
                     "cac:ValidityPeriod><cac:IssuerParty><cbc:EndpointID>"
                     "AB123</cbc:EndpointID></cac:IssuerParty></cac:AdditionalDocumentReference>"
                     "</cac:BillingReference>\r\n\t<cac:DespatchDocumentReference>")}})
        << QString() << false
        << QStringList{QStringLiteral("list://tr[@id='okcbfHeadTr']/following-sibling::tr[1]/td"),
                       QStringLiteral("list://tr[@id='okcbfHeadTr']/*")}
        << QStringList{
               QStringLiteral("F-0042|2009-01-04|09:15|Ön Tahsilat(Avans) Bilgi Fişi|Z-17|AB123"),
               QStringLiteral("Fiş Numarası|Fiş Tarihi|Fiş Saati|Fiş Tipi|Z Rapor No|ÖKC Seri No")};

    // The customer block inserted at either place shows the accounting customer, or a tax-free
    // buyer with passport and nationality but no tax office or identification rows.
    const QString customerRows =
        QStringLiteral("list://table[@id='customerPartyTable']//table//td");
    // With the fragment in the left place, the accounting customer is shown: greeting, name,
    // address, web, mail, tax office and identification number.
    QTest::newRow("sample with the customer block on the left")
        << sample << QStringLiteral("pnlAliciInfo_sol") << false << QStringList{customerRows}
        << QStringList{(QStringList()
                        << QStringLiteral("SAYIN") << QStringLiteral("BBB Limited  Şirketi")
                        << QStringLiteral("Papatya Mahallesi Kıbrıs Şehitleri Caddesi Gül Sokak") +
                               nbsp() + QStringLiteral(" No:21/B") + nbsp() +
                               QStringLiteral("06420") + nbsp() +
                               QStringLiteral("Kızılay/ Ankara") + nbsp()
                        << QStringLiteral("Web Sitesi: http://www.bbb.com.tr/")
                        << QStringLiteral("E-Posta: muhasebe@bbb.com.tr")
                        << QStringLiteral("Vergi Dairesi: Çankaya Vergi Dairesi")
                        << QStringLiteral("VKN: 1234567801"))
                           .join(QLatin1Char('|'))};
    // A TAXFREE party type on the buyer replaces the accounting customer in the block. It shows
    // name, passport and country, with no tax office row, even though a tax scheme name is given.
    const QString taxFree = applyEdits(
        sample,
        {{QStringLiteral("\t</cac:AccountingCustomerParty>\r\n"),
          QStringLiteral(
              "\t</cac:AccountingCustomerParty>\r\n\t<cac:BuyerCustomerParty><cac:Party>"
              "<cbc:WebsiteURI>http://www.mueller.de/</cbc:WebsiteURI><cac:PartyIdentification>"
              "<cbc:ID schemeID=\"PARTYTYPE\">TAXFREE</cbc:ID></cac:PartyIdentification>"
              "<cac:PostalAddress><cbc:StreetName>Lindenstraße</"
              "cbc:StreetName><cbc:BuildingNumber>5"
              "</cbc:BuildingNumber><cbc:CityName>Berlin</cbc:CityName><cbc:PostalZone>10115"
              "</cbc:PostalZone><cac:Country><cbc:Name>Almanya</cbc:Name></cac:Country>"
              "</cac:PostalAddress><cac:PartyTaxScheme><cac:TaxScheme><cbc:Name>Finanzamt</"
              "cbc:Name>"
              "</cac:TaxScheme></"
              "cac:PartyTaxScheme><cac:Contact><cbc:ElectronicMail>hans@mueller.de"
              "</cbc:ElectronicMail></cac:Contact><cac:Person><cbc:FirstName>Hans</cbc:FirstName>"
              "<cbc:FamilyName>Müller</cbc:FamilyName><cbc:NationalityID>DE</cbc:NationalityID>"
              "<cac:IdentityDocumentReference><cbc:ID>C01X00T47</cbc:ID>"
              "</cac:IdentityDocumentReference></cac:Person></cac:Party></"
              "cac:BuyerCustomerParty>\r\n"
              "\t<cac:TaxRepresentativeParty><cac:PartyTaxScheme><cbc:ExemptionReasonCode>1"
              "</cbc:ExemptionReasonCode><cac:TaxScheme><cbc:Name>-</cbc:Name></cac:TaxScheme>"
              "</cac:PartyTaxScheme></cac:TaxRepresentativeParty>\r\n")}});
    QTest::newRow("tax-free buyer with the customer block on the right")
        << taxFree << QStringLiteral("pnlAliciInfo_sag") << false
        << QStringList{customerRows,
                       QStringLiteral("string(//td[@id='notesTableTd']/span[last()])")}
        << QStringList{(QStringList()
                        << QStringLiteral("SAYIN")
                        << QStringLiteral("Hans") + nbsp() + QStringLiteral("Müller") + nbsp() +
                               QStringLiteral("Pasaport No: C01X00T47Ülkesi: Almanya")
                        << QStringLiteral("Lindenstraße") + nbsp() + QStringLiteral(" No:5") +
                               nbsp() + QStringLiteral("10115") + nbsp() +
                               QStringLiteral("Berlin") + nbsp() + QStringLiteral("Almanya")
                        << QStringLiteral("Web Sitesi: http://www.mueller.de/")
                        << QStringLiteral("E-Posta: hans@mueller.de"))
                           .join(QLatin1Char('|')),
                       nbsp(5) + QStringLiteral(" VAT OFF - NO CASH REFUND ")};

    // A different root element still renders. The line table keeps its 11 header cells but has no
    // body rows, the VAT row is absent, and every value and QR member is empty.
    QTest::newRow("root that is not an invoice")
        << QStringLiteral("<DespatchAdvice "
                          "xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:DespatchAdvice-2\">"
                          "<ID "
                          "xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:"
                          "CommonBasicComponents-2\">X</ID>"
                          "</DespatchAdvice>\r\n")
        << QString() << true
        << QStringList{bodyRowCount,
                       headCells,
                       totalsLabels,
                       totalsValues,
                       QStringLiteral("list://table[@id='despatchTable']//tr/td"),
                       heading,
                       qrText}
        << QStringList{
               QStringLiteral("0"),
               QStringLiteral("11"),
               QStringLiteral("Mal Hizmet Toplam Tutarı|Toplam İskonto|Vergiler Dahil Toplam "
                              "Tutar|Ödenecek Tutar"),
               QStringLiteral("|||"),
               QStringLiteral(
                   "Özelleştirme No:||Senaryo:||Fatura Tipi:||Fatura No:||Fatura Tarihi:|"),
               QStringLiteral("E-FATURA"),
               QStringLiteral(
                   "{\"vkntckn\":\"\", \"avkntckn\":\"\", \"senaryo\":\"\", \"tip\":\"\", "
                   "\"tarih\":\"\", "
                   "\"no\":\"\", \"ettn\":\"\", \"parabirimi\":\"\", \"malhizmettoplam\":\"\", "
                   "\"vergidahil\":\"\", \"odenecek\":\"\"}")};
}

void TestInvoiceStylesheet::variants()
{
    QFETCH(QString, xml);
    QFETCH(QString, insertAt);
    QFETCH(bool, showQrText);
    QFETCH(QStringList, expressions);
    QFETCH(QStringList, expected);
    // Fixture helpers return text starting with kFixtureError when an edit's search text is not
    // found. Printing the text shows which edit failed.
    QVERIFY2(!xml.startsWith(kFixtureError), qPrintable(xml));
    QCOMPARE(expressions.size(), expected.size());

    QByteArray stylesheet = m_stylesheet;
    // The customer fragment goes into the stylesheet before the QR div. Each call edits the copy
    // returned by the one before it.
    if (!insertAt.isEmpty())
        stylesheet =
            withMarkerContent(stylesheet, insertAt, customerFragment(DocumentKind::Invoice));
    if (showQrText) {
        stylesheet = withMarkerContent(
            stylesheet, QStringLiteral("pnlKareKod_sag"),
            QStringLiteral("<div id=\"qrvalue\" style=\"display: none\"><xsl:value-of "
                           "select=\"$qrCodeData\"/></div>"));
    }
    const RenderResult result = render(xml, stylesheet);
    QVERIFY2(result.ok, qPrintable(result.error));
    // Searches the raw bytes, so "NaN" anywhere in the page fails, not just in a checked cell.
    QVERIFY(!result.html.contains("NaN"));
    MarkupDocument page(result.html);
    QVERIFY(page.isValid());
    for (qsizetype i = 0; i < expressions.size(); ++i) {
        const QString actual = check(page, expressions.at(i));
        // The message shows the expression along with both values, because one row can carry many
        // checks.
        QVERIFY2(actual == expected.at(i),
                 qPrintable(QStringLiteral("%1\n   actual: \"%2\"\n expected: \"%3\"")
                                .arg(expressions.at(i), actual, expected.at(i))));
    }
}

void TestInvoiceStylesheet::unchangedWithoutChargeTotal_data()
{
    // Runs every variant row again, under the same names.
    variants_data();
}

// The page of every document without a charge total is byte for byte the page of the stylesheet
// without the charge-total row, and differs from the page of the stylesheet without the no-break
// spaces only where a long amount meets its currency.
void TestInvoiceStylesheet::unchangedWithoutChargeTotal()
{
    QFETCH(QString, xml);
    QFETCH(QString, insertAt);
    // showQrText is not fetched here, so the QR div is never inserted in this test.
    QVERIFY2(!xml.startsWith(kFixtureError), qPrintable(xml));
    QByteArray stylesheet = m_stylesheet;
    if (!insertAt.isEmpty())
        stylesheet =
            withMarkerContent(stylesheet, insertAt, customerFragment(DocumentKind::Invoice));
    // Both edited stylesheets start from the copy that already holds the customer fragment, so
    // only the targeted change separates their pages from the current one.
    const QByteArray beforeCharges = withoutChargeTotalRow(stylesheet);
    const QByteArray beforeAmounts = withPlainCurrencySpace(stylesheet);
    QVERIFY(!beforeCharges.isEmpty());
    QVERIFY(!beforeAmounts.isEmpty());

    const RenderResult now = render(xml, stylesheet);
    const RenderResult charges = render(xml, beforeCharges);
    const RenderResult amounts = render(xml, beforeAmounts);
    QVERIFY2(now.ok && charges.ok && amounts.ok,
             qPrintable(now.error + charges.error + amounts.error));

    MarkupDocument document(xml.toUtf8(), MarkupDocument::Syntax::Xml);
    // number(.) = number(.) is false for NaN, and != 0 excludes zero. This matches the
    // stylesheet's own condition, which tests for a value above or below zero.
    const bool chargeTotal = document.evaluate(QStringLiteral(
                                 "string(boolean(/*/*[local-name() = 'LegalMonetaryTotal']/"
                                 "*[local-name() = 'ChargeTotalAmount'][number(.) = number(.) "
                                 "and number(.) != 0]))")) == u"true";
    // With a charge total, the extra row must change the page. Without one, the page must be byte
    // for byte the same.
    if (chargeTotal)
        QVERIFY(now.html != charges.html);
    else
        QCOMPARE(now.html, charges.html);
    // The stylesheet without the long-amount branch still has the charge row. Re-spacing the
    // current page must therefore reproduce that page exactly.
    QCOMPARE(withLongAmountsSpaced(now.html), amounts.html);
}

void TestInvoiceStylesheet::defaultDesignRenders()
{
    // The design application with its default settings fills the customer block (left), the QR
    // block (right), the empty logo and signature blocks and the bank notes into this stylesheet;
    // the result renders the sample with the QR text and the customer in place.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The session works under the temporary directory, with separate paths for the program and the
    // backup.
    const auto session = DesignSession::start(dir.filePath(QStringLiteral("program")),
                                              dir.filePath(QStringLiteral("backup")));
    RecordingMessageBoxes messages;
    // The recording boxes capture every message the design step shows. An empty list means it
    // finished without asking or warning.
    QVERIFY_OK(ApplyDesign(*session, DocumentKind::Invoice, messages));
    QVERIFY(messages.shown.isEmpty());
    // The designed stylesheet is read back from the session's buffer and must differ from the
    // built-in one.
    const QByteArray designed = session->buffer(DocumentKind::Invoice).text().toUtf8();
    QVERIFY(designed != m_stylesheet);

    const RenderResult result = render(m_sample, designed);
    QVERIFY2(result.ok, qPrintable(result.error));
    MarkupDocument page(result.html);
    QCOMPARE(page.evaluate(QStringLiteral(
                 "string((//pnlaliciinfo_sol//table[@id='customerPartyTable']//table//td)[1])")),
             QStringLiteral("SAYIN"));
    // The default settings fill only the left customer place, so the right one stays empty.
    QCOMPARE(page.count(QStringLiteral("//pnlaliciinfo_sag/node()")), 0);
    QCOMPARE(page.count(QStringLiteral("//pnlkarekod_sag/div[@id='qrcode']")), 1);
    // Unlike the bare sample page, this page has a script in the body, inside the QR place.
    QCOMPARE(page.count(QStringLiteral("//pnlkarekod_sag/script")), 1);
    QVERIFY(page.evaluate(QStringLiteral("string(//pnlkarekod_sag/div[@id='qrvalue'])"))
                .startsWith(
                    QStringLiteral("{\"vkntckn\":\"1288331521\", \"avkntckn\":\"1234567801\"")));
    QCOMPARE(page.evaluate(QStringLiteral("string(//pnlbanka)")).trimmed(),
             QStringLiteral("BANKA") + nbsp() + QStringLiteral("BİLGİSİ"));
    QCOMPARE(page.count(QStringLiteral("//pnllogo_sag/div[@id='firmaLOGO']")), 1);
    QCOMPARE(page.count(QStringLiteral("//pnlimza/div[@id='frmImza']")), 1);
}

// Builds a main function that runs the class without a GUI application object.
QTEST_GUILESS_MAIN(TestInvoiceStylesheet)
#include "TestInvoiceStylesheet.moc"
