// The "Belge Görüntüle" page of the window, offscreen: received documents opened, dropped and
// listed, the selected one shown with the chosen stylesheet and the line naming it, the page
// commands, and "Tümünü PDF olarak kaydet…" with its progress dialog, to the end, cancelled and
// asking before it overwrites. The list sorts on a heading click and filters by the search box;
// the first readable document is shown first and fits the width; the settings panel gives way on
// this page, and the splitter and the recent files are remembered; errors lead in Turkish and
// long lines wrap instead of widening the window.
#include "engine/DesignSession.h"
#include "save/SaveCommand.h"
#include "settings/FolderLayout.h"
#include "tests/common/FakeInteraction.h"
#include "tests/common/ReceivedFixtures.h"
#include "tests/common/TestFiles.h"
#include "tests/common/WebPageWaits.h"
#include "ui/DocumentViewer.h"
#include "ui/TfrmBrisolt.h"
#include "viewer/DocumentListModel.h"
#include "viewer/ViewerState.h"
#include "web/PreviewPageActions.h"
#include "web/PreviewWebView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <QWebEngineView>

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

// Records every event that reaches a web view or its drawing widget while the window holding it
// is being destroyed. QWidget's destructor takes the window out of the focus chain before it hides
// and deletes the children (its nextInFocusChain() is then null); the engine may hand a view a new
// drawing widget when the view is hidden or deleted, and adding that widget to the window through
// the broken chain crashes.
class LateWebEvents : public QObject
{
public:
    QStringList seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched->isWidgetType() &&
            (watched->inherits("QWebEngineView") || watched->inherits("QQuickWidget")) &&
            !static_cast<QWidget*>(watched)->window()->nextInFocusChain())
            seen.append(QStringLiteral("%1 event %2")
                            .arg(QString::fromLatin1(watched->metaObject()->className()))
                            .arg(int(event->type())));
        return false;
    }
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
    void buttonsActOnlyWhenTheyCan();
    void saveAllToTheEnd();
    void saveAllCancelled();
    void pageScriptFailureIsSaidAndSaved();
    void droppedFilesOpenOnThePage();
    void headingClickSortsAndSearchFilters();
    void firstReadableShownFirst();
    void pageFitsTheWidth();
    void settingsPanelGivesWayAndSplitterIsKept();
    void recentFilesOffered();
    void saveAllAsksBeforeOverwriting_data();
    void saveAllAsksBeforeOverwriting();
    void saveAllSummaryNamesEachFailure();
    void errorsLeadInTurkish();
    void longLinesWrapWithoutWidening();
    void browsersGoWhileTheWindowIsWhole();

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
    // The line above the page as it reads (its breaking points taken out).
    QString line() const
    {
        return find<QLabel>("lblKullanilanTasarim")->text().remove(QChar(0x200B));
    }
    // The cells of a row of the list as shown, joined with "|"; the checks' column, which fills
    // in later, left out.
    QString row(int i) const
    {
        QStringList cells;
        const QAbstractItemModel* model = m_viewer->shownModel();
        for (int c = 0; c < DocumentListModel::Validation; ++c)
            cells << model->index(i, c).data().toString();
        return cells.join(QLatin1Char('|'));
    }
    QStringList numbers() const
    {
        QStringList list;
        const QAbstractItemModel* model = m_viewer->shownModel();
        for (int i = 0; i < model->rowCount(); ++i)
            list << model->index(i, 0).data().toString();
        return list;
    }
    // Opens the paths and waits until the list is complete and, when `shown`, the first document
    // is on display.
    bool openAndWait(const QStringList& paths, bool shown = true)
    {
        QSignalSpy finished(m_viewer, &DocumentViewer::listingFinished);
        QSignalSpy documentShown(m_viewer, &DocumentViewer::documentShown);
        m_viewer->openPaths(paths);
        if (!finished.wait(kTimeout))
            return false;
        return !shown || !documentShown.isEmpty() || documentShown.wait(kTimeout);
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
    QSignalSpy shown(m_viewer, &DocumentViewer::documentShown);
    QSignalSpy finished(m_viewer, &DocumentViewer::listingFinished);
    QTest::mouseClick(find<QPushButton>("btnKlasorAc"), Qt::LeftButton);
    QVERIFY(finished.wait(kTimeout));
    auto* list = find<QTreeView>("lstBelgeler");
    QCOMPARE(list->model()->rowCount(), 5);
    QCOMPARE(row(0), QStringLiteral("EKL2024000000001|05.01.2009|AAA Anonim Şirketi|e-Fatura|"
                                    "29.755,47 TRY"));
    QCOMPARE(row(1), QStringLiteral("IRS2024000000002|14.08.2016|AAA Anonim Şirketi|e-İrsaliye|"));
    QCOMPARE(row(2),
             QStringLiteral("YNT2024000000003|05.03.2024|BBB Limited Şirketi|İrsaliye Yanıtı|"));
    QCOMPARE(row(3), QStringLiteral("4-ayarlar.xml|||Atlandı (UBL-TR belgesi değil)|"));
    QCOMPARE(row(4), QStringLiteral(
                         "ZIP2024000000005|05.01.2009|AAA Anonim Şirketi|e-Fatura|29.755,47 TRY"));
    QCOMPARE(find<QLabel>("lblBelgeSayisi")->text(), QStringLiteral("5 belge"));
    // The first one is shown at once.
    QVERIFY(!shown.isEmpty() || shown.wait(kTimeout));
    QVERIFY(m_viewer->browser()->lastRender().html.contains("GONDEREN"));

    // The receipt advice: the readable page, named as such.
    list->setCurrentIndex(list->model()->index(2, 0));
    QVERIFY(shown.wait(kTimeout));
    QCOMPARE(line(), QStringLiteral("Kullanılan tasarım: Sade görünüm (İrsaliye Yanıtı için "
                                    "standart tasarım yok)"));
    QVERIFY(m_viewer->browser()->lastRender().html.contains("<h1 id=\"title\">İrsaliye Yanıtı"));
    // The skipped one says why, in Turkish first.
    list->setCurrentIndex(list->model()->index(3, 0));
    QVERIFY2(
        line().startsWith(QStringLiteral("UBL-TR belgesi değil (kök öğe: ayarlar)\nAyrıntı: ")),
        qPrintable(line()));
}

