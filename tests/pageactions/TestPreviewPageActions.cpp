/*
 * Exercises the save-as-PDF and print commands that PreviewPageActions attaches to a
 * PreviewWebView, first on bare browsers and then inside the design window. Each test builds a
 * browser, scripted file dialogs and recording message boxes, and hands all three to
 * PreviewPageActions. It loads a page, either through runPreview on the one DesignSession shared
 * by the whole run or by navigating to a fixture file, and then drives the actions. The print
 * dialog is replaced through setPrintDialog, so printing can be redirected into a PDF file or
 * cancelled without a window. Where the output must be checked beyond its first bytes, external
 * tools turn the PDF into text or a 300 dpi picture and read its QR code back, and the test is
 * skipped when they are not on the path.
 */
#include "engine/BuiltinResources.h"
#include "engine/DesignSession.h"
#include "preview/PreviewCommands.h"
#include "tests/common/WebPageWaits.h"
#include "ui/TfrmBrisolt.h"
#include "web/PreviewPageActions.h"
#include "web/PreviewWebView.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QXmlStreamReader>

using namespace brisolt;
using namespace brisolt::test;

namespace {

// Milliseconds allowed for a page load, a save, a print or an external tool; the cancellation
// tests wait only one second instead, because they expect nothing to arrive.
constexpr int kTimeout = 60000;
// Fixture folder, built at compile time from the test data macro; it ends with a slash so that a
// file name can be appended directly.
const QString kDataDir = QStringLiteral(BRISOLT_TEST_DATA_DIR "/pageactions/");

// True when the named program cannot be found on the executable search path.
bool toolMissing(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty();
}

// Runs a program to completion and returns its standard output decoded as UTF-8; the exit code is
// never looked at, so a program that fails or cannot start yields an empty or partial string,
// which the callers' later comparisons then reject.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(kTimeout);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The invoice number: the ID element directly below the document's root.
QString documentNumber(const QString& xml)
{
    QXmlStreamReader reader(xml);
    // Counts open elements: the root is depth 1 and its children depth 2, so an ID nested deeper,
    // inside some child element, is passed over.
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            if (++depth == 2 && reader.name() == u"ID")
                return reader.readElementText().trimmed();
        } else if (reader.isEndElement()) {
            --depth;
        }
    }
    // Reached when the root has no ID child or the XML cannot be parsed, in which case the empty
    // result makes the caller's non-empty check fail.
    return QString();
}

} // namespace

// Test object whose private slots QTest runs in declaration order, each on fresh browsers but on
// the same session and temporary folder.
class TestPreviewPageActions : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void contextMenuHoldsOnlyThePageCommands();
    void commandsActOnlyOnARenderedPage();
    void savePdfWritesTheShownPageWithItsQrCode();
    void savePdfCancelledWritesNothing();
    void savePdfFailuresAreShown_data();
    void savePdfFailuresAreShown();
    void printGoesToTheChosenPrinter();
    void senderPagesArePrintedAsTheyStand_data();
    void senderPagesArePrintedAsTheyStand();
    void printCancelledPrintsNothing();
    void ctrlPPrintsTheVisibleTab();
    void designWindowOffersThePageCommands();

private:
    // Runs the invoice preview of a fresh session into `browser` and waits for the page.
    bool previewInvoice(PreviewWebView& browser);
    // Navigates the browser to a file under kDataDir and waits for the load; true only if the page
    // reported success.
    bool showFixture(PreviewWebView& browser, const QString& name);

    // Holds the session's files and every PDF and picture the tests write; it is removed when the
    // test object is destroyed.
    QTemporaryDir m_dir;
    // Started once in initTestCase and reused by every preview, so whatever the session holds
    // persists from one test function to the next.
    std::unique_ptr<DesignSession> m_session;
};

void TestPreviewPageActions::initTestCase()
{
    // Without a valid temporary folder every later path points nowhere, so the run stops here.
    QVERIFY(m_dir.isValid());
    m_session = DesignSession::start(m_dir.filePath(QStringLiteral("program")),
                                     m_dir.filePath(QStringLiteral("backup")));
}

