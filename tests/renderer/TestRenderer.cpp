/*
 * Checks the renderer that turns an XML document into an HTML preview. renderDocumentFile follows
 * the document's first XSL xml-stylesheet instruction, resolves its href with
 * resolveStylesheetHref and transforms the document, or shows an escaped, indented tree when there
 * is no XSL instruction; each failure becomes an error page. renderWithStylesheet and
 * transformBytes take the stylesheet directly, transformBytes with optional RenderLimits. Each
 * RenderResult is judged by ok, kind, html, mimeType, error and messages, the last holding the
 * library's own text. Most cases build files in a QTemporaryDir from the renderer fixtures, so
 * relative hrefs resolve against the document's folder.
 */
#include "render/Renderer.h"
#include "tests/common/TestFiles.h"
#include "xml/StylesheetLink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace brisolt;
using namespace brisolt::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The invoice fixture with an xml-stylesheet instruction of the given data after its declaration.
QByteArray invoiceWithInstruction(const QString& instructionData)
{
    // The fixture must begin with an XML declaration: the instruction goes right after its closing
    // ?>, in the prolog before the root element.
    QByteArray xml = readFixture(u"renderer"_s, QStringLiteral("invoice.xml"));
    const qsizetype declarationEnd = xml.indexOf("?>") + 2;
    // Ampersands in the data are written as &amp; so an & in an href reads back as itself; quotes
    // are not escaped, so the data must not contain the quote character it uses as a delimiter.
    xml.insert(declarationEnd,
               "\n<?xml-stylesheet " + instructionData.toUtf8().replace("&", "&amp;") + "?>");
    return xml;
}

// Gives an absolute path in the form a Windows user types, with backslashes; the hrefForms row
// that uses it shows such an href still finds the file on any system.
QString windowsStyle(const QString& path)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path);
#else
    // On a system without drive letters a drive is dropped: C:\tmp\x means /tmp/x.
    return QStringLiteral("C:") + QString(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
#endif
}

} // namespace

// Qt Test class: each private slot is one test, and a slot named X_data supplies the rows that X
// runs once per row.
class TestRenderer : public QObject
{
    Q_OBJECT

private slots:
    void hrefForms_data();
    void hrefForms();
    void firstXslInstructionWins();
    void resolveHref_data();
    void resolveHref();
    void unresolvableHref_data();
    void unresolvableHref();
    void noInstructionShowsEscapedTree();
    void malformedInputGivesErrorPage_data();
    void malformedInputGivesErrorPage();
    void missingStylesheetGivesErrorPage();
    void versionTwoIsAWarning();
    void externalEntityDoesNotLeak_data();
    void externalEntityDoesNotLeak();
    void internalEntitiesAreExpanded();
    void entityBombsAreRefused_data();
    void entityBombsAreRefused();
    void writingStylesheetIsRefused_data();
    void writingStylesheetIsRefused();
    void loopingStylesheetEnds_data();
    void loopingStylesheetEnds();
    void documentReadsOnlyOwnStylesheet_data();
    void documentReadsOnlyOwnStylesheet();
    void formatNumberPatterns_data();
    void formatNumberPatterns();
    void formatNumberUndeclaredFormatFails();
};

void TestRenderer::hrefForms_data()
{
    QTest::addColumn<QString>("stylesheetName"); // where the stylesheet lies, relative to the doc
    QTest::addColumn<QString>("href");           // "%1" is the stylesheet's absolute path

    const QString plain = QStringLiteral("%1");
    QTest::newRow("plain absolute path") << QStringLiteral("style.xslt") << plain;
    QTest::newRow("windows path with backslashes")
        << QStringLiteral("sub/style.xslt") << QStringLiteral("windows:%1");
    QTest::newRow("relative") << QStringLiteral("style.xslt") << QStringLiteral("style.xslt");
    QTest::newRow("relative in a subfolder")
        << QStringLiteral("sub/style.xslt") << QStringLiteral("sub/style.xslt");
    QTest::newRow("relative with backslash")
        << QStringLiteral("sub/style.xslt") << QStringLiteral("sub\\style.xslt");
    QTest::newRow("relative upwards")
        << QStringLiteral("../up/style.xslt") << QStringLiteral("../up/style.xslt");
    // On disk the name is my style.xslt, but the href reads my%20style.xslt, so a relative href
    // must be percent-decoded before the lookup.
    QTest::newRow("relative, percent-escaped")
        << QStringLiteral("my style.xslt") << QStringLiteral("my%20style.xslt");
    QTest::newRow("file URL") << QStringLiteral("dir with space/style.xslt")
                              << QStringLiteral("url:%1");
    // QUrl's fully encoded form percent-encodes the non-ASCII letters as UTF-8; the resolver must
    // decode them back to the same path.
    QTest::newRow("file URL, Turkish folder")
        << QStringLiteral("Masaüstü/şablon.xslt") << QStringLiteral("url:%1");
    QTest::newRow("file URL as written on Windows")
        << QStringLiteral("style.xslt") << QStringLiteral("file://%1");
    // An upper-case extension must be accepted as written.
    QTest::newRow("path with uppercase extension")
        << QStringLiteral("_tmp-file-eftr.XSLT") << plain;
}