void TestDocumentViewer::stylesheetChoiceAndItsLine()
{
    QVERIFY(openAndWait({makeInbox()}));
    auto* choice = find<QComboBox>("cbTasarim");
    QCOMPARE(line(), QStringLiteral("Kullanılan tasarım: Gönderenin tasarımı (ekli.xslt)"));
    // The line is the window's, not the page's: the printed page does not carry it.
    QVERIFY(!m_viewer->browser()->lastRender().html.contains("Kullanılan tasarım"));

    QSignalSpy loads(m_viewer->browser(), &PreviewWebView::pageLoaded);
    choice->setCurrentIndex(DocumentViewer::StandardDesign);
    QVERIFY(waitForPage(loads, 1));
    QCOMPARE(line(), QStringLiteral("Kullanılan tasarım: Standart tasarım"));
    const QByteArray standard = m_viewer->browser()->lastRender().html;
    QVERIFY(!standard.contains("GONDEREN"));
    QVERIFY(standard.contains("id=\"qrcode\""));

    // Kendi tasarımım: the saved preview stylesheet of the kind; not saved yet, then saved.
    const int shown = int(loads.size());
    choice->setCurrentIndex(DocumentViewer::OwnDesign);
    QVERIFY(waitForPage(loads, shown + 1));
    QVERIFY2(line().startsWith(QStringLiteral("Kendi tasarımım ile gösterilemedi: henüz "
                                              "kaydedilmiş bir e-Fatura tasarımı yok")),
             qPrintable(line()));
    QVERIFY(line().contains(QStringLiteral("\nAyrıntı: ")));
    QVERIFY(!m_viewer->browser()->lastRender().ok);
    const QString own =
        previewStylesheetPath(m_window->session()->tfAktifDizin(), DocumentKind::Invoice);
    QVERIFY(QDir().mkpath(QFileInfo(own).absolutePath()));
    QVERIFY(writeBytes(own, markerStylesheet(QStringLiteral("BENIM"))));
    choice->setCurrentIndex(DocumentViewer::StandardDesign);
    const int before = int(loads.size());
    choice->setCurrentIndex(DocumentViewer::OwnDesign);
    QVERIFY(waitForPage(loads, before + 1));
    QCOMPARE(line(), QStringLiteral("Kullanılan tasarım: Kendi tasarımım (%1)")
                         .arg(QDir::toNativeSeparators(own)));
    QVERIFY(m_viewer->browser()->lastRender().html.contains("BENIM"));
}