bool TestPreviewPageActions::previewInvoice(PreviewWebView& browser)
{
    // The spy is set up before the preview starts, so the load that runPreview sets off is not
    // missed.
    QSignalSpy loaded(&browser, &PreviewWebView::pageLoaded);
    RecordingMessageBoxes messages;
    // On failure the error is logged and false returned, so the caller's QVERIFY fails with the
    // reason in the log.
    if (const Result<void> shown = runPreview(*m_session, DocumentKind::Invoice, messages, browser);
        !shown) {
        qWarning() << "preview failed:" << shown.error();
        return false;
    }
    // The first emission's boolean argument tells whether the page loaded; a timeout and a failed
    // load both give false.
    return loaded.wait(kTimeout) && loaded.first().first().toBool();
}

bool TestPreviewPageActions::showFixture(PreviewWebView& browser, const QString& name)
{
    QSignalSpy loaded(&browser, &PreviewWebView::pageLoaded);
    browser.navigate(QStringLiteral("file://") + kDataDir + name);
    return loaded.wait(kTimeout) && loaded.first().first().toBool();
}

void TestPreviewPageActions::contextMenuHoldsOnlyThePageCommands()
{
    PreviewWebView browser;
    ScriptedFileDialogs dialogs;
    RecordingMessageBoxes messages;
    PreviewPageActions actions(&browser, dialogs, messages);
    QWebEngineView* view = browser.view();
    // ActionsContextMenu makes the view's right-click menu consist of its actions, so the next
    // comparison proves the menu holds exactly these two commands, in this order.
    QCOMPARE(view->contextMenuPolicy(), Qt::ActionsContextMenu);
    QCOMPARE(view->actions(), (QList<QAction*>{actions.savePdfAction(), actions.printAction()}));
    QCOMPARE(actions.savePdfAction()->text(), QStringLiteral("PDF olarak kaydet..."));
    QCOMPARE(actions.printAction()->text(), QStringLiteral("Yazdır..."));
    // Both shortcut comparisons pass only where the platform's standard Print key is Ctrl+P, which
    // the keyboard tests further down rely on.
    QCOMPARE(actions.printAction()->shortcut(), QKeySequence(QKeySequence::Print));
    QCOMPARE(actions.printAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
}

void TestPreviewPageActions::commandsActOnlyOnARenderedPage()
{
    PreviewWebView browser;
    ScriptedFileDialogs dialogs;
    const QString target = m_dir.filePath(QStringLiteral("never.pdf"));
    // The path the save dialog would answer with, if it were ever asked.
    dialogs.saveFiles = {target};
    RecordingMessageBoxes messages;
    PreviewPageActions actions(&browser, dialogs, messages);
    bool printDialogShown = false;
    // Records whether the print dialog is ever reached; answering false would cancel anyway.
    actions.setPrintDialog([&](QPrinter*) {
        printDialogShown = true;
        return false;
    });
    // Nothing is loaded yet, so both commands start disabled.
    QVERIFY(!actions.savePdfAction()->isEnabled());
    QVERIFY(!actions.printAction()->isEnabled());

    QVERIFY(previewInvoice(browser));
    QVERIFY(actions.canAct());
    QVERIFY(actions.savePdfAction()->isEnabled());
    QVERIFY(actions.printAction()->isEnabled());

    // A document without a stylesheet is shown as its XML tree: nothing to save or print.
    QVERIFY(showFixture(browser, QStringLiteral("plain.xml")));
    QVERIFY(!actions.savePdfAction()->isEnabled());
    QVERIFY(!actions.printAction()->isEnabled());
    // Triggering the disabled actions and calling savePdf and print directly must all do nothing,
    // so the commands check the page themselves rather than relying only on the actions being
    // disabled.
    actions.savePdfAction()->trigger();
    actions.printAction()->trigger();
    actions.savePdf();
    actions.print();
    QVERIFY(dialogs.saveCalls.isEmpty());
    QVERIFY(!printDialogShown);
    QVERIFY(!QFileInfo::exists(target));
}

void TestPreviewPageActions::savePdfWritesTheShownPageWithItsQrCode()
{
    PreviewWebView browser;
    ScriptedFileDialogs dialogs;
    const QString target = m_dir.filePath(QStringLiteral("fatura.pdf"));
    dialogs.saveFiles = {target};
    RecordingMessageBoxes messages;
    PreviewPageActions actions(&browser, dialogs, messages);
    QVERIFY(previewInvoice(browser));

    // pdfSaved carries the path that was written.
    QSignalSpy saved(&actions, &PreviewPageActions::pdfSaved);
    actions.savePdfAction()->trigger();
    QVERIFY(saved.wait(kTimeout));
    QCOMPARE(saved.first().first().toString(), target);
    QCOMPARE(dialogs.saveCalls.size(), 1);
    // The proposed name is the document's number, as invoices are filed.
    const QString number = documentNumber(builtinSample(DocumentKind::Invoice));
    QVERIFY(!number.isEmpty());
    // The save dialog is given the proposed file name, the filter and the default suffix, in that
    // order.
    QCOMPARE(dialogs.saveCalls.first(),
             (QStringList{number + QStringLiteral(".pdf"), QStringLiteral("PDF Dosyaları|*.pdf"),
                          QStringLiteral("pdf")}));
    QVERIFY(messages.errors.isEmpty());
    QFile pdf(target);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // Every PDF begins with the %PDF- header, so five bytes show that a PDF was written without
    // parsing it.
    QVERIFY(pdf.read(5) == "%PDF-");
    pdf.close();

    // Everything below needs the external tools; without them the test is skipped, not failed,
    // after the PDF itself has already been checked.
    if (toolMissing("pdftotext") || toolMissing("pdftoppm") || toolMissing("zbarimg"))
        QSKIP("pdftotext, pdftoppm and zbarimg (poppler-utils, zbar-tools) are needed; "
              "scripts/setup installs them");
    // With "-" as its output, pdftotext writes the text to standard output, which must contain the
    // invoice number.
    QVERIFY(run(QStringLiteral("pdftotext"), {target, QStringLiteral("-")}).contains(number));
    // pdftoppm writes one PNG per page, named after the prefix with a page suffix, so the single
    // page lands in fatura-1.png.
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), target,
         m_dir.filePath(QStringLiteral("fatura"))});
    const QString qr =
        run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"),
                                        m_dir.filePath(QStringLiteral("fatura-1.png"))});
    // The value the page itself holds in its qrvalue element is what the printed code must decode
    // to.
    const QVariant expected = evaluate(
        browser.page(), QStringLiteral("document.getElementById('qrvalue').textContent"), kTimeout);
    QVERIFY(!expected.toString().isEmpty());
    QCOMPARE(qr.trimmed(), expected.toString());
}

