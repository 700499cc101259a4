#pragma once

#include "documents/DocumentRendering.h"
#include "settings/DocumentKind.h"
#include "viewer/ViewerState.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QProgressDialog;
class QPushButton;
class QSplitter;
class QTimer;
class QTreeView;
class QVBoxLayout;

namespace brisolt {

class BatchExport;
struct BatchSummary;
class DocumentCheckPanel;
class DocumentDialogs;
class DocumentFilterModel;
class DocumentListModel;
class DocumentListing;
class DocumentXmlView;
class ListExport;
struct ListExportResult;
class FileDialogs;
class MessageBoxes;
class PreviewPageActions;
class PreviewWebView;
class SerialThread;

// The "Belge Görüntüle" page: received documents opened from files, folders and ZIP archives
// (also dropped on the window or named on the command line), listed with their number, date,
// sender, kind and amount; the selected one is shown with the chosen stylesheet, and a line above
// the page says which stylesheet that is. The page commands of the preview pages ("PDF olarak
// kaydet", "Yazdır", Ctrl+P) act on the shown document; "Tümünü PDF olarak kaydet…" writes every
// listed document into a folder, named by its number, with a progress dialog that can be
// cancelled. Reading, choosing and rendering are the core's (documents/); this page only shows.
//
// The page never waits: a folder is listed by a worker thread (DocumentListing) and the list fills
// as it reads, with a count and a "Durdur" button; a document is read in a pool thread and
// transformed in the render worker (prepareDocumentAsync()). The list sorts by any column and is
// filtered by the search box; the files and folders opened last and the splitter's position are
// kept in a state file (setStateFile()).
class DocumentViewer : public QWidget
{
    Q_OBJECT

public:
    // The stylesheet choices of `cbTasarim`, in list order.
    enum Choice { SenderDesign, OwnDesign, StandardDesign };

    // `ownStylesheet` gives the saved preview stylesheet of a kind ("Kendi tasarımım"). The
    // dialogs and message boxes must outlive the page.
    DocumentViewer(FileDialogs& fileDialogs, DocumentDialogs* documentDialogs,
                   MessageBoxes& messages, std::function<QString(DocumentKind)> ownStylesheet,
                   QWidget* parent = nullptr);
    ~DocumentViewer() override;

    // Lists the documents of these files, folders and archives in place of the current list and
    // shows the first readable one; returns at once, the list fills while they are read.
    void openPaths(const QStringList& paths);
    // Stops listing; what was listed stays.
    void cancelListing();
    bool isListing() const;

    // Every listed document, in the order found (not as sorted or filtered).
    const QList<ListedDocument>& documents() const;
    DocumentListModel* listModel() const { return m_model; }
    DocumentFilterModel* shownModel() const { return m_shown; }
    PreviewWebView* browser() const { return m_browser; }
    // The selected document's XML, shown instead of the page by the "XML" switch.
    DocumentXmlView* xmlView() const { return m_xmlView; }
    // The selected document's checks; it also fills the list's "Doğrulama" column.
    DocumentCheckPanel* checkPanel() const { return m_checkPanel; }
    PreviewPageActions* pageActions() const { return m_actions; }
    // Replaces the open and folder dialogs (tests answer them); not owned.
    void setDocumentDialogs(DocumentDialogs* dialogs) { m_documentDialogs = dialogs; }

    // The file the recent paths and the splitter's position are kept in; read now, written on
    // every change. Without one nothing is kept.
    void setStateFile(const QString& file);
    const ViewerState& state() const { return m_state; }