// Builds doc/invoice.xml with the row's instruction, next to a copy of marker.xslt, and renders it
// the way a user's document is rendered. cleanPath folds ../up into a sibling of doc, so the
// stylesheet lands where the relative href points.
void TestRenderer::hrefForms()
{
    QFETCH(QString, stylesheetName);
    QFETCH(QString, href);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString documentPath = dir.filePath(QStringLiteral("doc/invoice.xml"));
    const QString stylesheetPath =
        QDir::cleanPath(dir.filePath(QStringLiteral("doc/") + stylesheetName));
    QVERIFY(writeBytes(stylesheetPath, readFixture(u"renderer"_s, QStringLiteral("marker.xslt"))));

    // Turns the row's href into the text that goes into the instruction; relative rows carry no
    // marker and no %1, so they pass unchanged.
    QString reference = href;
    if (reference.startsWith(QLatin1String("windows:")))
        reference = windowsStyle(stylesheetPath);
    else if (reference.startsWith(QLatin1String("url:")))
        reference = QUrl::fromLocalFile(stylesheetPath).toString(QUrl::FullyEncoded);
    else if (reference.contains(QLatin1String("%1")))
        reference = reference.arg(QDir::toNativeSeparators(stylesheetPath));
    QVERIFY(writeBytes(
        documentPath,
        invoiceWithInstruction(QStringLiteral("type=\"text/xsl\" href=\"%1\"").arg(reference))));

    const RenderResult r = renderDocumentFile(documentPath);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.kind, RenderKind::Transformed);
    // The expected output of marker.xslt; finding it shows the transform used the stylesheet the
    // href named.
    QVERIFY(r.html.contains("RENDERED GIB2024000000001"));
    // Non-ASCII invoice text must reach the page as UTF-8, with its ampersand still escaped in the
    // HTML.
    QVERIFY(r.html.contains(QStringLiteral("Şirket &amp; Ortakları").toUtf8()));
    QCOMPARE(r.mimeType, QByteArray("text/html"));
}

// Three instructions in order. The CSS one is skipped as not XSL. The application/xslt+xml one,
// with single-quoted values, must count as XSL and be used. The later text/xsl one, pointing at
// version2.xslt, must be ignored because an earlier XSL instruction already won.
void TestRenderer::firstXslInstructionWins()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("marker.xslt")),
                       readFixture(u"renderer"_s, QStringLiteral("marker.xslt"))));
    QVERIFY(writeBytes(dir.filePath(QStringLiteral("other.xslt")),
                       readFixture(u"renderer"_s, QStringLiteral("version2.xslt"))));
    QByteArray xml = readFixture(u"renderer"_s, QStringLiteral("invoice.xml"));
    xml.insert(xml.indexOf("?>") + 2,
               "\n<?xml-stylesheet type=\"text/css\" href=\"missing.css\"?>"
               "\n<?xml-stylesheet type='application/xslt+xml' href='marker.xslt'?>"
               "\n<?xml-stylesheet type=\"text/xsl\" href=\"other.xslt\"?>");
    const QString documentPath = dir.filePath(QStringLiteral("doc.xml"));
    QVERIFY(writeBytes(documentPath, xml));

    const RenderResult r = renderDocumentFile(documentPath);
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(r.html.contains("RENDERED GIB2024000000001"));
    // İŞĞÜ appears in version2.xslt's output, as versionTwoIsAWarning shows, so its absence means
    // other.xslt never ran.
    QVERIFY(!r.html.contains("İŞĞÜ"));
}

// The rows differ per platform because the expected path is native: on Windows, backslashes and
// drive letters stay; elsewhere the drive letter is dropped and the rest is taken from the root.
void TestRenderer::resolveHref_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("documentPath");
    QTest::addColumn<QString>("expected");

