#pragma once

#include "documents/DocumentRendering.h"
#include "settings/DocumentKind.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QProgressDialog;
class QPushButton;
class QTreeWidget;

namespace brisolt {

class DocumentDialogs;
class FileDialogs;
class MessageBoxes;
class PreviewPageActions;
class PreviewWebView;

// The "Belge Görüntüle" page: received documents opened from files, folders and ZIP archives
// (also dropped on the window or named on the command line), listed with their number, date,
// sender, kind and amount; the selected one is shown with the chosen stylesheet, and a line above
// the page says which stylesheet that is. The page commands of the preview pages ("PDF olarak
// kaydet", "Yazdır", Ctrl+P) act on the shown document; "Tümünü PDF olarak kaydet…" writes every
// listed document into a folder, named by its number, with a progress dialog that can be
// cancelled. Reading, choosing and rendering are the core's (documents/); this page only shows.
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
    // shows the first one.
    void openPaths(const QStringList& paths);

    const QList<ListedDocument>& documents() const { return m_documents; }
    PreviewWebView* browser() const { return m_browser; }
    PreviewPageActions* pageActions() const { return m_actions; }
    // Replaces the open and folder dialogs (tests answer them); not owned.
    void setDocumentDialogs(DocumentDialogs* dialogs) { m_documentDialogs = dialogs; }

    // "Tümünü PDF olarak kaydet…" into `folder` without asking (the button asks first).
    void saveAllPdfTo(const QString& folder);

signals:
    // "Tümünü PDF olarak kaydet…" ended: documents written, documents that failed, cancelled.
    void allPdfSaved(int written, int failed, bool cancelled);

private:
    void openFiles();
    void openFolder();
    void saveAllPdf();
    void showSelected();
    StylesheetRequest requestFor(const ListedDocument& document) const;
    void saveNext();
    void finishSaveAll(bool cancelled);

    FileDialogs& m_fileDialogs;
    DocumentDialogs* m_documentDialogs;
    MessageBoxes& m_messages;
    std::function<QString(DocumentKind)> m_ownStylesheet;

    QList<ListedDocument> m_documents;
    QTreeWidget* m_list = nullptr;
    QComboBox* m_choice = nullptr;
    QLabel* m_stylesheetLine = nullptr;
    PreviewWebView* m_browser = nullptr;
    PreviewPageActions* m_actions = nullptr;

    // "Tümünü PDF olarak kaydet…" runs one document at a time through a browser of its own.
    struct SaveAll;
    std::unique_ptr<SaveAll> m_saveAll;
};

} // namespace brisolt