void TestPreviewPageActions::savePdfCancelledWritesNothing()
{
    PreviewWebView browser;
    ScriptedFileDialogs dialogs; // answers with an empty path: the user cancelled
    RecordingMessageBoxes messages;
    PreviewPageActions actions(&browser, dialogs, messages);
    QVERIFY(previewInvoice(browser));
    QSignalSpy saved(&actions, &PreviewPageActions::pdfSaved);
    // With no scripted answer the dialog is still asked exactly once.
    actions.savePdf();
    QCOMPARE(dialogs.saveCalls.size(), 1);
    // A second without pdfSaved shows that no save follows a cancelled dialog; wait returns false
    // when nothing arrives.
    QVERIFY(!saved.wait(1000));
    QVERIFY(messages.errors.isEmpty());
}

void TestPreviewPageActions::savePdfFailuresAreShown_data()
{
    QTest::addColumn<QString>("fixture"); // empty: the designed invoice
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("message");
    // The target is relative to the temporary folder and passes through a folder that does not
    // exist, so the write must fail and the error must name that folder.
    QTest::newRow("unwritable file") << QString() << QStringLiteral("no-such-folder/fatura.pdf")
                                     << QStringLiteral("no-such-folder");
}

void TestPreviewPageActions::savePdfFailuresAreShown()
{
    QFETCH(QString, fixture);
    QFETCH(QString, target);
    QFETCH(QString, message);
    PreviewWebView browser;
    ScriptedFileDialogs dialogs;
    RecordingMessageBoxes messages;
    PreviewPageActions actions(&browser, dialogs, messages);
    QVERIFY(fixture.isEmpty() ? previewInvoice(browser) : showFixture(browser, fixture));
    QVERIFY(actions.canAct());

    const QString path = m_dir.filePath(target);
    QString error;
    bool done = false;
    QSignalSpy saved(&actions, &PreviewPageActions::pdfSaved);
    // savePdfTo skips the dialog and reports through the callback, with an empty string on success
    // and the error text otherwise.
    actions.savePdfTo(path, [&](const QString& e) {
        error = e;
        done = true;
    });
    // qWaitFor keeps the event loop running while the page is rendered and written.
    QVERIFY(QTest::qWaitFor([&] { return done; }, kTimeout));
    QVERIFY2(error.contains(message), qPrintable(error));
    // The same text must also have been shown to the user, exactly once.
    QCOMPARE(messages.errors, QStringList{error});
    QVERIFY(saved.isEmpty());
    // A failed save leaves no partial file behind.
    QVERIFY(!QFileInfo::exists(path));
}