void TestDocumentViewer::pageCommands()
{
    QVERIFY(openAndWait({makeInbox()}));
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
    // The saved file is named in the information log and on the status line.
    const QString named = QStringLiteral("PDF kaydedildi: %1").arg(QDir::toNativeSeparators(pdf));
    QVERIFY(m_window->session()->mmInfo.lines().contains(named));
    auto* status = find<QLabel>("lblBelgeDurum");
    QCOMPARE(status->text().remove(QChar(0x200B)), named);
    QVERIFY(!status->isHidden());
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

void TestDocumentViewer::buttonsActOnlyWhenTheyCan()
{
    auto* pdf = find<QPushButton>("btnBelgePdf");
    auto* print = find<QPushButton>("btnBelgeYazdir");
    auto* all = find<QPushButton>("btnTumunuPdf");
    // Nothing open: none of the page's buttons has anything to act on.
    QVERIFY(!pdf->isEnabled());
    QVERIFY(!print->isEnabled());
    QVERIFY(!all->isEnabled());
    QVERIFY(openAndWait({makeInbox()}));
    QTRY_VERIFY_WITH_TIMEOUT(pdf->isEnabled(), kTimeout);
    QVERIFY(print->isEnabled());
    QVERIFY(all->isEnabled());
    // A folder without documents: nothing to save, and no page of a document.
    QVERIFY(QDir().mkpath(path(QStringLiteral("bos"))));
    QVERIFY(openAndWait({path(QStringLiteral("bos"))}, false));
    QVERIFY(!all->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!pdf->isEnabled(), kTimeout);
    QVERIFY(!print->isEnabled());
}

void TestDocumentViewer::saveAllToTheEnd()
{
    m_documentDialogs->outputFolder = path(QStringLiteral("pdf"));
    QVERIFY(QDir().mkpath(m_documentDialogs->outputFolder));
    QVERIFY(openAndWait({makeInbox()}));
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
    // Nothing was there before: nobody was asked.
    QVERIFY(m_messages->questions.isEmpty());
    const QStringList log = m_window->session()->mmInfo.lines();
    QVERIFY(log.contains(
        QStringLiteral("PDF kaydedildi: %1")
            .arg(QDir::toNativeSeparators(QDir(m_documentDialogs->outputFolder)
                                              .filePath(QStringLiteral("IRS2024000000002.pdf"))))));
}

void TestDocumentViewer::saveAllCancelled()
{
    const QString out = path(QStringLiteral("iptal"));
    QVERIFY(QDir().mkpath(out));
    QVERIFY(openAndWait({makeInbox()}));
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
    QTRY_VERIFY_WITH_TIMEOUT(!m_viewer->isListing(), kTimeout);
    QCOMPARE(numbers(),
             QStringList({QStringLiteral("YNT2024000000003"), QStringLiteral("ZIP2024000000005")}));
}

namespace {

// Four small invoices whose dates and amounts sort differently by value than by text, and a file
// that is not well-formed, first by name.
void writeLedger(const QString& folder)
{
    QDir().mkpath(folder);
    writeBytesOrFail(folder + QStringLiteral("/0-bozuk.xml"), "<Invoice>\n<ID>\n</Invoice>");
    const QList<QStringList> rows = {
        {QStringLiteral("B002"), QStringLiteral("2024-02-01"), QStringLiteral("Çelik Yapı A.Ş."),
         QStringLiteral("1111111111"), QStringLiteral("900.00")},
        {QStringLiteral("A010"), QStringLiteral("2023-12-31"), QStringLiteral("İstanbul Gıda Ltd."),
         QStringLiteral("2222222222"), QStringLiteral("1250.50")},
        {QStringLiteral("A002"), QStringLiteral("2024-01-15"), QStringLiteral("Yılmaz & Oğulları"),
         QStringLiteral("33333333333"), QStringLiteral("75.25")},
        {QStringLiteral("C001"), QStringLiteral("2024-01-02"), QStringLiteral("Demir Ltd."),
         QStringLiteral("4444444444"), QStringLiteral("10000")},
    };
    int i = 1;
    for (const QStringList& r : rows)
        writeBytesOrFail(folder + QStringLiteral("/%1-fatura.xml").arg(i++),
                         smallInvoice(r.at(0), r.at(1), r.at(2), r.at(3), r.at(4)).toUtf8());
}

} // namespace

void TestDocumentViewer::headingClickSortsAndSearchFilters()
{
    find<QTabWidget>("cxPageControl2")->setCurrentWidget(m_viewer);
    writeLedger(path(QStringLiteral("defter")));
    QVERIFY(openAndWait({path(QStringLiteral("defter"))}));
    auto* list = find<QTreeView>("lstBelgeler");
    QHeaderView* header = list->header();
    auto clickHeading = [&](int column) {
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                   header->height() / 2));
    };
    // Amounts by value; the unreadable file has none and goes last.
    clickHeading(DocumentListModel::Amount);
    QCOMPARE(numbers(),
             QStringList({QStringLiteral("A002"), QStringLiteral("B002"), QStringLiteral("A010"),
                          QStringLiteral("C001"), QStringLiteral("0-bozuk.xml")}));
    clickHeading(DocumentListModel::Date);
    QCOMPARE(numbers().mid(0, 4), QStringList({QStringLiteral("A010"), QStringLiteral("C001"),
                                               QStringLiteral("A002"), QStringLiteral("B002")}));
    clickHeading(DocumentListModel::Date);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(numbers().mid(1), QStringList({QStringLiteral("B002"), QStringLiteral("A002"),
                                            QStringLiteral("C001"), QStringLiteral("A010")}));

    auto* search = find<QLineEdit>("edtBelgeAra");
    auto* count = find<QLabel>("lblBelgeSayisi");
    QTest::keyClicks(search, QStringLiteral("2222222222"));
    QCOMPARE(numbers(), QStringList({QStringLiteral("A010")}));
    QCOMPARE(count->text(), QStringLiteral("1 / 5 belge gösteriliyor"));
    search->clear();
    QTest::keyClicks(search, QStringLiteral("1.250,50"));
    QCOMPARE(numbers(), QStringList({QStringLiteral("A010")}));
    // Typed as a Turkish keyboard gives it (keyClicks knows only ASCII keys).
    search->setText(QStringLiteral("yılmaz"));
    QCOMPARE(numbers(), QStringList({QStringLiteral("A002")}));
    search->clear();
    QCOMPARE(count->text(), QStringLiteral("5 belge"));
}

