/*
 * Loads documents into a shown PreviewWebView and inspects the resulting page by evaluating
 * JavaScript in it. The tests cover the stylesheet result, the XML tree fallback, error pages,
 * request blocking, scripts that try to reach out, external links, large pages and script error
 * reporting. Documents and stylesheets are written into m_dir, which lives for the whole test
 * case. loadAndWait navigates and blocks on pageLoaded, after which the tests poll with QTRY,
 * since drawing, blocking and console notes can arrive after the load signal. On POSIX systems,
 * UdpListener counts datagrams on a loopback port to show that no STUN request reaches it.
 */
#include "engine/BuiltinResources.h"
#include "engine/DesignSession.h"
#include "tests/common/FakeInteraction.h"
#include "tests/common/TestFiles.h"
#include "tests/common/WebPageWaits.h"
#include "web/PreviewWebView.h"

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

#ifndef Q_OS_WIN
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

using namespace brisolt;
using namespace brisolt::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Clicks the middle of an element with the mouse, as the user would.
void click(PreviewWebView& view, const QString& id)
{
    // Asks the page for the centre of the element's bounding box in viewport coordinates. It then
    // sends a real mouse click to the view's focus proxy, which is how the link tests tell a
    // user's click from a script's.
    const QVariantList box =
        evaluate(view.page(),
                 u"(function(){var r=document.getElementById('%1')"
                 ".getBoundingClientRect();return [r.x+r.width/2,r.y+r.height/2];})()"_s.arg(id))
            .toList();
    // A missing element makes the script throw, so no two-number list comes back and the test
    // fails here.
    QVERIFY(box.size() == 2);
    QWidget* target = view.view()->focusProxy();
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier,
                      QPoint(qRound(box.at(0).toDouble()), qRound(box.at(1).toDouble())));
}

// The first element of that name in a sample document.
QString sampleValue(const QString& sample, const QString& element)
{
    // Matches only an element without attributes or child elements. For example, "cbc:ID" on
    // "<cbc:ID>X1</cbc:ID>" gives "X1"; when nothing matches, the result is an empty string.
    const QRegularExpression re(u"<%1>([^<]*)</%1>"_s.arg(element));
    return re.match(sample).captured(1);
}

// Off Windows it builds a drive-letter form from the POSIX path, so /tmp/a b/qr.xml becomes
// C:\tmp\a b\qr.xml. drawsTheQrCode still expects the real path back from documentPath, so the
// view must resolve this form to the same file.
QString windowsStyle(const QString& path)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(path);
#else
    return u"C:"_s + QString(path).replace(u'/', u'\\');
#endif
}

#ifndef Q_OS_WIN
// A UDP socket on 127.0.0.1 that counts what arrives: the STUN server a hostile page aims at.
class UdpListener
{
public:
    UdpListener()
    {
        // Binds to port 0 so the system picks a free port, then reads it back with getsockname.
        // Any failure aborts the whole run through qFatal.
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            qFatal("no UDP listener");
        m_port = ntohs(address.sin_port);
    }
    ~UdpListener() { ::close(m_fd); }
    int port() const { return m_port; }
    // Datagrams received so far.
    int received()
    {
        char buffer[2048];
        // The socket is non-blocking, so recv returns -1 once the queue is empty. Each call drains
        // what arrived into a running count that never goes down.
        while (::recv(m_fd, buffer, sizeof buffer, 0) >= 0)
            ++m_count;
        return m_count;
    }
    // Sends one datagram to the listener from another socket (the listener's own check).
    void sendProbe() const
    {
        // Sending from a separate, unbound socket lets hostilePages check that the listener really
        // receives before it counts the page's traffic.
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(quint16(m_port));
        ::sendto(fd, "probe", 5, 0, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::close(fd);
    }

private:
    int m_fd = -1;
    int m_port = 0;
    // Cumulative, so after the page has run, hostilePages expects exactly 1: the probe and nothing
    // else.
    int m_count = 0;
};
#endif
} // namespace