#ifdef Q_OS_WIN
    QTest::newRow("drive path") << u"D:\\Apps\\a.xslt"_s << u"C:/x/doc.xml"_s
                                << u"D:\\Apps\\a.xslt"_s;
    QTest::newRow("file URL with drive")
        << u"file:///D:/Apps/a%20b.xslt"_s << u"C:/x/doc.xml"_s << u"D:\\Apps\\a b.xslt"_s;
    QTest::newRow("file:// and a Windows path")
        << u"file://D:\\Apps\\a.xslt"_s << u"C:/x/doc.xml"_s << u"D:\\Apps\\a.xslt"_s;
    // From C:/x/y/doc.xml the folder is C:\x\y; .. climbs to C:\x, giving C:\x\s\a.xslt in native
    // form.
    QTest::newRow("relative with backslashes")
        << u"..\\s\\a.xslt"_s << u"C:/x/y/doc.xml"_s << u"C:\\x\\s\\a.xslt"_s;
#else
    QTest::newRow("posix path") << u"/srv/a b.xslt"_s << u"/x/doc.xml"_s << u"/srv/a b.xslt"_s;
    QTest::newRow("drive path maps to the root")
        << u"D:\\Apps\\Tool\\_tmp-file-irs.XSLT"_s << u"/x/doc.xml"_s
        << u"/Apps/Tool/_tmp-file-irs.XSLT"_s;
    QTest::newRow("drive path with slashes")
        << u"D:/Apps/a.xslt"_s << u"/x/doc.xml"_s << u"/Apps/a.xslt"_s;
    QTest::newRow("file URL") << u"file:///srv/a%20b.xslt"_s << u"/x/doc.xml"_s
                              << u"/srv/a b.xslt"_s;
    QTest::newRow("file URL with localhost")
        << u"file://localhost/srv/a.xslt"_s << u"/x/doc.xml"_s << u"/srv/a.xslt"_s;
    QTest::newRow("file URL with a drive")
        << u"file:///D:/Apps/a.xslt"_s << u"/x/doc.xml"_s << u"/Apps/a.xslt"_s;
    QTest::newRow("file:// and a Windows path")
        << u"file://D:\\Apps\\a.xslt"_s << u"/x/doc.xml"_s << u"/Apps/a.xslt"_s;
    // From /x/y/doc.xml the backslashes read as separators and .. climbs from /x/y to /x, so the
    // result is /x/s/a.xslt.
    QTest::newRow("relative with backslashes")
        << u"..\\s\\a.xslt"_s << u"/x/y/doc.xml"_s << u"/x/s/a.xslt"_s;
    // The . segment and the a/.. pair cancel out, leaving b.xslt in /x.
    QTest::newRow("relative, dot segments")
        << u"./a/../b.xslt"_s << u"/x/doc.xml"_s << u"/x/b.xslt"_s;
    // Spaces around the href are trimmed before resolving.
    QTest::newRow("surrounding white space") << u"  b.xslt "_s << u"/x/doc.xml"_s << u"/x/b.xslt"_s;
#endif
}

// Calls the resolver alone, with no stylesheet file written, so these rows also show that
// resolving does not require the file to exist; on failure the resolver's reason is printed.
void TestRenderer::resolveHref()
{
    QFETCH(QString, href);
    QFETCH(QString, documentPath);
    QFETCH(QString, expected);
    const Result<QString> resolved = resolveStylesheetHref(href, documentPath);
    QVERIFY2(resolved.ok(), qPrintable(resolved.error()));
    QCOMPARE(resolved.value(), expected);
}

// Hrefs the resolver must reject: remote and data URLs, a fragment pointing into the same
// document, and one that is blank once trimmed.
void TestRenderer::unresolvableHref_data()
{
    QTest::addColumn<QString>("href");
    QTest::newRow("http") << u"http://example.com/a.xslt"_s;
    QTest::newRow("https") << u"https://example.com/a.xslt"_s;
    QTest::newRow("data") << u"data:text/xml,<a/>"_s;
    QTest::newRow("same document") << u"#style"_s;
    QTest::newRow("empty") << u" "_s;
}

// Checks the refusal twice. resolveStylesheetHref must fail with a non-empty reason, and rendering
// a document that carries the same href must give an error page quoting that reason, HTML-escaped,
// since the data: row contains < and >.
void TestRenderer::unresolvableHref()
{
    QFETCH(QString, href);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString documentPath = dir.filePath(QStringLiteral("doc.xml"));
    const Result<QString> resolved = resolveStylesheetHref(href, documentPath);
    QVERIFY(!resolved.ok());
    QVERIFY(!resolved.error().isEmpty());

    // Rendered, the document gives an error page that says why.
    QVERIFY(writeBytes(
        documentPath,
        invoiceWithInstruction(QStringLiteral("type=\"text/xsl\" href=\"%1\"").arg(href))));
    const RenderResult r = renderDocumentFile(documentPath);
    QVERIFY(!r.ok);
    QCOMPARE(r.kind, RenderKind::Error);
    QVERIFY(r.html.contains(resolved.error().toHtmlEscaped().toUtf8()));
}