void TestDocumentViewer::firstReadableShownFirst()
{
    // The unreadable file comes first in the folder; the first invoice is shown, not its error.
    writeLedger(path(QStringLiteral("defter")));
    QVERIFY(openAndWait({path(QStringLiteral("defter"))}));
    QCOMPARE(numbers().first(), QStringLiteral("0-bozuk.xml"));
    QCOMPARE(find<QTreeView>("lstBelgeler")->currentIndex().row(), 1);
    QVERIFY(m_viewer->browser()->lastRender().ok);
    QVERIFY(m_viewer->browser()->lastRender().html.contains("B002"));
    QVERIFY2(line().startsWith(QStringLiteral("Kullanılan tasarım: ")), qPrintable(line()));
    // The unreadable one says why when chosen: Turkish first, the library's words after.
    find<QTreeView>("lstBelgeler")->setCurrentIndex(m_viewer->shownModel()->index(0, 0));
    QVERIFY2(line().startsWith(QStringLiteral("XML yapısı bozuk: satır 3\nAyrıntı: ")),
             qPrintable(line()));
}

void TestDocumentViewer::pageFitsTheWidth()
{
    find<QTabWidget>("cxPageControl2")->setCurrentWidget(m_viewer);
    QApplication::processEvents();
    auto* splitter = find<QSplitter>("splBelge");
    // A page side much narrower than the standard invoice (800 pixels and its margins).
    splitter->setSizes({splitter->width() - 350, 350});
    QVERIFY(m_viewer->browser()->width() < 400);
    find<QComboBox>("cbTasarim")->setCurrentIndex(DocumentViewer::StandardDesign);
    QSignalSpy shown(m_viewer, &DocumentViewer::documentShown);
    m_viewer->openPaths({makeInbox()});
    QVERIFY(shown.wait(kTimeout));
    QWebEnginePage* page = m_viewer->browser()->page();
    auto fits = [page] {
        const QVariantList widths =
            evaluate(page, QStringLiteral("[document.documentElement.scrollWidth, "
                                          "document.documentElement.clientWidth]"))
                .toList();
        return widths.size() == 2 && widths.at(0).toInt() <= widths.at(1).toInt();
    };
    QTRY_VERIFY_WITH_TIMEOUT(page->zoomFactor() < 0.6, kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(fits(), kTimeout);
    // Wider: the page grows with it, and still fits.
    const double narrow = page->zoomFactor();
    splitter->setSizes({150, splitter->width() - 150});
    QTRY_VERIFY_WITH_TIMEOUT(page->zoomFactor() > narrow + 0.1, kTimeout);
    QTRY_VERIFY_WITH_TIMEOUT(fits(), kTimeout);
    QVERIFY(page->zoomFactor() <= 1.0);
}

void TestDocumentViewer::settingsPanelGivesWayAndSplitterIsKept()
{
    auto* panel = find<QWidget>("pnlAyarlar");
    auto* tabs = find<QTabWidget>("cxPageControl2");
    QVERIFY(panel->isVisible());
    tabs->setCurrentWidget(m_viewer);
    QVERIFY(!panel->isVisible());
    auto* splitter = find<QSplitter>("splBelge");
    // At the design size every column, the amount's included, fits without a scrollbar.
    auto* list = find<QTreeView>("lstBelgeler");
    QVERIFY(openAndWait({makeInbox()}));
    QVERIFY(!list->horizontalScrollBar()->isVisible());

    // The user drags the splitter's handle.
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint grip(handle->width() / 2, handle->height() / 2);
    const int before = splitter->sizes().first();
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QTest::mouseMove(handle, grip + QPoint(-120, 0));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(-120, 0));
    const QList<int> moved = splitter->sizes();
    QVERIFY2(moved.first() < before - 60, qPrintable(QString::number(moved.first())));
    tabs->setCurrentIndex(0);
    QVERIFY(panel->isVisible());

    // A new window of the same program folder starts with the splitter where it was left.
    m_window.reset();
    m_window = std::make_unique<TfrmBrisolt>(path(QStringLiteral("program")),
                                             path(QStringLiteral("backup")), m_messages.get(),
                                             m_dialogs.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_viewer = m_window->documentViewer();
    m_viewer->setDocumentDialogs(m_documentDialogs.get());
    find<QTabWidget>("cxPageControl2")->setCurrentWidget(m_viewer);
    QCOMPARE(m_viewer->state().splitterSizes, moved);
    QTRY_COMPARE(find<QSplitter>("splBelge")->sizes().first(), moved.first());
}

void TestDocumentViewer::recentFilesOffered()
{
    // Nothing opened yet: DOSYA AÇ asks for files at once.
    const QString inbox = makeInbox();
    m_documentDialogs->files = {inbox + QStringLiteral("/2-irsaliye.xml")};
    QSignalSpy finished(m_viewer, &DocumentViewer::listingFinished);
    QTest::mouseClick(find<QPushButton>("btnBelgeAc"), Qt::LeftButton);
    QVERIFY(finished.wait(kTimeout));
    QCOMPARE(numbers(), QStringList({QStringLiteral("IRS2024000000002")}));
    // Twelve more files and folders; the last ten are kept, newest first.
    for (int i = 0; i < 12; ++i) {
        const QString folder = path(QStringLiteral("klasor-%1").arg(i));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(openAndWait({folder}, false));
    }
    QVERIFY(openAndWait({inbox}, false));
    QMenu* menu = find<QMenu>("popSonAcilanlar");
    QTest::mouseClick(find<QPushButton>("btnBelgeAc"), Qt::LeftButton);
    QTRY_VERIFY(menu->isVisible());
    QStringList offered;
    QAction* inboxAction = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->data().isValid()) {
            offered << action->data().toString();
            if (action->data().toString() == QDir::cleanPath(inbox))
                inboxAction = action;
        }
    }
    menu->hide();
    QCOMPARE(offered.size(), 10);
    QCOMPARE(offered.first(), QDir::cleanPath(inbox));
    QCOMPARE(offered.at(1), QDir::cleanPath(path(QStringLiteral("klasor-11"))));
    QVERIFY(!offered.contains(QDir::cleanPath(inbox + QStringLiteral("/2-irsaliye.xml"))));
    // A folder is shown as one.
    QVERIFY(inboxAction->text().endsWith(QDir::separator()));
    // Choosing one opens it again.
    QSignalSpy again(m_viewer, &DocumentViewer::listingFinished);
    QVERIFY(openAndWait({path(QStringLiteral("klasor-0"))}, false));
    inboxAction = nullptr;
    emit menu->aboutToShow();
    for (QAction* action : menu->actions()) {
        if (action->data().toString() == QDir::cleanPath(inbox))
            inboxAction = action;
    }
    QVERIFY(inboxAction);
    inboxAction->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(again.size() == 2, kTimeout);
    QCOMPARE(m_viewer->documents().size(), 5);
    // The list is kept for the next run (written by a thread of its own).
    const QString stateFile = viewerStateFile(m_window->session()->tfAktifDizin().dir_iniFile);
    QTRY_COMPARE_WITH_TIMEOUT(loadViewerState(stateFile).recentPaths.value(0),
                              QDir::cleanPath(inbox), kTimeout);
}