void TestPreviewPageActions::printGoesToTheChosenPrinter()
{
    PreviewWebView browser;
    ScriptedFileDialogs dialogs;
    RecordingMessageBoxes messages;
    PreviewPageActions actions(&browser, dialogs, messages);
    const QString out = m_dir.filePath(QStringLiteral("printed.pdf"));
    QPageLayout offered;
    // The hook sees the printer before anything is printed: it records the layout offered and
    // redirects the output into a PDF file, and returning true lets printing go ahead.
    actions.setPrintDialog([&](QPrinter* printer) {
        offered = printer->pageLayout();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(out);
        return true;
    });
    QVERIFY(previewInvoice(browser));
    QSignalSpy printed(&actions, &PreviewPageActions::printed);
    actions.printAction()->trigger();
    QVERIFY(printed.wait(kTimeout));
    // The printed signal's argument reports whether printing succeeded.
    QCOMPARE(printed.first().first().toBool(), true);
    QCOMPARE(offered.pageSize().id(), QPageSize::A4);
    QVERIFY(messages.errors.isEmpty());
    QFile file(out);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    // The print command is enabled again once printing has finished.
    QVERIFY(actions.printAction()->isEnabled());
    file.close();

    // What went to the printer is the page with its QR code drawn.
    if (toolMissing("pdftoppm") || toolMissing("zbarimg"))
        QSKIP("pdftoppm and zbarimg (poppler-utils, zbar-tools) are needed; scripts/setup installs "
              "them");
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), out,
         m_dir.filePath(QStringLiteral("printed"))});
    const QString qr =
        run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"),
                                        m_dir.filePath(QStringLiteral("printed-1.png"))});
    // The decoded payload must contain a quoted "senaryo" key, which shows the code was drawn and
    // readable at print resolution.
    QVERIFY2(qr.contains(QStringLiteral("\"senaryo\"")), qPrintable(qr));
}

void TestPreviewPageActions::senderPagesArePrintedAsTheyStand_data()
{
    QTest::addColumn<QString>("fixture"); // empty: a page drawing its QR code with QRCode.js
    QTest::addColumn<bool>("print");      // else saved as PDF
    QTest::addColumn<QString>("qr");      // the text read back from a 300 dpi print; empty: none
    // Payload for the sender's page, with non-ASCII letters, so that UTF-8 has to survive from the
    // XML through the script to the printed code.
    const QString text = QStringLiteral("GIB2024000000001 Çağrı Üretim İş Güç A.Ş. 1200.00 TRY");
    // The undrawn-qr.xml rows expect no QR text: the page's QR library is absent, its script fails
    // and nothing is drawn.
    QTest::newRow("QR library missing, saved")
        << QStringLiteral("undrawn-qr.xml") << false << QString();
    QTest::newRow("QR library missing, printed")
        << QStringLiteral("undrawn-qr.xml") << true << QString();
    QTest::newRow("sender's 140 px QR code, saved") << QString() << false << text;
    QTest::newRow("sender's 140 px QR code, printed") << QString() << true << text;
}