// Only a CSS instruction is present, so no stylesheet applies and the tree view is chosen.
void TestRenderer::noInstructionShowsEscapedTree()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString documentPath = dir.filePath(QStringLiteral("doc.xml"));
    QVERIFY(writeBytes(documentPath, "<?xml version=\"1.0\"?>\n"
                                     "<?xml-stylesheet type=\"text/css\" href=\"look.css\"?>\n"
                                     "<Invoice><ID>1</ID><Line><Name>a &lt;b&gt; &amp; c</Name>"
                                     "<script>alert(1)</script></Line></Invoice>"));

    const RenderResult r = renderDocumentFile(documentPath);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.kind, RenderKind::XmlTree);
    // Escaped: the document's markup is text on the page, never markup of the page.
    QVERIFY(!r.html.contains("<script>"));
    QVERIFY(r.html.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
    // Text already escaped in the source is escaped again on the page, so &lt; in the file becomes
    // &amp;lt; and the reader sees the source as written.
    QVERIFY(r.html.contains("&lt;Name&gt;a &amp;lt;b&amp;gt; &amp;amp; c&lt;/Name&gt;"));
    // Indented: one element per line, children two spaces deeper than their parent.
    QVERIFY(r.html.contains("&lt;Invoice&gt;\n  &lt;ID&gt;1&lt;/ID&gt;\n  &lt;Line&gt;\n    "
                            "&lt;Name&gt;"));
}

void TestRenderer::malformedInputGivesErrorPage_data()
{
    QTest::addColumn<QString>("documentName");
    QTest::addColumn<QString>("stylesheetName");
    QTest::addColumn<QString>("libraryText");
    QTest::addColumn<QString>("reason"); // the start of the reason, before the file's name

    // An empty reason skips the prefix check; only stylesheet failures must name the stylesheet
    // file.
    QTest::newRow("document not well-formed") << u"malformed.xml"_s << u"marker.xslt"_s
                                              << u"Opening and ending tag mismatch"_s << QString();
    QTest::newRow("stylesheet not well-formed")
        << u"invoice.xml"_s << u"malformed.xslt"_s << u"Opening and ending tag mismatch"_s
        << u"Stil dosyası XML olarak okunamadı: "_s;
    // The stylesheet is well-formed XML but holds a broken expression, so it gets the XSLT reason
    // rather than the XML one; count(( is what the library's messages must contain.
    QTest::newRow("stylesheet with a broken expression")
        << u"invoice.xml"_s << u"invalid.xslt"_s << u"count(("_s
        << u"Stil dosyası XSLT olarak kullanılamıyor: "_s;
}

// Passes the stylesheet path directly, so no instruction lookup is involved. The error must name
// the stylesheet with native separators, the messages must carry the library's text, and the page
// must repeat that text escaped under a fixed heading.
void TestRenderer::malformedInputGivesErrorPage()
{
    QFETCH(QString, documentName);
    QFETCH(QString, stylesheetName);
    QFETCH(QString, libraryText);
    QFETCH(QString, reason);

    const RenderResult r = renderWithStylesheet(fixturePath(u"renderer"_s, documentName),
                                                fixturePath(u"renderer"_s, stylesheetName));
    QVERIFY(!r.ok);
    QCOMPARE(r.kind, RenderKind::Error);
    QVERIFY(!r.error.isEmpty());
    // The reason is the user's to read: Turkish, naming the stylesheet file.
    if (!reason.isEmpty())
        QVERIFY2(r.error.startsWith(
                     reason + QDir::toNativeSeparators(fixturePath(u"renderer"_s, stylesheetName))),
                 qPrintable(r.error));
    QVERIFY2(r.messages.join(QLatin1Char('\n')).contains(libraryText),
             qPrintable(r.messages.join(QLatin1Char('\n'))));
    // A readable page: the heading, and the library's text escaped into it.
    QVERIFY(r.html.startsWith("<!DOCTYPE html>"));
    QVERIFY(r.html.contains(QStringLiteral("Önizleme oluşturulamadı").toUtf8()));
    QVERIFY(r.html.contains(libraryText.toHtmlEscaped().toUtf8()));
}

// The relative href resolves, but the file it names does not exist; the render must fail, and the
// error must name the file.
void TestRenderer::missingStylesheetGivesErrorPage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString documentPath = dir.filePath(QStringLiteral("doc.xml"));
    QVERIFY(writeBytes(documentPath, invoiceWithInstruction(
                                         QStringLiteral("type=\"text/xsl\" href=\"gone.xslt\""))));
    const RenderResult r = renderDocumentFile(documentPath);
    QVERIFY(!r.ok);
    QCOMPARE(r.kind, RenderKind::Error);
    QVERIFY2(r.error.contains(QStringLiteral("gone.xslt")), qPrintable(r.error));
}