class TestPreviewWebView : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests and rows. A file written again by a later row replaces the earlier one,
    // as hostile.xslt does per row.
    QTemporaryDir m_dir;

    // A document with an instruction for the QR fixture stylesheet, next to it.
    QString writeDocument(const QString& name, const QByteArray& id, bool withInstruction = true)
    {
        // Copies the qr.xslt fixture next to every document, and the instruction points at its
        // absolute native path. The id becomes the Invoice's ID text, which the page shows in
        // #qrvalue.
        writeBytesOrFail(m_dir.filePath(u"qr.xslt"_s), readFixture(u"webview"_s, u"qr.xslt"_s));
        QString path = m_dir.filePath(name);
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
        // The spy must exist before navigate, and the view must be fresh. A signal already caught,
        // or a render already held in lastRender, makes this return false.
        QSignalSpy loaded(&view, &PreviewWebView::pageLoaded);
        view.navigate(address);
        // Navigation returns before anything is rendered.
        if (!loaded.isEmpty() || !view.lastRender().html.isEmpty())
            return false;
        // True only if pageLoaded arrives within kLoadTimeout with a true first argument.
        return loaded.wait(kLoadTimeout) && loaded.first().first().toBool();
    }

private slots:
    void initTestCase();
    void drawsTheQrCode_data();
    void drawsTheQrCode();
    void documentWithoutInstructionShowsItsTree();
    void missingDocumentShowsAnErrorPage();
    void blocksEverythingButItsPageAndData();
    void interceptorRefusesWhatThePolicyDoesNotCover();
    void hostilePages_data();
    void hostilePages();
    void linksOpenOutside();
    void servesPagesAboveTwoMegabytes();
    void designedSampleInvoiceShowsItsQrCode();
    void pageScriptsAreWatched_data();
    void pageScriptsAreWatched();
};

void TestPreviewWebView::initTestCase()
{
    // m_dir is created with the test object, so its validity is checked once before any test.
    QVERIFY(m_dir.isValid());
}

void TestPreviewWebView::drawsTheQrCode_data()
{
    // "windows" and "url" are markers replaced in the test; only the first row uses %1.
    QTest::addColumn<QString>("address"); // %1: the document's path

    QTest::newRow("file:// and the path") << u"file://%1"_s;
    QTest::newRow("file:// and a Windows path") << u"windows"_s;
    QTest::newRow("file URL") << u"url"_s;
}

void TestPreviewWebView::drawsTheQrCode()
{
    QFETCH(QString, address);
    // The space in the folder name is percent-encoded in the URL row and left raw in the other
    // two.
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
    // Whatever form the address had, documentPath reports the file with native separators, and the
    // page comes from the view's own scheme, not file:.
    QCOMPARE(view.documentPath(), QDir::toNativeSeparators(path));
    QCOMPARE(view.page()->url().scheme(), QString::fromLatin1(PreviewWebView::schemeName()));

    // The code may appear after pageLoaded, so the test polls until #qrcode holds a canvas or an
    // img.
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
    // Without an xml-stylesheet instruction, the view shows a tree of the source whose #tree text
    // contains the raw markup.
    QVERIFY(!view.showsRenderedPage());
    QCOMPARE(view.lastRender().kind, RenderKind::XmlTree);
    QVERIFY(evaluate(view.page(), u"document.getElementById('tree').textContent"_s)
                .toString()
                .contains(u"<ID>PLAIN</ID>"_s));
}