void TestPreviewPageActions::senderPagesArePrintedAsTheyStand()
{
    QFETCH(QString, fixture);
    QFETCH(bool, print);
    QFETCH(QString, qr);
    PreviewWebView browser;
    ScriptedFileDialogs dialogs;
    RecordingMessageBoxes messages;
    PreviewPageActions actions(&browser, dialogs, messages);
    // The spy is set before either of the navigations below.
    QSignalSpy loaded(&browser, &PreviewWebView::pageLoaded);
    if (fixture.isEmpty()) {
        // The sender's page: the npm package's QRCode.js, unpatched, draws a 140-pixel code,
        // about two pixels per module.
        QFile library(QStringLiteral(BRISOLT_QRCODEJS_DIR "/qrcode.js"));
        QVERIFY(library.open(QIODevice::ReadOnly));
        // The stylesheet embeds the whole library inline in a CDATA section, so the page needs no
        // other file, and draws the code into the qrcode div at 140 by 140 pixels with error
        // correction level M.
        const QString sheet = m_dir.filePath(QStringLiteral("sender-qr.xslt"));
        QFile out(sheet);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("<xsl:stylesheet version=\"1.0\" "
                  "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"><xsl:output "
                  "method=\"html\" encoding=\"UTF-8\"/><xsl:template match=\"/\"><html><head>"
                  "<script type=\"text/javascript\"><![CDATA[" +
                  library.readAll() +
                  "]]></script></head><body><div id=\"qrcode\"></div><script "
                  "type=\"text/javascript\">new QRCode(document.getElementById('qrcode'), "
                  "{ text: '<xsl:value-of select=\"Belge/Karekod\"/>', width: 140, height: 140, "
                  "correctLevel: QRCode.CorrectLevel.M });</script></body></html>"
                  "</xsl:template></xsl:stylesheet>");
        out.close();
        const QString xml = m_dir.filePath(QStringLiteral("sender-qr.xml"));
        QFile document(xml);
        QVERIFY(document.open(QIODevice::WriteOnly));
        // The document names the stylesheet by a relative href, so both files must sit in the same
        // folder; %1 is replaced by the row's QR text, inserted as it stands.
        document.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                      "<?xml-stylesheet type=\"text/xsl\" href=\"sender-qr.xslt\"?>"
                                      "<Belge><Karekod>%1</Karekod></Belge>")
                           .arg(qr)
                           .toUtf8());
        document.close();
        browser.navigate(QStringLiteral("file://") + xml);
    } else {
        browser.navigate(QStringLiteral("file://") + kDataDir + fixture);
    }
    QVERIFY(loaded.wait(kTimeout) && loaded.first().first().toBool());
    QVERIFY(actions.canAct());

    // Each row writes its own file, named after its data tag with spaces and commas turned into
    // dashes, so "QR library missing, saved" becomes QR-library-missing--saved.pdf.
    const QString pdf = m_dir.filePath(
        QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-').replace(u',', u'-') +
        QStringLiteral(".pdf"));
    if (print) {
        // Printing is redirected into the same path, so both branches can be checked alike
        // afterwards.
        actions.setPrintDialog([&](QPrinter* printer) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return true;
        });
        QSignalSpy printed(&actions, &PreviewPageActions::printed);
        actions.print();
        QVERIFY(printed.wait(kTimeout));
        QCOMPARE(printed.first().first().toBool(), true);
    } else {
        bool done = false;
        // Starts non-empty so that success can only come from the callback reporting an empty
        // error.
        QString error = QStringLiteral("not answered");
        actions.savePdfTo(pdf, [&](const QString& e) {
            error = e;
            done = true;
        });
        QVERIFY(QTest::qWaitFor([&] { return done; }, kTimeout));
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    // A page whose script failed is printed as it stands, without an error message.
    QVERIFY(messages.errors.isEmpty());
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    file.close();
    // The generated page must run without script errors, while the fixture's first script error
    // must name QRCode, which shows that its failure came from the missing library.
    if (fixture.isEmpty())
        QVERIFY(browser.scriptErrors().isEmpty());
    else
        QVERIFY2(browser.scriptErrors().value(0).contains(QStringLiteral("QRCode")),
                 qPrintable(browser.scriptErrors().join(u'\n')));
    // Rows without QR text have nothing to read back.
    if (qr.isEmpty())
        return;
    if (toolMissing("pdftoppm") || toolMissing("zbarimg"))
        QSKIP("pdftoppm and zbarimg (poppler-utils, zbar-tools) are needed");
    // chopped(4) drops ".pdf", giving pdftoppm's output prefix.
    const QString picture = pdf.chopped(4);
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf, picture});
    const QString read =
        run(QStringLiteral("zbarimg"),
            {QStringLiteral("-q"), QStringLiteral("--raw"), picture + QStringLiteral("-1.png")});
    // The code read back must be exactly the text the page was given, even though it is drawn at
    // about two pixels per module.
    QCOMPARE(read.trimmed(), qr);
}

void TestPreviewPageActions::printCancelledPrintsNothing()
{
    PreviewWebView browser;
    ScriptedFileDialogs dialogs;
    RecordingMessageBoxes messages;
    PreviewPageActions actions(&browser, dialogs, messages);
    int dialogsShown = 0;
    // Counts the dialogs shown; returning false stands for the user cancelling.
    actions.setPrintDialog([&](QPrinter*) {
        ++dialogsShown;
        return false;
    });
    QVERIFY(previewInvoice(browser));
    QSignalSpy printed(&actions, &PreviewPageActions::printed);
    actions.print();
    // The dialog is shown synchronously, once, inside print().
    QCOMPARE(dialogsShown, 1);
    QVERIFY(!printed.wait(1000));
}