// version2.xslt still transforms successfully, and a message mentioning the version is added
// alongside the result.
void TestRenderer::versionTwoIsAWarning()
{
    const RenderResult r =
        renderWithStylesheet(fixturePath(u"renderer"_s, QStringLiteral("invoice.xml")),
                             fixturePath(u"renderer"_s, QStringLiteral("version2.xslt")));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.kind, RenderKind::Transformed);
    QVERIFY2(r.messages.join(QLatin1Char('\n')).contains(QStringLiteral("version")),
             qPrintable(r.messages.join(QLatin1Char('\n'))));
    // xsl:output asks for ISO-8859-9; the page is UTF-8 all the same and says so.
    QVERIFY(r.html.contains(QStringLiteral("İŞĞÜ RENDERED 3").toUtf8()));
    QVERIFY2(r.html.contains("charset=UTF-8"), r.html.constData());
}

// Ways a DOCTYPE can pull in a local file: a general entity given by file URL, by plain path or
// relative to the document, a parameter entity, and an external subset that both defines the
// entity and gives Invoice a defaulted leak attribute.
void TestRenderer::externalEntityDoesNotLeak_data()
{
    QTest::addColumn<QByteArray>("doctype"); // %1: the secret file's URL, %2: its plain path

    QTest::newRow("general entity, file URL")
        << QByteArray("<!DOCTYPE Invoice [<!ENTITY x SYSTEM \"%1\">]>");
    QTest::newRow("general entity, plain path")
        << QByteArray("<!DOCTYPE Invoice [<!ENTITY x SYSTEM \"%2\">]>");
    QTest::newRow("general entity, relative")
        << QByteArray("<!DOCTYPE Invoice [<!ENTITY x SYSTEM \"secret.txt\">]>");
    QTest::newRow("parameter entity")
        << QByteArray("<!DOCTYPE Invoice [<!ENTITY % p SYSTEM \"%1\"> %p; <!ENTITY x \"\">]>");
    QTest::newRow("external subset")
        << QByteArray("<!DOCTYPE Invoice SYSTEM \"secret.dtd\" [<!ENTITY x \"\">]>");
}

// Writes a secret file and a DTD that exposes it. The stylesheet prints the document's whole
// string value and the leak attribute, so any content read from outside would show on the page.
void TestRenderer::externalEntityDoesNotLeak()
{
    QFETCH(QByteArray, doctype);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString secretPath = dir.filePath(QStringLiteral("secret.txt"));
    QVERIFY(writeBytes(secretPath, "TOP-SECRET-42"));
    QVERIFY(
        writeBytes(dir.filePath(QStringLiteral("secret.dtd")),
                   "<!ENTITY x \"TOP-SECRET-42\"><!ATTLIST Invoice leak CDATA \"TOP-SECRET-42\">"));
    QVERIFY(writeBytes(
        dir.filePath(QStringLiteral("marker.xslt")),
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:template match=\"/\"><html><body><p><xsl:value-of select=\"/\"/>"
        "<xsl:value-of select=\"/*/@leak\"/></p></body></html></xsl:template>"
        "</xsl:stylesheet>"));
    // %1 becomes a file URL and %2 a native path to the secret; rows without these markers are
    // left unchanged.
    doctype.replace("%1", QUrl::fromLocalFile(secretPath).toEncoded());
    doctype.replace("%2", QDir::toNativeSeparators(secretPath).toUtf8());
    const QByteArray body = "\n<Invoice><ID>&x;</ID></Invoice>\n";

    // The same doc.xml is rewritten on each pass: once with a stylesheet instruction, for the
    // transformed page, and once without, for the tree view.
    for (const bool styled : {true, false}) {
        const QString documentPath = dir.filePath(QStringLiteral("doc.xml"));
        QByteArray xml = "<?xml version=\"1.0\"?>\n" + doctype + "\n";
        if (styled)
            xml += "<?xml-stylesheet type=\"text/xsl\" href=\"marker.xslt\"?>";
        QVERIFY(writeBytes(documentPath, xml + body));
        const RenderResult r = renderDocumentFile(documentPath);
        QVERIFY2(!r.html.contains("TOP-SECRET-42"), r.html.constData());
        QVERIFY2(!r.messages.join(QLatin1Char('\n')).contains(QStringLiteral("TOP-SECRET-42")),
                 "a message quotes the secret");
        // The document is shown, without the entity's content.
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.kind, styled ? RenderKind::Transformed : RenderKind::XmlTree);
    }
}