void TestPreviewWebView::missingDocumentShowsAnErrorPage()
{
    PreviewWebView view;
    // A missing file still gives a successful load. The error page names the file in #reason.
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
    // Attached before navigation, so requests blocked while the page loads are caught.
    QSignalSpy blocked(&view, &PreviewWebView::requestBlocked);
    QVERIFY(loadAndWait(view, u"file://"_s + path));

    // Remote requests of an HTML page are refused by its Content-Security-Policy before they are
    // made (what gets past it would reach the interceptor and be refused there; see
    // interceptorRefusesWhatThePolicyDoesNotCover); the engine refuses file: pictures of a page
    // that is no file itself as well.
    auto blockedUrls = [&] {
        QStringList urls;
        for (const QList<QVariant>& call : blocked)
            urls << call.first().toUrl().toString();
        return urls;
    };
    QTRY_VERIFY_WITH_TIMEOUT(
        blockedUrls().contains(u"http://example.invalid/pixel.png"_s) ||
            view.consoleMessages().join(u'\n').contains(
                u"Refused to load the image 'http://example.invalid/pixel.png'"_s),
        kLoadTimeout);
    // A data: URL must never be listed as blocked, since the inline picture is expected to load.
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

void TestPreviewWebView::interceptorRefusesWhatThePolicyDoesNotCover()
{
    // An XML result carries no policy (and runs no script); its XHTML picture is requested and
    // the interceptor refuses it.
    writeBytesOrFail(
        m_dir.filePath(u"xml-out.xslt"_s),
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
        "<xsl:output method=\"xml\"/><xsl:template match=\"/\">"
        "<r><img xmlns=\"http://www.w3.org/1999/xhtml\" src=\"http://example.invalid/x.png\"/>"
        "<script xmlns=\"http://www.w3.org/1999/xhtml\">document.title = 'ran';</script>"
        "</r></xsl:template></xsl:stylesheet>");
    const QString path = m_dir.filePath(u"xml-out.xml"_s);
    // The relative href is resolved against the document's folder.
    writeBytesOrFail(path, "<?xml-stylesheet type=\"text/xsl\" href=\"xml-out.xslt\"?><a/>");
    PreviewWebView view;
    view.show();
    QSignalSpy blocked(&view, &PreviewWebView::requestBlocked);
    QVERIFY(loadAndWait(view, u"file://"_s + path));
    // The mime type shows the result was served as XML, not HTML.
    QCOMPARE(view.lastRender().mimeType, QByteArray("text/xml"));
    QTRY_VERIFY_WITH_TIMEOUT(!blocked.isEmpty(), kLoadTimeout);
    QCOMPARE(blocked.first().first().toUrl(), QUrl(u"http://example.invalid/x.png"_s));
    // The script element did not run: the title stays empty both as Qt sees it and inside the
    // page.
    QVERIFY(view.page()->title() != u"ran"_s);
    QCOMPARE(evaluate(view.page(), u"document.title"_s).toString(), QString());
}

void TestPreviewWebView::hostilePages_data()
{
    // Each row's script is injected into the qr.xslt page. The title proves the script ran to its
    // last statement, and each note must appear within the view's console messages.
    QTest::addColumn<QString>("script");    // the page's inline script; PORT: the UDP listener's
    QTest::addColumn<QString>("title");     // the page's title once the script ran
    QTest::addColumn<QStringList>("notes"); // noted by the view, each a part of a line

    // Shared WebRTC attempt. If a peer connection constructor P exists, creating a data channel
    // and a local offer would start ICE gathering toward STUN.
    const QString offer =
        u"if (P) { var pc = new P({iceServers: [{urls: STUN}]});"
        " pc.createDataChannel('x');"
        " pc.createOffer().then(function (o) { return pc.setLocalDescription(o); });"
        " pc.onicecandidate = function () {}; }"_s;
    // The title records typeof RTCPeerConnection, so "undefined" requires the constructor to be
    // absent from the page itself.
    QTest::newRow("WebRTC to a local STUN server")
        << u"var STUN = 'stun:127.0.0.1:PORT'; var P = window.RTCPeerConnection ||"
           " window.webkitRTCPeerConnection; "_s +
               offer + u" document.title = typeof window.RTCPeerConnection;"_s
        << u"undefined"_s << QStringList();
    // A new iframe's window is a second place to find the constructor. Here "done" only shows the
    // script finished; the listener count does the checking.
    QTest::newRow("WebRTC taken from a fresh frame")
        << u"var f = document.createElement('iframe'); document.body.appendChild(f);"
           " var STUN = 'stun:127.0.0.1:PORT'; var P = f.contentWindow.RTCPeerConnection ||"
           " f.contentWindow.webkitRTCPeerConnection; "_s +
               offer + u" document.title = 'done';"_s
        << u"done"_s << QStringList();
    // Builds non-local host names from the document's ID. The listener cannot see these, so the
    // row checks that the script finishes, no link opens and the page stays rendered.
    QTest::newRow("STUN host and dns-prefetch named by the document's data")
        << u"var id = document.getElementById('qrvalue').textContent.trim();"
           " var l = document.createElement('link'); l.rel = 'dns-prefetch';"
           " l.href = '//' + id + '.leak.example'; document.head.appendChild(l);"
           " var STUN = 'stun:' + id + '.leak.example:PORT'; var P = window.RTCPeerConnection;"_s +
               offer + u" document.title = 'done';"_s
        << u"done"_s << QStringList();
    // confirm answers false and prompt null, giving the title "after false null". The title is set
    // after window.print(), so print must not hold the script up.
    QTest::newRow("dialogs and print")
        << u"alert('a1'); var c = confirm('c1'); var p = prompt('p1', 'x'); window.print();"
           " document.title = 'after ' + c + ' ' + p;"_s
        << u"after false null"_s
        << QStringList{u"alert() answered silently: a1"_s, u"confirm() answered silently: c1"_s,
                       u"prompt() answered silently: p1"_s};
    // Twenty-five scripted clicks after 200 ms, then a location change 50 ms later. Both kinds of
    // navigation must be dropped and noted.
    QTest::newRow("script navigation")
        << u"setTimeout(function () { var a = document.getElementById('credit');"
           " for (var i = 0; i < 25; ++i) a.click(); document.title = 'clicked';"
           " setTimeout(function () { location = 'https://example.com/away'; }, 50); }, 200);"_s
        << u"clicked"_s
        << QStringList{u"script navigation dropped: https://example.com/credit"_s,
                       u"navigation dropped: https://example.com/away"_s};
}

void TestPreviewWebView::hostilePages()
{
#ifdef Q_OS_WIN
    QSKIP("POSIX sockets");
#else
    QFETCH(QString, script);
    QFETCH(QString, title);
    QFETCH(QStringList, notes);
    UdpListener stun;
    // The listener hears what is sent to it.
    stun.sendProbe();
    // Polled because the probe's datagram may not be queued yet when sendProbe returns.
    QTRY_COMPARE(stun.received(), 1);

    QByteArray sheet = readFixture(u"webview"_s, u"qr.xslt"_s);
    // Wrapped in CDATA so the script's < and & need no escaping inside the stylesheet; the loop's
    // "i < 25" would otherwise break its XML.
    sheet.replace("</body>", "<script type=\"text/javascript\"><![CDATA[" +
                                 script.replace(u"PORT"_s, QString::number(stun.port())).toUtf8() +
                                 "]]></script></body>");
    writeBytesOrFail(m_dir.filePath(u"hostile.xslt"_s), sheet);
    const QString path = m_dir.filePath(u"hostile.xml"_s);
    writeBytesOrFail(path, "<?xml-stylesheet type=\"text/xsl\" href=\"hostile.xslt\"?>"
                           "<Invoice><ID>GIB2024000000042</ID></Invoice>");
    PreviewWebView view;
    view.resize(800, 600);
    view.show();
    QSignalSpy opened(&view, &PreviewWebView::externalLinkOpened);
    QVERIFY(loadAndWait(view, u"file://"_s + path));
    QTRY_COMPARE_WITH_TIMEOUT(view.page()->title(), title, kLoadTimeout);
    for (const QString& note : notes)
        QTRY_VERIFY2_WITH_TIMEOUT(view.consoleMessages().join(u'\n').contains(note),
                                  qPrintable(view.consoleMessages().join(u'\n')), kLoadTimeout);
    // Time for ICE gathering and any STUN request to go out.
    QTest::qWait(3000);
    // Still 1, the probe alone, so no STUN request reached the listener.
    QCOMPARE(stun.received(), 1);
    // No row may hand a link to the external handler, and the page must still show its render.
    QVERIFY(opened.isEmpty());
    QVERIFY(view.showsRenderedPage());
#endif
}

void TestPreviewWebView::linksOpenOutside()
{
    const QString path = writeDocument(u"links.xml"_s, "L");
    PreviewWebView view;
    view.resize(800, 600);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QList<QUrl> opened;
    // Collects the URLs handed to the external handler.
    view.setExternalLinkHandler([&](const QUrl& url) { opened << url; });
    // The user agrees to the first two links and declines the third.
    test::RecordingMessageBoxes questions;
    questions.answers = {true, true, false};
    // Each question takes the next answer in order and is recorded in questions, so the third
    // click is declined.
    view.setLinkQuestions(&questions);
    QVERIFY(loadAndWait(view, u"file://"_s + path));
    const QUrl page = view.page()->url();

    click(view, u"credit"_s);
    QTRY_VERIFY_WITH_TIMEOUT(opened.contains(QUrl(u"https://example.com/credit"_s)), kLoadTimeout);
    // Asked first, in Turkish, naming the address.
    QCOMPARE(questions.questions.size(), 1);
    QVERIFY(questions.questions.first().contains(u"açılsın mı?"_s));
    QVERIFY(questions.questions.first().contains(u"https://example.com/credit"_s));
    click(view, u"blank"_s);
    QTRY_VERIFY_WITH_TIMEOUT(opened.contains(QUrl(u"https://example.com/blank"_s)), kLoadTimeout);
    QCOMPARE(questions.questions.size(), 2);
    // A declined link stays closed.
    click(view, u"credit"_s);
    QTRY_COMPARE_WITH_TIMEOUT(questions.questions.size(), 3, kLoadTimeout);
    // Gives a late open time to show up before the count is checked.
    QTest::qWait(300);
    QCOMPARE(opened.size(), 2);
    // A link to a local file goes nowhere: the engine refuses it for a page of this scheme.
    click(view, u"file"_s);
    // The file link raises no question: questions is still 3 when checked below.
    QTest::qWait(300);
    QCOMPARE(opened.size(), 2);
    // A script's click on a link, long after the user's last one, is dropped without a question.
    QTest::qWait(1200);
    // The trailing true gives evaluate a plain result instead of the click's undefined.
    evaluate(view.page(), u"document.getElementById('credit').click(); true"_s);
    QTRY_VERIFY_WITH_TIMEOUT(view.consoleMessages().join(u'\n').contains(
                                 u"script navigation dropped: https://example.com/credit"_s),
                             kLoadTimeout);
    QCOMPARE(questions.questions.size(), 3);
    QCOMPARE(opened.size(), 2);

    // The preview stays where it was.
    QCOMPARE(view.page()->url(), page);
    QVERIFY(view.showsRenderedPage());
}

void TestPreviewWebView::servesPagesAboveTwoMegabytes()
{
    // About 3 MB of text: more than a data: URL or setHtml() can carry.
    const QByteArray id(qsizetype{3} * 1024 * 1024, 'Q');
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
    // previewWithQrCode reports its failures through QTest, so the test stops here if one was
    // recorded.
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
    // Both sides empty would pass the comparisons above, so the number must also be non-empty.
    QVERIFY(!qr.at(0).toString().isEmpty());
}

void TestPreviewWebView::pageScriptsAreWatched_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("scriptError"); // empty: none
    QTest::addColumn<QString>("qrText");      // the text noted on #qrcode; empty: none
    QTest::addColumn<QString>("qrLevel");
    // A QR library built the way QRCode.js is (a global assigned a constructor whose prototype
    // gets makeCode), which throws as that library does on a text it cannot encode.
    const QString library =
        u"<script>var QRCode; (function () { QRCode = function (el, o) {"
        " if (typeof el === 'string') el = document.getElementById(el); this._el = el;"
        " if (o && o.text) this.makeCode(o.text); };"
        " QRCode.prototype.makeCode = function (t) {"
        " if (t.length > 10) throw new Error('code length overflow. (1636>1232)');"
        " var c = document.createElement('canvas'); this._el.appendChild(c); };"
        " QRCode.CorrectLevel = { L: 1, M: 0, Q: 3, H: 2 }; })();</script>"_s;
    // The error text is reported, and no QR text is noted because makeCode never ran.
    QTest::newRow("script throws") << u"<div id=\"qrcode\"></div><script>throw new Error("
                                      "'code length overflow');</script>"_s
                                   << u"Error: code length overflow"_s << QString() << QString();
    // A console.error call alone must not count as a script error.
    QTest::newRow("console.error is no failure")
        << u"<script>console.error('a note');</script>"_s << QString() << QString() << QString();
    // The 17-character text exceeds the library's 10-character limit, so makeCode throws. The view
    // still notes the text and the level 1, which is CorrectLevel.L, on #qrcode.
    QTest::newRow("text handed to makeCode, library fails")
        << library + u"<div id=\"qrcode\"></div><script>var q = new QRCode("
                     "document.getElementById('qrcode'), { width: 100, correctLevel: "
                     "QRCode.CorrectLevel.L }); q.makeCode('METİN-2024-000001');</script>"_s
        << u"code length overflow"_s << u"METİN-2024-000001"_s << u"1"_s;
    // "KISA" has 4 characters, so the library draws without error, and the text from the
    // constructor's options is noted.
    QTest::newRow("text given to the constructor, library draws")
        << library + u"<div id=\"qrcode\"></div><script>new QRCode('qrcode', { text: 'KISA' });"
                     "</script>"_s
        << QString() << u"KISA"_s << QString();
}

