// The "Belge Görüntüle" page of the window, offscreen: received documents opened, dropped and
// listed, the selected one shown with the chosen stylesheet and the line naming it, the page
// commands, and "Tümünü PDF olarak kaydet…" with its progress dialog, to the end and cancelled.
#include "engine/DesignSession.h"
#include "preview/web/PreviewPageActions.h"
#include "preview/web/PreviewWebView.h"
#include "save/SaveCommand.h"
#include "settings/FolderLayout.h"
#include "tests/common/FakeInteraction.h"
#include "tests/common/ReceivedFixtures.h"
#include "tests/common/TestFiles.h"
#include "ui/DocumentViewer.h"
#include "ui/TfrmBrisolt.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>

#include <memory>

using namespace brisolt;
using namespace brisolt::test;

namespace {

constexpr int kTimeout = 60000;

class ScriptedDocumentDialogs : public DocumentDialogs
{
public:
    QStringList openDocuments() override { return files; }
    QString openFolder() override { return folder; }
    QString chooseOutputFolder() override { return outputFolder; }
    QStringList files;
    QString folder;
    QString outputFolder;
};

} // namespace

class TestDocumentViewer : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void thirdTabBesideTheTwo();
    void listsWhatItFinds();
    void stylesheetChoiceAndItsLine();
    void pageCommands();
    void saveAllToTheEnd();
    void saveAllCancelled();
    void pageScriptFailureIsSaidAndSaved();
    void droppedFilesOpenOnThePage();

private:
    template <typename T> T* find(const char* name) const
    {
        T* widget = m_window->findChild<T*>(QLatin1String(name));
        if (!widget)
            qWarning("no control named %s", name);
        return widget;
    }
    QString path(const QString& name) const { return m_dir->filePath(name); }
    QString write(const QString& name, const QByteArray& bytes) const
    {
        const QString p = path(name);
        QDir().mkpath(QFileInfo(p).absolutePath());
        return writeBytes(p, bytes) ? p : QString();
    }
    // Waits until the viewer's browser loaded a page after `since` loads.
    bool waitForPage(QSignalSpy& loads, int count) const
    {
        return QTest::qWaitFor([&] { return loads.size() >= count; }, kTimeout);
    }
    // A folder of five: an invoice with its own stylesheet, a despatch advice, a receipt advice,
    // an XML file that is no e-document and a ZIP archive with one more invoice.
    QString makeInbox() const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingMessageBoxes> m_messages;
    std::unique_ptr<ScriptedFileDialogs> m_dialogs;
    std::unique_ptr<ScriptedDocumentDialogs> m_documentDialogs;
    std::unique_ptr<TfrmBrisolt> m_window;
    DocumentViewer* m_viewer = nullptr;
};

void TestDocumentViewer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_messages = std::make_unique<RecordingMessageBoxes>();
    m_dialogs = std::make_unique<ScriptedFileDialogs>();
    m_documentDialogs = std::make_unique<ScriptedDocumentDialogs>();
    m_window = std::make_unique<TfrmBrisolt>(path(QStringLiteral("program")),
                                             path(QStringLiteral("backup")), m_messages.get(),
                                             m_dialogs.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_viewer = m_window->documentViewer();
    QVERIFY(m_viewer);
    m_viewer->setDocumentDialogs(m_documentDialogs.get());
}

void TestDocumentViewer::cleanup()
{
    m_window.reset();
    m_documentDialogs.reset();
    m_dialogs.reset();
    m_messages.reset();
    m_dir.reset();
}

QString TestDocumentViewer::makeInbox() const
{
    write(QStringLiteral("gelen/1-ekli.xml"),
          utf8Bytes(withEmbeddedAttachment(invoiceDocument(QStringLiteral("EKL2024000000001")),
                                           markerStylesheet(QStringLiteral("GONDEREN")),
                                           QStringLiteral("ekli.xslt")),
                    true));
    write(QStringLiteral("gelen/2-irsaliye.xml"),
          utf8Bytes(despatchDocument(QStringLiteral("IRS2024000000002")), false));
    write(QStringLiteral("gelen/3-yanit.xml"),
          utf8Bytes(receiptAdviceDocument(QStringLiteral("YNT2024000000003")), false));
    write(QStringLiteral("gelen/4-ayarlar.xml"), "<ayarlar/>");
    write(QStringLiteral("gelen/5-arsiv.zip"),
          zipArchive({{QStringLiteral("f.xml"),
                       utf8Bytes(invoiceDocument(QStringLiteral("ZIP2024000000005")), false)}}));
    return path(QStringLiteral("gelen"));
}