void TestRenderer::internalEntitiesAreExpanded()
{
    // Entities declared in the document itself are ordinary content, in text and attributes.
    const QByteArray stylesheet =
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
        "xmlns:n1=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\">"
        "<xsl:output method=\"html\"/><xsl:template match=\"/\"><html><body>"
        "<p id=\"a\"><xsl:value-of select=\"n1:Invoice/@title\"/></p>"
        "<p id=\"b\"><xsl:copy-of select=\"n1:Invoice/n1:ID/node()\"/></p>"
        "</body></html></xsl:template></xsl:stylesheet>";
    // transformBytes takes the document and stylesheet as bytes. copy-of keeps nodes, so markup
    // that came from an entity arrives on the page as a real b element, while value-of gives the
    // attribute's expanded text.
    const RenderResult r =
        transformBytes(readFixture(u"renderer"_s, QStringLiteral("entities.xml")), stylesheet);
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY2(r.html.contains(QStringLiteral("<p id=\"a\">Velkora &amp; Ortakları</p>").toUtf8()),
             r.html.constData());
    QVERIFY2(
        r.html.contains(QStringLiteral("<p id=\"b\"><b>Velkora &amp; Ortakları</b></p>").toUtf8()),
        r.html.constData());

    // Stylesheets often declare &nbsp; for themselves.
    const QByteArray withNbsp =
        "<!DOCTYPE xsl:stylesheet [<!ENTITY nbsp \"&#160;\">]>"
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:output method=\"text\" encoding=\"UTF-8\"/><xsl:template match=\"/\">"
        "<xsl:text>[&nbsp;]</xsl:text></xsl:template></xsl:stylesheet>";
    // The stylesheet's own internal DTD is honoured too: &nbsp; becomes U+00A0 in the text output.
    const RenderResult nbsp = transformBytes("<r/>", withNbsp);
    QVERIFY2(nbsp.ok, qPrintable(nbsp.error));
    QCOMPARE(QString::fromUtf8(nbsp.html), QStringLiteral("[\u00A0]"));
}

void TestRenderer::entityBombsAreRefused_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("libraryText");

    QTest::newRow("billion laughs")
        << readFixture(u"renderer"_s, QStringLiteral("laughs.xml")) << u"entity"_s;
    // One 50 000-character entity used 20 000 times: a gigabyte of text from a 110 kB file.
    const QByteArray big(50'000, 'A');
    QByteArray refs;
    for (int i = 0; i < 20'000; ++i)
        refs += "&a;";
    // 50,000 × 20,000 gives 1,000,000,000 characters, from 50,000 bytes of entity text plus 20,000
    // × 3 = 60,000 bytes of references; the expansion limit quoted in the expected message lies
    // far below that.
    QTest::newRow("quadratic blowup")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY a \"" + big + "\">]>\n<r>" +
                      refs + "</r>\n")
        << u"varlık (entity) genişletmesi 16777216 karakter sınırını aşıyor"_s;
}

// Runs each bomb through both paths: the transform, whose error must contain the library text, and
// the document render, which takes the tree view since no stylesheet is named. Either way, the
// page stays under 100,000 bytes, so the expansion never reached it.
void TestRenderer::entityBombsAreRefused()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, libraryText);

    const RenderResult transformed =
        transformBytes(xml, readFixture(u"renderer"_s, QStringLiteral("marker.xslt")));
    QVERIFY(!transformed.ok);
    QCOMPARE(transformed.kind, RenderKind::Error);
    QVERIFY2(transformed.error.contains(libraryText), qPrintable(transformed.error));
    QVERIFY(transformed.html.size() < 100'000);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString documentPath = dir.filePath(QStringLiteral("bomb.xml"));
    QVERIFY(writeBytes(documentPath, xml));
    const RenderResult tree = renderDocumentFile(documentPath);
    QVERIFY(!tree.ok);
    QVERIFY(tree.html.size() < 100'000);
}

// how selects the write instruction that write-file.xslt uses; target is where that instruction
// tries to write, including a folder that would first have to be created.
void TestRenderer::writingStylesheetIsRefused_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("target"); // relative to the temporary folder
    QTest::newRow("exsl:document") << u"exsl"_s << u"out.html"_s;
    QTest::newRow("xsl:document") << u"xsl"_s << u"out.html"_s;
    QTest::newRow("exsl:document into a new folder") << u"exsl"_s << u"new/folder/out.html"_s;
}