void TestDocumentViewer::saveAllAsksBeforeOverwriting_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("overwritten");
    QTest::addColumn<int>("written");
    // A dangling link stands at the name, leading out of the folder: it is a file there too,
    // and overwriting replaces the link, never creating its target.
    QTest::addColumn<bool>("link");
    QTest::newRow("Üzerine yaz") << 0 << true << 4 << false;
    QTest::newRow("Atla") << 1 << false << 3 << false;
    QTest::newRow("İptal") << 2 << false << -1 << false;
#ifdef Q_OS_UNIX
    QTest::newRow("Üzerine yaz, a link") << 0 << true << 4 << true;
    QTest::newRow("Atla, a link") << 1 << false << 3 << true;
#endif
}

void TestDocumentViewer::saveAllAsksBeforeOverwriting()
{
    QFETCH(int, answer);
    QFETCH(bool, overwritten);
    QFETCH(int, written);
    QFETCH(bool, link);
    const QString out = path(QStringLiteral("pdf-%1-%2").arg(answer).arg(link));
    QVERIFY(QDir().mkpath(out));
    const QString existing = out + QStringLiteral("/IRS2024000000002.pdf");
    const QString outside = path(QStringLiteral("disarida-%1.pdf").arg(answer));
    if (link)
        QVERIFY(QFile::link(outside, existing));
    else
        QVERIFY(writeBytes(existing, "eski"));
    QVERIFY(openAndWait({makeInbox()}));
    QSignalSpy finished(m_viewer, &DocumentViewer::allPdfSaved);
    m_messages->choices = {answer};
    m_viewer->saveAllPdfTo(out);
    QCOMPARE(m_messages->shown.size(), 1);
    QVERIFY2(m_messages->shown.first().contains(QStringLiteral("IRS2024000000002.pdf")),
             qPrintable(m_messages->shown.first()));
    QVERIFY(m_messages->shown.first().endsWith(QStringLiteral("[Üzerine yaz / Atla / İptal]")));
    if (written < 0) {
        // Given up: nothing written, no progress dialog.
        QVERIFY(!m_window->findChild<QProgressDialog*>(QStringLiteral("dlgTumunuPdf")));
        QTest::qWait(200);
        QCOMPARE(finished.size(), 0);
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::System).size(), 1);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 4 * kTimeout);
        QCOMPARE(finished.first().at(0).toInt(), written);
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::System).size(), 4);
        // The summary counts what was written, skipped and not saved: the settings file is no
        // UBL-TR document, and after "Atla" the existing PDF was kept.
        const int skipped = overwritten ? 1 : 2;
        QCOMPARE(finished.first().at(1).toInt(), 0);
        QCOMPARE(finished.first().at(3).toInt(), skipped);
        QCOMPARE(m_messages->messages.size(), 1);
        const QString summary = m_messages->messages.first();
        QVERIFY2(summary.startsWith(QStringLiteral("%1 belge PDF olarak kaydedildi: %2\n")
                                        .arg(written)
                                        .arg(QDir::toNativeSeparators(out))),
                 qPrintable(summary));
        const QString counts =
            overwritten
                ? QStringLiteral("\n1 belge atlandı, 0 belge kaydedilemedi.\n")
                : QStringLiteral("\n2 belge atlandı (1 tanesinin PDF dosyası klasörde vardı, "
                                 "korundu), 0 belge kaydedilemedi.\n");
        QVERIFY2(summary.contains(counts), qPrintable(summary));
        QVERIFY2(summary.contains(QStringLiteral("\nAtlananlar:\n")), qPrintable(summary));
        QCOMPARE(summary.contains(QStringLiteral(": IRS2024000000002.pdf klasörde vardı, korundu")),
                 !overwritten);
        QVERIFY2(summary.contains(QStringLiteral("4-ayarlar.xml: UBL-TR belgesi değil")),
                 qPrintable(summary));
        QVERIFY(!summary.contains(QStringLiteral("Kaydedilemeyenler")));
    }
    QCOMPARE(readBytes(existing).startsWith("%PDF-"), overwritten);
    if (link) {
        QVERIFY(!QFileInfo::exists(outside));
        QCOMPARE(QFileInfo(existing).isSymLink(), !overwritten);
    }
}