void TestDocumentViewer::thirdTabBesideTheTwo()
{
    auto* tabs = find<QTabWidget>("cxPageControl2");
    QCOMPARE(tabs->count(), 3);
    QCOMPARE(tabs->tabText(0), QStringLiteral("e-Fatura/e-Arşiv Önizleme"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("e-İrsaliye Önizleme"));
    QCOMPARE(tabs->tabText(2), QStringLiteral("Belge Görüntüle"));
    QCOMPARE(tabs->widget(2), find<QWidget>("tab_belgeGoruntule"));
    // The window still opens on the invoice page.
    QCOMPARE(tabs->currentIndex(), 0);
    auto* choice = find<QComboBox>("cbTasarim");
    QCOMPARE(choice->count(), 3);
    QCOMPARE(choice->itemText(0), QStringLiteral("Gönderenin tasarımı"));
    QCOMPARE(choice->itemText(1), QStringLiteral("Kendi tasarımım"));
    QCOMPARE(choice->itemText(2), QStringLiteral("Standart"));
    QCOMPARE(find<QPushButton>("btnTumunuPdf")->text().trimmed(),
             QStringLiteral("TÜMÜNÜ PDF OLARAK KAYDET…"));
}

void TestDocumentViewer::listsWhatItFinds()
{
    m_documentDialogs->folder = makeInbox();
    QSignalSpy loads(m_viewer->browser(), &PreviewWebView::pageLoaded);
    QTest::mouseClick(find<QPushButton>("btnKlasorAc"), Qt::LeftButton);
    auto* list = find<QTreeWidget>("lstBelgeler");
    QCOMPARE(list->topLevelItemCount(), 5);
    auto row = [list](int i) {
        QStringList cells;
        for (int c = 0; c < 5; ++c)
            cells << list->topLevelItem(i)->text(c);
        return cells.join(QLatin1Char('|'));
    };
    QCOMPARE(row(0), QStringLiteral("EKL2024000000001|2009-01-05|AAA Anonim Şirketi|e-Fatura|"
                                    "29.755,47 TRY"));
    QCOMPARE(row(1), QStringLiteral("IRS2024000000002|2016-08-14|AAA Anonim Şirketi|e-İrsaliye|"));
    QCOMPARE(row(2),
             QStringLiteral("YNT2024000000003|2024-03-05|BBB Limited Şirketi|İrsaliye Yanıtı|"));
    QCOMPARE(row(3), QStringLiteral("4-ayarlar.xml|||Atlandı (UBL-TR belgesi değil)|"));
    QCOMPARE(row(4), QStringLiteral(
                         "ZIP2024000000005|2009-01-05|AAA Anonim Şirketi|e-Fatura|29.755,47 TRY"));
    // The first one is shown at once.
    QVERIFY(waitForPage(loads, 1));
    QVERIFY(m_viewer->browser()->lastRender().html.contains("GONDEREN"));

    // The receipt advice: the readable page, named as such.
    list->setCurrentItem(list->topLevelItem(2));
    QVERIFY(waitForPage(loads, 2));
    QCOMPARE(find<QLabel>("lblKullanilanTasarim")->text(),
             QStringLiteral("Kullanılan tasarım: Sade görünüm (İrsaliye Yanıtı için standart "
                            "tasarım yok)"));
    QVERIFY(m_viewer->browser()->lastRender().html.contains("<h1 id=\"title\">İrsaliye Yanıtı"));
    // The skipped one says why.
    list->setCurrentItem(list->topLevelItem(3));
    QVERIFY(find<QLabel>("lblKullanilanTasarim")
                ->text()
                .startsWith(QStringLiteral("UBL-TR belgesi değil, atlandı")));
}

void TestDocumentViewer::stylesheetChoiceAndItsLine()
{
    m_viewer->openPaths({makeInbox()});
    auto* line = find<QLabel>("lblKullanilanTasarim");
    auto* choice = find<QComboBox>("cbTasarim");
    QCOMPARE(line->text(), QStringLiteral("Kullanılan tasarım: Gönderenin tasarımı (ekli.xslt)"));
    // The line is the window's, not the page's: the printed page does not carry it.
    QVERIFY(!m_viewer->browser()->lastRender().html.contains("Kullanılan tasarım"));

    QSignalSpy loads(m_viewer->browser(), &PreviewWebView::pageLoaded);
    choice->setCurrentIndex(DocumentViewer::StandardDesign);
    QVERIFY(waitForPage(loads, 1));
    QCOMPARE(line->text(), QStringLiteral("Kullanılan tasarım: Standart tasarım"));
    const QByteArray standard = m_viewer->browser()->lastRender().html;
    QVERIFY(!standard.contains("GONDEREN"));
    QVERIFY(standard.contains("id=\"qrcode\""));

    // Kendi tasarımım: the saved preview stylesheet of the kind; not saved yet, then saved.
    const int shown = int(loads.size());
    choice->setCurrentIndex(DocumentViewer::OwnDesign);
    QVERIFY(line->text().startsWith(QStringLiteral("Kendi tasarımım (")));
    QVERIFY(line->text().contains(QStringLiteral("ile gösterilemedi")));
    QVERIFY(waitForPage(loads, shown + 1));
    QVERIFY(!m_viewer->browser()->lastRender().ok);
    const QString own =
        previewStylesheetPath(m_window->session()->tfAktifDizin(), DocumentKind::Invoice);
    QVERIFY(QDir().mkpath(QFileInfo(own).absolutePath()));
    QVERIFY(writeBytes(own, markerStylesheet(QStringLiteral("BENIM"))));
    choice->setCurrentIndex(DocumentViewer::StandardDesign);
    const int before = int(loads.size());
    choice->setCurrentIndex(DocumentViewer::OwnDesign);
    QVERIFY(waitForPage(loads, before + 1));
    QCOMPARE(line->text(), QStringLiteral("Kullanılan tasarım: Kendi tasarımım (%1)")
                               .arg(QDir::toNativeSeparators(own)));
    QVERIFY(m_viewer->browser()->lastRender().html.contains("BENIM"));
}

void TestDocumentViewer::pageCommands()
{
    m_viewer->openPaths({makeInbox()});
    QTRY_VERIFY_WITH_TIMEOUT(m_viewer->pageActions()->canAct(), kTimeout);
    const QString pdf = path(QStringLiteral("tek.pdf"));
    m_dialogs->saveFiles << pdf;
    QSignalSpy saved(m_viewer->pageActions(), &PreviewPageActions::pdfSaved);
    QTest::mouseClick(find<QPushButton>("btnBelgePdf"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, kTimeout);
    // The document's number is proposed as the file name.
    QCOMPARE(m_dialogs->saveCalls.size(), 1);
    QCOMPARE(m_dialogs->saveCalls.first().first(), QStringLiteral("EKL2024000000001.pdf"));
    QVERIFY(readBytes(pdf).startsWith("%PDF-"));
    // Yazdır and Ctrl+P are the page actions' print command.
    QCOMPARE(m_viewer->pageActions()->printAction()->shortcut(), QKeySequence(QKeySequence::Print));
    bool asked = false;
    m_viewer->pageActions()->setPrintDialog([&asked](QPrinter*) {
        asked = true;
        return false;
    });
    QTest::mouseClick(find<QPushButton>("btnBelgeYazdir"), Qt::LeftButton);
    QVERIFY(asked);
}

void TestDocumentViewer::saveAllToTheEnd()
{
    m_documentDialogs->outputFolder = path(QStringLiteral("pdf"));
    QVERIFY(QDir().mkpath(m_documentDialogs->outputFolder));
    m_viewer->openPaths({makeInbox()});
    QSignalSpy finished(m_viewer, &DocumentViewer::allPdfSaved);
    QTest::mouseClick(find<QPushButton>("btnTumunuPdf"), Qt::LeftButton);
    QVERIFY(m_window->findChild<QProgressDialog*>(QStringLiteral("dlgTumunuPdf")));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 4 * kTimeout);
    QCOMPARE(finished.first().at(0).toInt(), 4);      // written
    QCOMPARE(finished.first().at(1).toInt(), 0);      // failed (the skipped one is none)
    QCOMPARE(finished.first().at(2).toBool(), false); // cancelled
    QCOMPARE(QDir(m_documentDialogs->outputFolder).entryList(QDir::Files, QDir::Name),
             QStringList(
                 {QStringLiteral("EKL2024000000001.pdf"), QStringLiteral("IRS2024000000002.pdf"),
                  QStringLiteral("YNT2024000000003.pdf"), QStringLiteral("ZIP2024000000005.pdf")}));
    QCOMPARE(m_messages->messages.size(), 1);
    QVERIFY(
        m_messages->messages.first().startsWith(QStringLiteral("4 belge PDF olarak kaydedildi")));
}

void TestDocumentViewer::saveAllCancelled()
{
    const QString out = path(QStringLiteral("iptal"));
    QVERIFY(QDir().mkpath(out));
    m_viewer->openPaths({makeInbox()});
    QSignalSpy finished(m_viewer, &DocumentViewer::allPdfSaved);
    m_viewer->saveAllPdfTo(out);
    auto* progress = m_window->findChild<QProgressDialog*>(QStringLiteral("dlgTumunuPdf"));
    QVERIFY(progress);
    auto* cancel = progress->findChild<QPushButton*>();
    QVERIFY(cancel);
    QCOMPARE(cancel->text(), QStringLiteral("Vazgeç"));
    progress->cancel();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 4 * kTimeout);
    QCOMPARE(finished.first().at(2).toBool(), true);
    QVERIFY(finished.first().at(0).toInt() < 4);
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), finished.first().at(0).toInt());
    QVERIFY(m_messages->messages.first().startsWith(QStringLiteral("İptal edildi.")));
}