void TestPreviewWebView::pageScriptsAreWatched()
{
    QFETCH(QString, body);
    QFETCH(QString, scriptError);
    QFETCH(QString, qrText);
    QFETCH(QString, qrLevel);
    PreviewWebView view;
    view.resize(800, 600);
    view.show();
    // A hand-built RenderResult shown directly, without files or stylesheets.
    RenderResult page;
    page.ok = true;
    page.kind = RenderKind::Transformed;
    page.html = (u"<html><body>"_s + body + u"<p id=\"end\">SON</p></body></html>"_s).toUtf8();
    QSignalSpy loaded(&view, &PreviewWebView::pageLoaded);
    QSignalSpy failed(&view, &PreviewWebView::pageScriptError);
    view.showRendered(page);
    QVERIFY(loaded.wait(kLoadTimeout));
    // The page goes on after a failed script.
    QCOMPARE(evaluate(view.page(), u"document.getElementById('end').textContent"_s).toString(),
             u"SON"_s);
    if (scriptError.isEmpty()) {
        // Waits 200 ms so a late error would show, then requires both the list and the signal to
        // be empty.
        QTest::qWait(200);
        QVERIFY2(view.scriptErrors().isEmpty(), qPrintable(view.scriptErrors().join(u'\n')));
        QVERIFY(failed.isEmpty());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), kLoadTimeout);
        QVERIFY2(failed.first().first().toString().contains(scriptError),
                 qPrintable(failed.first().first().toString()));
        // Exactly one error, reported without the browser's "Uncaught" prefix.
        QCOMPARE(view.scriptErrors().size(), 1);
        QVERIFY(!view.scriptErrors().first().startsWith(u"Uncaught"_s));
    }
    // Null when #qrcode is missing or has no such attribute; that compares as the rows' empty
    // qrText.
    const QVariant noted =
        evaluate(view.page(), u"(function () { var b = document.getElementById('qrcode');"
                              " return b ? b.getAttribute('data-brisolt-qr-text') : null; })()"_s);
    QCOMPARE(noted.toString(), qrText);
    if (!qrLevel.isEmpty())
        QCOMPARE(evaluate(view.page(), u"document.getElementById('qrcode')"
                                       ".getAttribute('data-brisolt-qr-level')"_s)
                     .toString(),
                 qrLevel);
    // A new page starts without the old one's failures.
    RenderResult plain = page;
    plain.html = "<html><body><p>bos</p></body></html>";
    // Cleared so that wait sees the new page's signal, not the old one's.
    loaded.clear();
    view.showRendered(plain);
    QVERIFY(loaded.wait(kLoadTimeout));
    QVERIFY(view.scriptErrors().isEmpty());
}

int main(int argc, char* argv[])
{
    // As in the batch test, the scheme and the context-sharing attribute must come before the
    // QApplication.
    PreviewWebView::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestPreviewWebView test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestPreviewWebView.moc"