// The document carries the write method and the target URL as attributes for write-file.xslt to
// read. After the refusal, neither the file nor the new folder may exist, and the error must name
// the target.
void TestRenderer::writingStylesheetIsRefused()
{
    QFETCH(QString, how);
    QFETCH(QString, target);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString targetPath = dir.filePath(target);
    const QByteArray xml = "<r how=\"" + how.toUtf8() + "\" target=\"" +
                           QUrl::fromLocalFile(targetPath).toEncoded() + "\"/>";
    const QString stylesheetPath = dir.filePath(QStringLiteral("write.xslt"));
    QVERIFY(
        writeBytes(stylesheetPath, readFixture(u"renderer"_s, QStringLiteral("write-file.xslt"))));

    const RenderResult r = transformBytes(
        xml, readFixture(u"renderer"_s, QStringLiteral("write-file.xslt")), stylesheetPath);
    QVERIFY(!r.ok);
    QCOMPARE(r.kind, RenderKind::Error);
    QVERIFY2(r.error.contains(QStringLiteral("out.html")), qPrintable(r.error));
    QVERIFY(!r.html.contains("after"));
    QVERIFY(!QFileInfo::exists(targetPath));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("new"))));
}

// Each row names a runaway stylesheet and a word the messages must contain, compared
// case-insensitively: recursion for the default depth limit, limit for the lowered instruction and
// XPath budgets.
void TestRenderer::loopingStylesheetEnds_data()
{
    QTest::addColumn<QString>("stylesheetName");
    QTest::addColumn<bool>("defaultLimits");
    QTest::addColumn<QString>("libraryText");

    QTest::newRow("endless recursion, default limits")
        << u"endless-recursion.xslt"_s << true << u"recursion"_s;
    // Limits lowered so the test does not spend the default budget; the mechanism is the same.
    QTest::newRow("branching recursion") << u"branching-recursion.xslt"_s << false << u"limit"_s;
    QTest::newRow("XPath blowup") << u"xpath-blowup.xslt"_s << false << u"limit"_s;
}

void TestRenderer::loopingStylesheetEnds()
{
    QFETCH(QString, stylesheetName);
    QFETCH(bool, defaultLimits);
    QFETCH(QString, libraryText);

    // The first row keeps the default RenderLimits; the others lower both budgets so the run stops
    // quickly.
    RenderLimits limits;
    if (!defaultLimits) {
        limits.maxInstructions = 200'000;
        limits.maxXPathOperations = 2'000'000;
    }
    // A root with 300 empty a children, the same input for every row.
    QByteArray xml = "<r>";
    for (int i = 0; i < 300; ++i)
        xml += "<a/>";
    xml += "</r>";
    const RenderResult r = transformBytes(xml, readFixture(u"renderer"_s, stylesheetName),
                                          fixturePath(u"renderer"_s, stylesheetName), limits);
    QVERIFY(!r.ok);
    QCOMPARE(r.kind, RenderKind::Error);
    QVERIFY2(r.messages.join(QLatin1Char('\n')).contains(libraryText, Qt::CaseInsensitive),
             qPrintable(r.messages.join(QLatin1Char('\n'))));
}

// Empty and self.xslt both name the stylesheet's own file and must work; another file, by name or
// by URL, must be refused.
void TestRenderer::documentReadsOnlyOwnStylesheet_data()
{
    QTest::addColumn<QByteArray>("other"); // the second document() call's argument
    QTest::addColumn<bool>("ok");
    QTest::newRow("own file only") << QByteArray("") << true;
    QTest::newRow("own file by name") << QByteArray("self.xslt") << true;
    QTest::newRow("another file") << QByteArray("other.xml") << false;
    QTest::newRow("another file by URL") << QByteArray("file:other") << false;
}

// other.xml holds text that must never reach the page, whichever way the call goes; when reading
// it is refused, the render fails and a message names other.xml.
void TestRenderer::documentReadsOnlyOwnStylesheet()
{
    QFETCH(QByteArray, other);
    QFETCH(bool, ok);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString otherPath = dir.filePath(QStringLiteral("other.xml"));
    QVERIFY(writeBytes(otherPath, "<secret>TOP-SECRET-42</secret>"));
    // file:other is a marker, replaced here by the real file URL of other.xml in the temporary
    // folder.
    if (other == "file:other")
        other = QUrl::fromLocalFile(otherPath).toEncoded();
    const QString stylesheetPath = dir.filePath(QStringLiteral("self.xslt"));
    QVERIFY(writeBytes(stylesheetPath,
                       readFixture(u"renderer"_s, QStringLiteral("document-self.xslt"))));
    const QString documentPath = dir.filePath(QStringLiteral("doc.xml"));
    QVERIFY(writeBytes(documentPath, "<?xml-stylesheet type=\"text/xsl\" href=\"self.xslt\"?>\n"
                                     "<r other=\"" +
                                         other + "\"/>"));

    const RenderResult r = renderDocumentFile(documentPath);
    QVERIFY(!r.html.contains("TOP-SECRET-42"));
    QCOMPARE(r.ok, ok);
    if (ok) {
        QVERIFY2(r.html.contains("<p id=\"unit\">Kilogram</p>"), r.html.constData());
    } else {
        QCOMPARE(r.kind, RenderKind::Error);
        QVERIFY2(r.messages.join(QLatin1Char('\n')).contains(QStringLiteral("other.xml")),
                 qPrintable(r.messages.join(QLatin1Char('\n'))));
    }
}