void TestDocumentViewer::pageScriptFailureIsSaidAndSaved()
{
    // An invoice whose own stylesheet's QR script throws, as a QR library does on a text too long.
    const QByteArray throwing =
        readFixture(QStringLiteral("cli"), QStringLiteral("throwing-qr.xslt"));
    QVERIFY(!throwing.isEmpty());
    const QString file =
        write(QStringLiteral("hatali/fatura.xml"),
              utf8Bytes(withEmbeddedAttachment(invoiceDocument(QStringLiteral("HTA2024000000001")),
                                               throwing, QStringLiteral("hatali.xslt")),
                        false));
    QSignalSpy loads(m_viewer->browser(), &PreviewWebView::pageLoaded);
    m_viewer->openPaths({file});
    QVERIFY(waitForPage(loads, 1));
    // The page is shown as it stands; the line above it names the script's failure.
    auto* line = find<QLabel>("lblKullanilanTasarim");
    QVERIFY(line);
    QTRY_VERIFY2_WITH_TIMEOUT(line->text().contains(QStringLiteral("code length overflow")),
                              qPrintable(line->text()), kTimeout);
    QVERIFY2(line->text().startsWith(QStringLiteral("Kullanılan tasarım: ")),
             qPrintable(line->text()));
    QVERIFY(line->text().contains(QStringLiteral("Sayfanın betiği hata verdi")));

    // "Tümünü PDF olarak kaydet" writes its PDF all the same.
    const QString out = path(QStringLiteral("hatali-pdf"));
    QVERIFY(QDir().mkpath(out));
    QSignalSpy finished(m_viewer, &DocumentViewer::allPdfSaved);
    m_viewer->saveAllPdfTo(out);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 2 * kTimeout);
    QCOMPARE(finished.first().at(0).toInt(), 1);
    QCOMPARE(finished.first().at(1).toInt(), 0);
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("HTA2024000000001.pdf")});
    QVERIFY(readBytes(out + QStringLiteral("/HTA2024000000001.pdf")).startsWith("%PDF-"));
}

void TestDocumentViewer::droppedFilesOpenOnThePage()
{
    const QString inbox = makeInbox();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(inbox + QStringLiteral("/3-yanit.xml")),
                  QUrl::fromLocalFile(inbox + QStringLiteral("/5-arsiv.zip"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window.get(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_window.get(), &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(find<QTabWidget>("cxPageControl2")->currentWidget(), m_viewer);
    auto* list = find<QTreeWidget>("lstBelgeler");
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("YNT2024000000003"));
    QCOMPARE(list->topLevelItem(1)->text(0), QStringLiteral("ZIP2024000000005"));
}

int main(int argc, char* argv[])
{
    PreviewWebView::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestDocumentViewer test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestDocumentViewer.moc"