void TestDocumentViewer::saveAllSummaryNamesEachFailure()
{
    write(QStringLiteral("karisik/1-iyi.xml"),
          utf8Bytes(invoiceDocument(QStringLiteral("IYI2024000000001")), false));
    write(QStringLiteral("karisik/2-bozuk.xml"),
          "<Invoice>\n<a>\n<b>\n<c>\n<d>\n<e>\n<f>\n<g>\n<h>\n<i>\n<j>\n</k>\n</Invoice>");
    write(QStringLiteral("karisik/3-bozuk.xml"), "<Invoice><a></b></Invoice>");
    QVERIFY(openAndWait({path(QStringLiteral("karisik"))}));
    const QString out = path(QStringLiteral("karisik-pdf"));
    QVERIFY(QDir().mkpath(out));
    QSignalSpy finished(m_viewer, &DocumentViewer::allPdfSaved);
    m_viewer->saveAllPdfTo(out);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 4 * kTimeout);
    QCOMPARE(finished.first().at(0).toInt(), 1);
    QCOMPARE(finished.first().at(1).toInt(), 2);
    QCOMPARE(finished.first().at(3).toInt(), 0);
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList{QStringLiteral("IYI2024000000001.pdf")});
    QCOMPARE(m_messages->messages.size(), 1);
    const QString summary = m_messages->messages.first();
    const QStringList lines = summary.split(QLatin1Char('\n'));
    // The counts, then each failure on a line of its own with the library's words on the next.
    QVERIFY2(lines.size() == 7, qPrintable(summary));
    QCOMPARE(lines.at(1), QStringLiteral("0 belge atlandı, 2 belge kaydedilemedi."));
    QCOMPARE(lines.at(2), QStringLiteral("Kaydedilemeyenler:"));
    // The failures in the list's order, whichever it is: each one's name and Turkish line, the
    // library's words on the line after it.
    for (const char* name : {"2-bozuk.xml", "3-bozuk.xml"}) {
        const QString named =
            QDir::toNativeSeparators(path(QStringLiteral("karisik/") + QLatin1String(name))) +
            QStringLiteral(": XML yapısı bozuk");
        qsizetype at = -1;
        for (qsizetype i = 0; i < lines.size() && at < 0; ++i) {
            if (lines.at(i).startsWith(named))
                at = i;
        }
        QVERIFY2(at == 3 || at == 5, qPrintable(summary));
        QVERIFY2(lines.at(at + 1).startsWith(QStringLiteral("Ayrıntı: ")), qPrintable(summary));
        QVERIFY2(!lines.at(at).contains(QStringLiteral("Ayrıntı")), qPrintable(summary));
    }
    QVERIFY2(summary.contains(QStringLiteral("2-bozuk.xml: XML yapısı bozuk: satır 12\nAyrıntı: ")),
             qPrintable(summary));
}