// The patterns use . for grouping and , for the decimal point, as the expected results show. For
// 26003.4 with ###.##0,00, groups of three give 26.003 and the two forced decimals give ,40.
void TestRenderer::formatNumberPatterns_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    // The patterns of the built-in stylesheets, in the "european" format.
    QTest::newRow("two decimals, grouped") << u"26003.4"_s << u"###.##0,00"_s << u"26.003,40"_s;
    QTest::newRow("whole number, optional decimals") << u"12"_s << u"###.###,####"_s << u"12"_s;
    // With no 0 before the decimal separator, no integer digit is forced, so 0.5 prints as ,5.
    QTest::newRow("no forced integer digit") << u"0.5"_s << u"###.###,####"_s << u",5"_s;
    QTest::newRow("one integer digit, up to eight decimals")
        << u"825.5"_s << u"###.##0,########"_s << u"825,5"_s;
    QTest::newRow("grouped whole number") << u"1215"_s << u"###.##0,########"_s << u"1.215"_s;
    QTest::newRow("white space around the number")
        << u"786.90 "_s << u"###.##0,00"_s << u"786,90"_s;
    QTest::newRow("not a number prints nothing") << u"abc"_s << u"###.##0,00"_s << u""_s;
    QTest::newRow("empty value prints nothing") << u""_s << u"###.##0,00"_s << u""_s;
    QTest::newRow("zero with optional digits") << u"0"_s << u"###.###,####"_s << u"0"_s;
    QTest::newRow("zero with forced digits") << u"0"_s << u"###.##0,00"_s << u"0,00"_s;
    // At most four decimals: 1.23456 rounds to 1.2346, printed as 1,2346.
    QTest::newRow("four decimals at most") << u"1.23456"_s << u"###.###,####"_s << u"1,2346"_s;
    QTest::newRow("millions") << u"1234567.891"_s << u"###.##0,00"_s << u"1.234.567,89"_s;
    QTest::newRow("negative") << u"-1234.5"_s << u"###.##0,00"_s << u"-1.234,50"_s;
    // 0.125 is exactly halfway in binary too, so half-to-even rounding keeps the even 2 and gives
    // 0,12.
    QTest::newRow("half to even, down") << u"0.125"_s << u"0,00"_s << u"0,12"_s;
    QTest::newRow("half to even, up") << u"0.135"_s << u"0,00"_s << u"0,14"_s;
}

// Value and pattern go into attributes, escaped so that any &, < or quote stays data.
// european.xslt must answer with text/plain, the number between brackets and a line end, so an
// empty result shows as [].
void TestRenderer::formatNumberPatterns()
{
    QFETCH(QString, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);

    const QByteArray xml = "<r><n v=\"" + value.toHtmlEscaped().toUtf8() + "\" p=\"" +
                           pattern.toHtmlEscaped().toUtf8() + "\"/></r>";
    const RenderResult r =
        transformBytes(xml, readFixture(u"renderer"_s, QStringLiteral("european.xslt")));
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.mimeType, QByteArray("text/plain"));
    QCOMPARE(QString::fromUtf8(r.html), QLatin1Char('[') + expected + QStringLiteral("]\n"));
}

// A format-number call naming a decimal format that the stylesheet never declares must fail, and
// the messages must name that format.
void TestRenderer::formatNumberUndeclaredFormatFails()
{
    const QByteArray stylesheet =
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:template match=\"/\"><xsl:value-of select=\"format-number(1, '#', 'nope')\"/>"
        "</xsl:template></xsl:stylesheet>";
    const RenderResult r = transformBytes("<r/>", stylesheet);
    QVERIFY(!r.ok);
    QVERIFY2(r.messages.join(QLatin1Char('\n')).contains(QStringLiteral("nope")),
             qPrintable(r.messages.join(QLatin1Char('\n'))));
}

// Runs the tests without creating a GUI application.
QTEST_GUILESS_MAIN(TestRenderer)
#include "TestRenderer.moc"
