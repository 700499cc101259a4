#include "engine/BuiltinResources.h"
#include "engine/DesignSession.h"
#include "preview/web/PreviewWebView.h"
#include "tests/common/TestFiles.h"
#include "tests/common/WebPageWaits.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

using namespace brisolt;
using namespace brisolt::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Clicks the middle of an element with the mouse, as the user would.
void click(PreviewWebView& view, const QString& id)
{
    const QVariantList box =
        evaluate(view.page(),
                 u"(function(){var r=document.getElementById('%1')"
                 ".getBoundingClientRect();return [r.x+r.width/2,r.y+r.height/2];})()"_s.arg(id))
            .toList();
    QVERIFY(box.size() == 2);
    QWidget* target = view.view()->focusProxy();
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier,
                      QPoint(qRound(box.at(0).toDouble()), qRound(box.at(1).toDouble())));
}

// The first element of that name in a sample document.
QString sampleValue(const QString& sample, const QString& element)
{
    const QRegularExpression re(u"<%1>([^<]*)</%1>"_s.arg(element));
    return re.match(sample).captured(1);
}

QString windowsStyle(const QString& path)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path);
#else
    return u"C:"_s + QString(path).replace(u'/', u'\\');
#endif
}

} // namespace

class TestPreviewWebView : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // A document with an instruction for the QR fixture stylesheet, next to it.
    QString writeDocument(const QString& name, const QByteArray& id, bool withInstruction = true)
    {
        writeBytesOrFail(m_dir.filePath(u"qr.xslt"_s), readFixture(u"webview"_s, u"qr.xslt"_s));
        const QString path = m_dir.filePath(name);
        QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        if (withInstruction)
            xml += "<?xml-stylesheet type=\"text/xsl\" href=\"" +
                   QDir::toNativeSeparators(m_dir.filePath(u"qr.xslt"_s)).toUtf8() + "\"?>\n";
        xml += "<Invoice><ID>" + id + "</ID></Invoice>\n";
        writeBytesOrFail(path, xml);
        return path;
    }

    bool loadAndWait(PreviewWebView& view, const QString& address)
    {
        QSignalSpy loaded(&view, &PreviewWebView::pageLoaded);
        view.navigate(address);
        // Navigation returns before anything is rendered.
        if (!loaded.isEmpty() || !view.lastRender().html.isEmpty())
            return false;
        return loaded.wait(kLoadTimeout) && loaded.first().first().toBool();
    }

private slots:
    void initTestCase();
    void drawsTheQrCode_data();
    void drawsTheQrCode();
    void documentWithoutInstructionShowsItsTree();
    void missingDocumentShowsAnErrorPage();
    void blocksEverythingButItsPageAndData();
    void linksOpenOutside();
    void servesPagesAboveTwoMegabytes();
    void designedSampleInvoiceShowsItsQrCode();
};

void TestPreviewWebView::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestPreviewWebView::drawsTheQrCode_data()
{
    QTest::addColumn<QString>("address"); // %1: the document's path

    QTest::newRow("file:// and the path") << u"file://%1"_s;
    QTest::newRow("file:// and a Windows path") << u"windows"_s;
    QTest::newRow("file URL") << u"url"_s;
}

void TestPreviewWebView::drawsTheQrCode()
{
    QFETCH(QString, address);
    const QString path = writeDocument(u"dir with space/qr.xml"_s, "GIB2024000000001");
    if (address == u"windows"_s)
        address = u"file://"_s + windowsStyle(path);
    else if (address == u"url"_s)
        address = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    else
        address = address.arg(path);

    PreviewWebView view;
    view.resize(800, 600);
    view.show();
    QVERIFY(loadAndWait(view, address));
    QVERIFY2(view.showsRenderedPage(), qPrintable(view.lastRender().error));
    QCOMPARE(view.documentPath(), QDir::toNativeSeparators(path));
    QCOMPARE(view.page()->url().scheme(), QString::fromLatin1(PreviewWebView::schemeName()));

    QTRY_VERIFY_WITH_TIMEOUT(
        evaluate(view.page(), u"document.querySelectorAll('#qrcode canvas, #qrcode img').length"_s)
                .toInt() > 0,
        kLoadTimeout);
    QCOMPARE(evaluate(view.page(), u"document.getElementById('qrvalue').innerHTML"_s).toString(),
             u"GIB2024000000001"_s);
}

void TestPreviewWebView::documentWithoutInstructionShowsItsTree()
{
    const QString path = writeDocument(u"plain.xml"_s, "PLAIN", false);
    PreviewWebView view;
    QVERIFY(loadAndWait(view, u"file://"_s + path));
    QVERIFY(!view.showsRenderedPage());
    QCOMPARE(view.lastRender().kind, RenderKind::XmlTree);
    QVERIFY(evaluate(view.page(), u"document.getElementById('tree').textContent"_s)
                .toString()
                .contains(u"<ID>PLAIN</ID>"_s));
}