void TestDocumentViewer::errorsLeadInTurkish()
{
    write(QStringLiteral("hatali/1-siparis.xml"), "<Siparis><No>7</No></Siparis>");
    write(QStringLiteral("hatali/2-bozuk.xml"),
          "<Invoice>\n<a>\n<b>\n<c>\n<d>\n<e>\n<f>\n<g>\n<h>\n<i>\n<j>\n</k>\n</Invoice>");
    QVERIFY(openAndWait({path(QStringLiteral("hatali"))}, false));
    const QAbstractItemModel* model = m_viewer->shownModel();
    const QString skipped =
        model->index(0, DocumentListModel::Kind).data(Qt::ToolTipRole).toString();
    QVERIFY2(skipped.startsWith(QStringLiteral("UBL-TR belgesi değil (kök öğe: Siparis)\n"
                                               "Ayrıntı: not a UBL document")),
             qPrintable(skipped));
    const QString broken =
        model->index(1, DocumentListModel::Kind).data(Qt::ToolTipRole).toString();
    QVERIFY2(broken.startsWith(QStringLiteral("XML yapısı bozuk: satır 12\nAyrıntı: ")),
             qPrintable(broken));
    QVERIFY(broken.contains(QStringLiteral("mismatch")));
    // Nothing readable: nothing is shown on its own, and the line says so.
    QVERIFY(!m_viewer->browser()->lastRender().ok);
    QVERIFY2(line().startsWith(QStringLiteral("Listede gösterilebilecek belge yok")),
             qPrintable(line()));
}

