#pragma once

#include "preview/PreviewCommands.h"
#include "settings/DocumentKind.h"
#include "settings/FolderLayout.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace brisolt {

class CaptionPanel;
class DocumentDialogs;
class DocumentViewer;
class ChoiceCombo;
class DesignSession;
class FileDialogs;
class MessageBoxes;
class PictureEdit;
class PreviewWebView;
class WholeNumberEdit;

// The design window: the settings panel on the left, the invoice and despatch preview pages on
// the right, the bottom strip and the two floating save panels. The window only shows the
// session's values in its controls, writes edits back, and runs the commands of the preview,
// design and save code; it keeps no state of its own beyond its controls.
//
// Every control has its design name as objectName, so tests and style sheets find it by name.
class TfrmBrisolt : public QMainWindow
{
    Q_OBJECT
public:
    // The window of a normal start: the program's own folder, the fixed backup folder and real
    // dialogs.
    explicit TfrmBrisolt(QWidget* parent = nullptr);
    // A window for other folders and other dialogs (tests answer the dialogs). Null dialogs mean
    // the real ones. The dialogs are not owned and must outlive the window.
    TfrmBrisolt(const QString& programFolder, const QString& backupFolder, MessageBoxes* messages,
                FileDialogs* dialogs, QWidget* parent = nullptr);
    ~TfrmBrisolt() override;

    // The run's state; null before the window is first shown and after it was closed.
    DesignSession* session() const { return m_session.get(); }

    // The "Belge Görüntüle" page.
    DocumentViewer* documentViewer() const { return m_documentViewer; }
    // Opens received documents (files, folders, ZIP archives) on the "Belge Görüntüle" page and
    // brings the page to the front: what dropping them on the window and naming them on the
    // command line do.
    void openDocuments(const QStringList& paths);

public slots:
    void btnOnizleme_FTRClick();
    void btnOnizleme_IRSClick();
    void btnUpdateTasarimClick();
    void btnKaydet_FTRClick();
    void btnKaydet_IRSClick();
    void KendiXMLdosyandaDene1Click();
    void KendiXMLIrsaliyedeDeneClick();
    void btnkydftrClick();
    void btnkydirslyClick();
    void cxButton2Click();
    void btnKapatClick();
    void cxButtonEdit1PropertiesButtonClick();
    void edtImzaImagePropertiesButtonClick();

protected:
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(const QString& programFolder, const QString& backupFolder);
    void FormShow();
    void FormClose();

    void buildWindow();
    QWidget* buildSettingsPanel();
    QWidget* buildPreviewPages();
    // The preview page of a kind: its toolbar and its browser.
    QWidget* buildPreviewPage(DocumentKind kind);
    QWidget* buildBottomStrip();
    CaptionPanel* buildSavePanel(DocumentKind kind);
    void bindSession();
    // Connects the "Belge Görüntüle" page to the window: its remembered state, its log lines, and
    // the settings panel hidden while it is on display.
    void bindDocumentViewer();

    // Runs the kind's preview; a successful one enables the kind's toolbar save button, a failed
    // one shows its error and gives false.
    bool preview(DocumentKind kind);
    // The pickers' second half: the invoice preview, then the despatch preview unless the first
    // one failed.
    void previewBothKinds();
    void ownFilePreview(DocumentKind kind);
    // Saves the kind's design: the design check renders the sample in the render worker without
    // the window waiting for it, then the ticked targets are written. A save pressed while a
    // check runs is ignored.
    void save(DocumentKind kind);
    void writeSavedDesign(DocumentKind kind, const QByteArray& bytes);
    void setSaveChecking(bool checking);
    void placeSavePanel(CaptionPanel* panel);
    void hideSavePanels();
    // The one error handler of the window: the text of an error that ended a command, in one
    // modal message box.
    void showCommandError(const QString& error);
    PreviewWebView* browser(DocumentKind kind) const;
    QPushButton* saveButton(DocumentKind kind) const;

    std::unique_ptr<MessageBoxes> m_ownMessages;
    std::unique_ptr<FileDialogs> m_ownDialogs;
    std::unique_ptr<DocumentDialogs> m_documentDialogs;
    MessageBoxes* m_messages;
    FileDialogs* m_dialogs;

    ActiveFolders m_folders;
    std::unique_ptr<DesignSession> m_session;
    // Context of every control-to-session connection; deleting it ends the binding.
    QObject* m_binding = nullptr;
    bool m_shown = false;

    // Settings panel
    PictureEdit* m_edtLogoImage = nullptr;
    QGroupBox* m_cbolcubirimkullan_logo = nullptr;
    WholeNumberEdit* m_edtWidth_logo = nullptr;
    ChoiceCombo* m_edtWidth_olcu = nullptr;
    WholeNumberEdit* m_edtheight_logo = nullptr;
    ChoiceCombo* m_edtheight_olcu = nullptr;
    ChoiceCombo* m_edtlogo_konum = nullptr;
    ChoiceCombo* m_edtlogo_hizala = nullptr;
    PictureEdit* m_edtImzaImage = nullptr;
    QPlainTextEdit* m_edtAltAciklama = nullptr;
    WholeNumberEdit* m_edtQRCodeBoyutPX = nullptr;
    ChoiceCombo* m_edtQRCodeHizala = nullptr;
    ChoiceCombo* m_cbkarekod_konum = nullptr;
    ChoiceCombo* m_cb_musteriInfo = nullptr;
    QPlainTextEdit* m_mmInfo = nullptr;

    // Preview pages
    QTabWidget* m_cxPageControl1 = nullptr;
    QWidget* m_tab_main = nullptr;
    QTabWidget* m_cxPageControl2 = nullptr;
    QWidget* m_tab_efaturaOnizleme = nullptr;
    QWidget* m_tab_eIrsaliyeOnizleme = nullptr;
    QPushButton* m_btnKaydet_FTR = nullptr;
    QPushButton* m_btnKaydet_IRS = nullptr;
    ChoiceCombo* m_cbxlst_secim = nullptr;
    PreviewWebView* m_WBrow_EFAtura = nullptr;
    PreviewWebView* m_WBrow_EIrsaliye = nullptr;
    DocumentViewer* m_documentViewer = nullptr;

    // Save panels
    CaptionPanel* m_pnlKaydet_FTR = nullptr;
    CaptionPanel* m_pnlKaydet_IRS = nullptr;
    QCheckBox* m_cb_save_ftr_file_xlst = nullptr;
    QCheckBox* m_cbProgramOnizlemeKaydet_ftr = nullptr;
    QCheckBox* m_cbProgramaKAydet_ftr = nullptr;
    QCheckBox* m_cb_save_irs_file_xlst = nullptr;
    QCheckBox* m_cbProgramOnizlemeKaydet_irs = nullptr;
    QCheckBox* m_cbProgramaKAydet_irs = nullptr;
    QPushButton* m_btnkydftr = nullptr;
    QPushButton* m_btnkydirsly = nullptr;
    bool m_saveChecking = false;
};

} // namespace brisolt