void TestPreviewPageActions::ctrlPPrintsTheVisibleTab()
{
    ScriptedFileDialogs dialogs;
    RecordingMessageBoxes messages;
    QStringList asked;
    QTabWidget tabs;
    // The browsers are allocated on the heap because the tab widget takes them over; the guard is
    // declared after tabs, so it is destroyed first and deletes them while tabs still exists.
    auto* invoice = new PreviewWebView;
    auto* despatch = new PreviewWebView;
    // The browsers go while the window holding them is whole, as the design window lets them go.
    const auto release = qScopeGuard([&] {
        delete invoice;
        delete despatch;
    });
    tabs.addTab(invoice, QStringLiteral("e-Fatura"));
    tabs.addTab(despatch, QStringLiteral("e-İrsaliye"));
    // One PreviewPageActions per browser, both sharing the same dialogs and message boxes.
    auto* invoiceActions = new PreviewPageActions(invoice, dialogs, messages);
    auto* despatchActions = new PreviewPageActions(despatch, dialogs, messages);
    // Each hook records which browser asked and then cancels, so nothing is printed.
    invoiceActions->setPrintDialog([&](QPrinter*) {
        asked.append(QStringLiteral("invoice"));
        return false;
    });
    despatchActions->setPrintDialog([&](QPrinter*) {
        asked.append(QStringLiteral("despatch"));
        return false;
    });
    tabs.resize(900, 700);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    QVERIFY(previewInvoice(*invoice));
    QVERIFY(previewInvoice(*despatch));
    // Shortcuts fire only in the active window, so the test waits until the window has focus.
    tabs.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&tabs));

    // Both browsers have a Ctrl+P command, but only the visible tab's may respond, so the first
    // press reaches the invoice alone.
    QTest::keyClick(&tabs, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(asked, QStringList{QStringLiteral("invoice")});
    // After switching to the second tab, the next press reaches only the despatch browser.
    tabs.setCurrentIndex(1);
    QTest::keyClick(&tabs, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(asked, (QStringList{QStringLiteral("invoice"), QStringLiteral("despatch")}));
}

void TestPreviewPageActions::designWindowOffersThePageCommands()
{
    ScriptedFileDialogs dialogs;
    RecordingMessageBoxes messages;
    // The window gets program and backup paths of its own, apart from the shared session, together
    // with the scripted dialogs and recording message boxes.
    TfrmBrisolt window(m_dir.filePath(QStringLiteral("window-program")),
                       m_dir.filePath(QStringLiteral("window-backup")), &messages, &dialogs);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* invoice = window.findChild<PreviewWebView*>(QStringLiteral("WBrow_EFAtura"));
    auto* despatch = window.findChild<PreviewWebView*>(QStringLiteral("WBrow_EIrsaliye"));
    QVERIFY(invoice && despatch);
    QStringList asked;
    for (PreviewWebView* browser : {invoice, despatch}) {
        QCOMPARE(browser->view()->contextMenuPolicy(), Qt::ActionsContextMenu);
        QStringList texts;
        for (const QAction* action : browser->view()->actions())
            texts.append(action->text());
        QCOMPARE(texts, (QStringList{QStringLiteral("PDF olarak kaydet..."),
                                     QStringLiteral("Yazdır...")}));
        // The window must have attached a PreviewPageActions to each browser as its child.
        auto* actions = browser->findChild<PreviewPageActions*>();
        QVERIFY(actions);
        QVERIFY(!actions->canAct()); // nothing previewed yet
        // browser is captured by value, so each hook records the name of its own browser.
        actions->setPrintDialog([&asked, browser](QPrinter*) {
            asked.append(browser->objectName());
            return false;
        });
    }

    QSignalSpy loaded(invoice, &PreviewWebView::pageLoaded);
    // Runs the invoice preview as the button would; only the invoice browser is loaded.
    window.btnOnizleme_FTRClick();
    QVERIFY(loaded.wait(kTimeout));
    QVERIFY(invoice->findChild<PreviewPageActions*>()->canAct());
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Ctrl+P in the window must reach only the invoice browser's print command.
    QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(asked, QStringList{QStringLiteral("WBrow_EFAtura")});
}

int main(int argc, char* argv[])
{
    // Called before the QApplication exists, like the attribute on the next line, which Qt
    // WebEngine needs set before the application object is created.
    PreviewWebView::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestPreviewPageActions test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestPreviewPageActions.moc"