void TestDocumentViewer::longLinesWrapWithoutWidening()
{
    // A program folder deep enough that "Kendi tasarımım" names a path longer than the screen,
    // and a broken document whose library message is one long line.
    QString deep = path(QStringLiteral("program"));
    for (int i = 0; i < 12; ++i)
        deep += QStringLiteral("/cok-derin-bir-klasor-adi-%1").arg(i);
    m_window.reset();
    m_window = std::make_unique<TfrmBrisolt>(deep, path(QStringLiteral("backup")), m_messages.get(),
                                             m_dialogs.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_viewer = m_window->documentViewer();
    QVERIFY(m_window->isMaximized());
    auto* tabs = find<QTabWidget>("cxPageControl2");
    const int designMinimum = m_window->minimumSizeHint().width();
    tabs->setCurrentWidget(m_viewer);
    const int screenWidth = m_window->screen()->availableGeometry().width();
    QString longName = QStringLiteral("BozukBelge");
    // As long as a file name may be.
    for (int i = 0; i < 12; ++i)
        longName += QStringLiteral("-uzun-bir-dosya-adi");
    write(QStringLiteral("uzun/1.xml"), utf8Bytes(invoiceDocument(QStringLiteral("F1")), false));
    write(QStringLiteral("uzun/%1.xml").arg(longName),
          "<Invoice>" + QByteArray(3000, 'x') + "</Fatura>");
    QVERIFY(openAndWait({path(QStringLiteral("uzun"))}));
    QCOMPARE(m_viewer->documents().size(), 2);
    const int viewerMinimum = m_window->minimumSizeHint().width();
    QVERIFY(viewerMinimum <= screenWidth);
    const int listWidth = find<QSplitter>("splBelge")->sizes().first();
    QSignalSpy shown(m_viewer, &DocumentViewer::documentShown);
    find<QComboBox>("cbTasarim")->setCurrentIndex(DocumentViewer::OwnDesign);
    QVERIFY(shown.wait(kTimeout));
    QVERIFY(line().contains(QStringLiteral("Ayrıntı: ")));
    find<QTreeView>("lstBelgeler")->setCurrentIndex(m_viewer->shownModel()->index(1, 0));
    QVERIFY(shown.wait(kTimeout));
    QVERIFY(line().startsWith(QStringLiteral("XML yapısı bozuk")));
    QApplication::processEvents();
    QCOMPARE(m_window->minimumSizeHint().width(), viewerMinimum);
    QVERIFY(m_window->minimumWidth() <= screenWidth);
    QVERIFY(m_window->isMaximized());
    QVERIFY(m_window->width() <= screenWidth);
    // The list keeps its width.
    QCOMPARE(find<QSplitter>("splBelge")->sizes().first(), listWidth);
    // The line wrapped: it is taller than one line of text.
    auto* label = find<QLabel>("lblKullanilanTasarim");
    QVERIFY(label->height() > 2 * label->fontMetrics().height());
    // Back on the invoice page, with the settings panel, the window is as narrow as before.
    tabs->setCurrentIndex(0);
    QApplication::processEvents();
    QCOMPARE(m_window->minimumSizeHint().width(), designMinimum);
}

void TestDocumentViewer::browsersGoWhileTheWindowIsWhole()
{
    // A document on the page: its browser has its drawing widget.
    find<QTabWidget>("cxPageControl2")->setCurrentWidget(m_viewer);
    QSignalSpy shown(m_viewer, &DocumentViewer::documentShown);
    m_viewer->openPaths({makeInbox()});
    QVERIFY(shown.wait(kTimeout));
    QVERIFY(!m_window->findChildren<QWebEngineView*>().isEmpty());

    LateWebEvents late;
    qApp->installEventFilter(&late);
    m_window.reset();
    qApp->removeEventFilter(&late);
    QVERIFY2(late.seen.isEmpty(), qPrintable(late.seen.join(QStringLiteral(", "))));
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