void TestPreviewWebView::missingDocumentShowsAnErrorPage()
{
    PreviewWebView view;
    QVERIFY(loadAndWait(view, u"file://"_s + m_dir.filePath(u"gone.xml"_s)));
    QVERIFY(!view.showsRenderedPage());
    QCOMPARE(view.lastRender().kind, RenderKind::Error);
    QVERIFY(evaluate(view.page(), u"document.getElementById('reason').textContent"_s)
                .toString()
                .contains(u"gone.xml"_s));
}

void TestPreviewWebView::blocksEverythingButItsPageAndData()
{
    const QString path = writeDocument(u"blocked.xml"_s, "B");
    PreviewWebView view;
    view.show();
    QSignalSpy blocked(&view, &PreviewWebView::requestBlocked);
    QVERIFY(loadAndWait(view, u"file://"_s + path));

    // Remote requests reach the interceptor and are refused there (the engine refuses file:
    // pictures of a page that is no file itself before they get that far).
    auto blockedUrls = [&] {
        QStringList urls;
        for (const QList<QVariant>& call : blocked)
            urls << call.first().toUrl().toString();
        return urls;
    };
    QTRY_VERIFY_WITH_TIMEOUT(blockedUrls().contains(u"http://example.invalid/pixel.png"_s),
                             kLoadTimeout);
    QVERIFY2(!blockedUrls().join(u' ').contains(u"data:"_s), qPrintable(blockedUrls().join(u' ')));
    QTRY_VERIFY_WITH_TIMEOUT(view.consoleMessages().join(u'\n').contains(u"file:///etc/hostname"_s),
                             kLoadTimeout);
    // The data: picture is loaded; the others are not.
    QTRY_COMPARE_WITH_TIMEOUT(
        evaluate(view.page(), u"document.getElementById('inline').naturalWidth"_s).toInt(), 1,
        kLoadTimeout);
    QCOMPARE(evaluate(view.page(), u"document.getElementById('remote').naturalWidth"_s).toInt(), 0);
    QCOMPARE(evaluate(view.page(), u"document.getElementById('local').naturalWidth"_s).toInt(), 0);
    // No storage for the page.
    QCOMPARE(evaluate(view.page(),
                      u"(function(){try{localStorage.setItem('a','b');return 'stored';}"
                      "catch(e){return 'refused';}})()"_s)
                 .toString(),
             u"refused"_s);
}

void TestPreviewWebView::linksOpenOutside()
{
    const QString path = writeDocument(u"links.xml"_s, "L");
    PreviewWebView view;
    view.resize(800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QList<QUrl> opened;
    view.setExternalLinkHandler([&](const QUrl& url) { opened << url; });
    QVERIFY(loadAndWait(view, u"file://"_s + path));
    const QUrl page = view.page()->url();

    click(view, u"credit"_s);
    QTRY_VERIFY_WITH_TIMEOUT(opened.contains(QUrl(u"https://example.com/credit"_s)), kLoadTimeout);
    click(view, u"blank"_s);
    QTRY_VERIFY_WITH_TIMEOUT(opened.contains(QUrl(u"https://example.com/blank"_s)), kLoadTimeout);
    // A link to a local file goes nowhere: the engine refuses it for a page of this scheme.
    click(view, u"file"_s);
    QTest::qWait(300);
    QCOMPARE(opened.size(), 2);

    // The preview stays where it was.
    QCOMPARE(view.page()->url(), page);
    QVERIFY(view.showsRenderedPage());
}

void TestPreviewWebView::servesPagesAboveTwoMegabytes()
{
    // About 3 MB of text: more than a data: URL or setHtml() can carry.
    const QByteArray id(3 * 1024 * 1024, 'Q');
    const QString path = writeDocument(u"large.xml"_s, id);
    PreviewWebView view;
    QVERIFY(loadAndWait(view, u"file://"_s + path));
    QVERIFY(view.showsRenderedPage());
    QCOMPARE(
        evaluate(view.page(), u"document.getElementById('qrvalue').textContent.length"_s).toInt(),
        id.size());
}

void TestPreviewWebView::designedSampleInvoiceShowsItsQrCode()
{
    // The invoice preview as the window runs it: default design, built-in sample, real view.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const std::unique_ptr<DesignSession> session =
        DesignSession::start(folder.filePath(u"program"_s), folder.filePath(u"backup"_s));
    PreviewWebView view;
    previewWithQrCode(*session, DocumentKind::Invoice, view);
    if (QTest::currentTestFailed())
        return;

    // #qrvalue holds the QR text: the invoice's data as JSON.
    const QString sample = builtinSample(DocumentKind::Invoice);
    const QVariantList qr =
        evaluate(view.page(), u"(function(){var d=JSON.parse(document.getElementById('qrvalue')"
                              ".textContent);return [d.no, d.ettn];})()"_s)
            .toList();
    QCOMPARE(qr.size(), 2);
    QCOMPARE(qr.at(0).toString(), sampleValue(sample, u"cbc:ID"_s));
    QCOMPARE(qr.at(1).toString(), sampleValue(sample, u"cbc:UUID"_s));
    QVERIFY(!qr.at(0).toString().isEmpty());
}

int main(int argc, char* argv[])
{
    PreviewWebView::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestPreviewWebView test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestPreviewWebView.moc"