    // "Tümünü PDF olarak kaydet…" into `folder` without asking for it (the button asks first):
    // the documents shown in the list, in its order, through the batch export (BatchExport).
    // Existing files of the same names are overwritten, skipped or the whole save given up, as
    // the user answers. The summary counts the documents written, skipped and not saved.
    void saveAllPdfTo(const QString& folder);

signals:
    // "Tümünü PDF olarak kaydet…" ended: documents written, documents that failed, cancelled,
    // documents skipped (no UBL-TR document, or a PDF of its name kept in the folder).
    void allPdfSaved(int written, int failed, bool cancelled, int skipped);
    // A listing ended (every document read, or stopped).
    void listingFinished(bool cancelled);
    // A document's page has loaded in the browser (ok), or the page of its reason when it cannot
    // be shown (not ok).
    void documentShown(bool ok);
    // "LİSTEYİ DIŞA AKTAR…" ended: the file was written (ok) or not.
    void listExported(bool ok);
    // A line for the window's information log (a PDF written, with its path).
    void logLine(const QString& line);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar(QWidget* toolbar);
    QWidget* buildListSide();
    QWidget* buildPageSide();
    void openFiles();
    void openFolder();
    void openRecent();
    void fillRecentMenu();
    void rememberOpened(const QStringList& paths);
    void saveState();
    void documentsFound(const QList<ListedDocument>& documents);
    void listingEnded(bool cancelled);
    void updateCount();
    void updateAllButton();
    void setStatus(const QString& text);
    void showFirstReadable();
    void showCurrent();
    void showXmlOfCurrent();
    void showDocument(int sourceRow);
    void showPage(const RenderResult& page, const QString& number, bool ok);
    void showProblem(const QString& text);
    void showPrepared(const ListedDocument& document, const StylesheetRequest& request,
                      const PreparedDocument& prepared);
    void fitPageToWidth();
    StylesheetRequest requestFor(const ListedDocument& document) const;
    QString problemOf(const ListedDocument& document, const StylesheetRequest& request,
                      const PreparedDocument& prepared) const;
    void saveAllPdf();
    void exportList();
    void finishExport(const ListExportResult& result);
    void finishSaveAll(const QString& folder, const BatchSummary& summary);

    FileDialogs& m_fileDialogs;
    DocumentDialogs* m_documentDialogs;
    MessageBoxes& m_messages;
    std::function<QString(DocumentKind)> m_ownStylesheet;

    DocumentListModel* m_model = nullptr;
    DocumentFilterModel* m_shown = nullptr;
    DocumentListing* m_listing = nullptr;
    QTreeView* m_list = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_stop = nullptr;
    QLabel* m_status = nullptr;
    QSplitter* m_splitter = nullptr;
    QPushButton* m_openButton = nullptr;
    QPushButton* m_pdfButton = nullptr;
    QPushButton* m_printButton = nullptr;
    QPushButton* m_allButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    QMenu* m_recentMenu = nullptr;
    QComboBox* m_choice = nullptr;
    QLabel* m_stylesheetLine = nullptr;
    PreviewWebView* m_browser = nullptr;
    DocumentXmlView* m_xmlView = nullptr;
    QPushButton* m_xmlButton = nullptr;
    QLabel* m_totals = nullptr;
    DocumentCheckPanel* m_checkPanel = nullptr;
    QVBoxLayout* m_pageLayout = nullptr;
    PreviewPageActions* m_actions = nullptr;
    QTimer* m_fitTimer = nullptr;
    QTimer* m_stateTimer = nullptr;
    std::unique_ptr<SerialThread> m_stateWriter;

    QString m_stateFile;
    ViewerState m_state;
    bool m_splitterRestored = false;
    // Counts requests to show a document; an answer that arrives after a newer request is
    // dropped.
    quint64 m_showGeneration = 0;
    // The page's width is asked for by script; an answer that has not come after a while is
    // asked for again (the engine now and then drops a script's result).
    quint64 m_fitAsked = 0;
    quint64 m_fitAnswered = 0;
    int m_fitRetries = 0;
    // From openPaths() until listingEnded(): the list is still being filled, whatever the
    // reading thread's own state (its last batches may still be on their way).
    bool m_listingOpen = false;
    // True until a document of the current listing was shown (by the user or as the first
    // readable one).
    bool m_awaitingFirst = false;
    // The page last handed to the browser, until it has loaded.
    QByteArray m_shownHtml;
    bool m_shownOk = false;
    bool m_showPending = false;
    // The natural width of the page on display in CSS pixels, once it was seen to be wider than
    // the browser; 0 while it fits.
    double m_pageWidth = 0;

    // "Tümünü PDF olarak kaydet…": the batch export, one document at a time through a browser of
    // its own, and its progress dialog.
    std::unique_ptr<BatchExport> m_saveAll;
    // "LİSTEYİ DIŞA AKTAR…": the rows shown written as the accountant's list, in the background;
    // the file under way and the rows shown that are no documents.
    ListExport* m_listExport = nullptr;
    QString m_exportPath;
    int m_exportNotDocuments = 0;
    QPointer<QProgressDialog> m_saveAllProgress;
};

} // namespace brisolt
