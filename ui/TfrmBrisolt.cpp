/*
 * Builds and runs the design window: a settings panel, tabbed preview pages with a document viewer
 * page, a bottom strip and two floating save panels. The controls are built at construction, but
 * the DesignSession is made only on the first show, when bindSession sets each control from a
 * session field and writes its edits back; closing or destroying the window deletes that binding
 * before the session goes. Preview, own-file preview and save commands run against the session and
 * the kind's browser, a successful preview enabling that kind's save button, and a save with any
 * target ticked checks the design asynchronously before writing.
 */
#include "ui/TfrmBrisolt.h"

#include "base/FileIo.h"
#include "engine/DesignApplication.h"
#include "engine/DesignSession.h"
#include "engine/Picture.h"
#include "save/DesignCheck.h"
#include "save/SaveCommand.h"
#include "ui/DocumentCheckPanel.h"
#include "ui/DocumentViewer.h"
#include "viewer/ViewerState.h"
#include "web/PreviewPageActions.h"
#include "web/PreviewWebView.h"
#include "widgets/CaptionPanel.h"
#include "widgets/ChoiceCombo.h"
#include "widgets/DialogTitles.h"
#include "widgets/MaximisedStart.h"
#include "widgets/NotesEdit.h"
#include "widgets/PictureEdit.h"
#include "widgets/WholeNumberEdit.h"
#include "widgets/WidgetBuilding.h"
#include "widgets/WidgetDialogs.h"
#include "widgets/WrappingCheckBox.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>
#include <type_traits>

namespace brisolt {

namespace {

// The window's normal size, capped to the screen's available area in the constructor.
constexpr int kDesignWidth = 1249;
constexpr int kDesignHeight = 841;
// The settings panel keeps this width; the preview pages take the rest.
constexpr int kSettingsPanelWidth = 467;
// Both save panels have this fixed size, which placeSavePanel uses to centre them.
constexpr int kSavePanelWidth = 455;
constexpr int kSavePanelHeight = 258;

// Set as the window title in FormCreate.
const char* const kWindowCaption = "Velkora Brisolt V.1.3.45";
// Joined into the bottom strip's right-hand label.
const char* const kWebAddress = "www.velkora.example";
// Shown in each empty preview browser until its first preview.
const char* const kPreviewHint = "Tasarımı görmek için ÖNİZLEME düğmesine basın.";

// Colours and fonts of the window, shared by its strips and buttons.
const char* const kStyleSheet = R"(
QFrame#pnl_buttons, QFrame#pnlToolbar_FTR, QFrame#pnlToolbar_IRS,
QFrame#pnlKaydetAlt_FTR, QFrame#pnlKaydetAlt_IRS, QFrame#pnlToolbar_Belge { background-color: #667382; border: none; }
QFrame#pnlAltPanel { background-color: #C4CFD7; border: none; }
QPushButton[flatButton="true"] {
    background-color: #A7404E; color: white; border: none; padding: 6px 12px; }
QPushButton[flatButton="true"]:hover { background-color: #B65260; }
QPushButton[flatButton="true"]:pressed { background-color: #8E3341; }
QPushButton[flatButton="true"]:disabled { color: #D6A3AA; }
QPushButton[flatButton="true"]::menu-indicator { image: none; width: 0px; }
QLabel[heading="true"] { color: maroon; }
)";

using ui::named;
using ui::text;

// The window's default is 8 pt, the settings panel 11 pt, the bottom strip's labels 9 pt bold and
// the save check boxes 9 pt.
QFont tahoma(int points, bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"), points);
    font.setBold(bold);
    return font;
}

// The window's toolbar and panel buttons are 12 pt.
QPushButton* flatButton(const char* caption, const char* name, QWidget* parent)
{
    return ui::flatButton(caption, name, parent, 12);
}

// A named frame of fixed height; the stylesheet colours it by its object name.
QFrame* strip(const char* name, int height, QWidget* parent)
{
    auto* frame = named(new QFrame(parent), name);
    frame->setFixedHeight(height);
    return frame;
}

// A bold label whose heading property the stylesheet's QLabel[heading="true"] rule colours.
QLabel* heading(const char* caption, const char* name, QWidget* parent)
{
    auto* label = named(new QLabel(text(caption), parent), name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setProperty("heading", true);
    return label;
}

QLabel* label(const char* caption, const char* name, QWidget* parent)
{
    return named(new QLabel(text(caption), parent), name);
}

} // namespace

// Uses the program folder and default backup folder, and lets the other constructor make its own
// message boxes and file dialogs.
TfrmBrisolt::TfrmBrisolt(QWidget* parent)
    : TfrmBrisolt(programFolder(), defaultBackupFolder(), nullptr, nullptr, parent)
{
}

TfrmBrisolt::TfrmBrisolt(const QString& programFolder, const QString& backupFolder,
                         MessageBoxes* messages, FileDialogs* dialogs, QWidget* parent)
    : QMainWindow(parent)
{
    // A null messages or dialogs is replaced by a widget-based one kept in m_ownMessages or
    // m_ownDialogs; otherwise the caller's object is used and has to outlive the window.
    if (!messages) {
        m_ownMessages = std::make_unique<WidgetMessageBoxes>(this);
        messages = m_ownMessages.get();
    }
    if (!dialogs) {
        m_ownDialogs = std::make_unique<WidgetFileDialogs>(this);
        dialogs = m_ownDialogs.get();
    }
    m_messages = messages;
    m_dialogs = dialogs;

    setObjectName(QStringLiteral("frmBrisolt"));
    // Every dialog the window opens shows its title whole.
    new DialogTitleWidth(this);
    // Must come before the loop below and FormCreate, which reach the browsers, page controls and
    // save panels it creates.
    buildWindow();
    // Received documents dropped anywhere on the window open on the "Belge Görüntüle" page.
    setAcceptDrops(true);
    // Each preview browser's context menu ("PDF olarak kaydet...", "Yazdır...") and Ctrl+P, which
    // reaches the browser of the preview tab on display.
    for (DocumentKind kind : kAllKinds) {
        auto* actions = new PreviewPageActions(browser(kind), *m_dialogs, *m_messages);
        // A saved PDF is logged only while a session exists, between the first show and close.
        connect(actions, &PreviewPageActions::pdfSaved, this, [this](const QString& path) {
            if (m_session)
                m_session->mmInfo.append(QStringLiteral("PDF kaydedildi: ") +
                                         QDir::toNativeSeparators(path));
        });
        browser(kind)->setPlaceholderText(text(kPreviewHint));
    }
    // Fills m_folders, which bindDocumentViewer reads right after for the state file and the roots
    // folder.
    FormCreate(programFolder, backupFolder);
    bindDocumentViewer();
    // Maximised before the window is first shown, so that the window manager places it
    // maximised from the start. Its normal size, to which a window manager restores it and which
    // shows where none maximises it, is the design size as far as the screen allows, so the
    // information log and the bottom strip stay on the screen.
    const QRect area = screen()->availableGeometry();
    // boundedTo takes the smaller of each dimension: on a 1366x728 area the normal size is
    // 1249x728, centred in the area.
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter,
                                    QSize(kDesignWidth, kDesignHeight).boundedTo(area.size()),
                                    area));
    openMaximised(this);
}

TfrmBrisolt::~TfrmBrisolt()
{
    // The controls outlive the session (children are destroyed after the members), and a control
    // losing the focus while it goes would still write into the session: end the binding first.
    delete m_binding;
    m_binding = nullptr;
    // The controls, and with them the preview browsers, go while the window is still whole.
    // QWidget's own destructor first takes the window out of the focus chain and then hides and
    // deletes the children; a browser hidden or deleted at that point may be handed a new drawing
    // widget by the web engine, and adding it to the window through the broken chain crashes.
    delete centralWidget();
}

// ---------------------------------------------------------------------------------------------
// Start-up and shutdown

void TfrmBrisolt::FormCreate(const QString& programFolder, const QString& backupFolder)
{
    // Sets the title, resolves the active folders, hides both save panels until their save button
    // is pressed and shows the design tab.
    setWindowTitle(text(kWindowCaption));
    m_folders = fillActiveFolders(programFolder, backupFolder);
    m_pnlKaydet_FTR->hide();
    m_pnlKaydet_IRS->hide();
    m_cxPageControl1->setCurrentWidget(m_tab_main);
}

void TfrmBrisolt::FormShow()
{
    // Each save button stays disabled until a preview of its kind succeeds, see preview and
    // ownFilePreview.
    m_btnKaydet_FTR->setEnabled(false);
    m_btnKaydet_IRS->setEnabled(false);
    // With the outer tab bar hidden, its pages are switched only from code.
    m_cxPageControl1->tabBar()->hide();
    const DesignFolders designFolders = prepareDesignFolders(m_folders);
    // The session brings the two template buffers into being, empty.
    m_session = std::make_unique<DesignSession>(m_folders, designFolders);
    bindSession();
    m_cxPageControl1->setCurrentWidget(m_tab_main);
    m_cxPageControl2->setCurrentWidget(m_tab_efaturaOnizleme);
}

void TfrmBrisolt::FormClose()
{
    // The binding goes first, so no control's signal writes into the session while it is being
    // destroyed.
    delete m_binding;
    m_binding = nullptr;
    // From here m_session is null, and each command and log handler that checks it does nothing.
    m_session.reset();
}

namespace {

QStringList droppedLocalFiles(const QMimeData* data)
{
    // Null data, data without URLs, or URLs none of which are local files, all give an empty list.
    QStringList paths;
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths << url.toLocalFile();
    }
    return paths;
}

} // namespace

void TfrmBrisolt::openDocuments(const QStringList& paths)
{
    // Switches to the design tab and the viewer page first, so the opened documents are on
    // display.
    m_cxPageControl1->setCurrentWidget(m_tab_main);
    m_cxPageControl2->setCurrentWidget(m_documentViewer);
    m_documentViewer->openPaths(paths);
}

void TfrmBrisolt::bindDocumentViewer()
{
    m_documentViewer->setStateFile(viewerStateFile(m_folders.dir_iniFile));
    // Signatures are traced to the root certificates the user put below the program folder.
    m_documentViewer->checkPanel()->setTrustedRootsFolder(
        QDir(m_folders.dir_Root).filePath(QStringLiteral("guvenilir-kokler")));
    // Viewer log lines go to the session's log only while a session exists; before the first show
    // or after close they are dropped.
    connect(m_documentViewer, &DocumentViewer::logLine, this, [this](const QString& line) {
        if (m_session)
            m_session->mmInfo.append(line);
    });
    // The design settings belong to the preview pages; on the viewer's page the list and the
    // page share the whole width.
    auto* settingsPanel = findChild<QWidget*>(QStringLiteral("pnlAyarlar"));
    connect(m_cxPageControl2, &QTabWidget::currentChanged, this, [this, settingsPanel] {
        settingsPanel->setVisible(m_cxPageControl2->currentWidget() != m_documentViewer);
    });
}

void TfrmBrisolt::dragEnterEvent(QDragEnterEvent* event)
{
    // Accepting only drags that carry a local file lets the cursor show that anything else cannot
    // be dropped.
    if (!droppedLocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TfrmBrisolt::dropEvent(QDropEvent* event)
{
    const QStringList paths = droppedLocalFiles(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    openDocuments(paths);
}

void TfrmBrisolt::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // FormShow runs only on the first show event; later show events leave the session as it is.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmBrisolt::closeEvent(QCloseEvent* event)
{
    // The session ends on every close, and the close is always accepted.
    FormClose();
    event->accept();
}

// ---------------------------------------------------------------------------------------------
// Layout

void TfrmBrisolt::buildWindow()
{
    // The font and stylesheet are set on the window, so every child inherits them unless it sets
    // its own.
    setFont(tahoma(8));
    setStyleSheet(text(kStyleSheet));
    resize(kDesignWidth, kDesignHeight);

    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);
    columns->addWidget(buildSettingsPanel());
    // Only the preview pages stretch; the settings panel keeps its fixed width.
    columns->addWidget(buildPreviewPages(), 1);

    auto* rows = new QVBoxLayout(central);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addLayout(columns, 1);
    rows->addWidget(buildBottomStrip());
    setCentralWidget(central);

    // The save panels float over the whole window, so they are children of the window itself.
    m_pnlKaydet_FTR = buildSavePanel(DocumentKind::Invoice);
    m_pnlKaydet_IRS = buildSavePanel(DocumentKind::Despatch);
}

QWidget* TfrmBrisolt::buildSettingsPanel()
{
    // Made without a parent; it gets one when its layout is placed on the central widget.
    auto* panel = named(new QFrame, "pnlAyarlar");
    panel->setFixedWidth(kSettingsPanelWidth);
    panel->setFont(tahoma(11));

    auto* content = new QWidget(panel);
    auto* form = new QVBoxLayout(content);
    form->setContentsMargins(8, 6, 8, 6);
    form->setSpacing(4);

    // Logo
    form->addWidget(heading("Firma Logosu Seçin", "lblFirmaLogosu", content));
    m_edtLogoImage = named(new PictureEdit(content), "edtLogoImage");
    // The folder button picks the logo picture, logs its size and previews both kinds.
    connect(m_edtLogoImage, &PictureEdit::buttonClicked, this,
            &TfrmBrisolt::cxButtonEdit1PropertiesButtonClick);
    form->addWidget(m_edtLogoImage);

    m_cbolcubirimkullan_logo =
        named(new QGroupBox(text("Ölçü Birimlerini kullan"), content), "cbolcubirimkullan_logo");
    // The caption's check box enables and disables every control inside the box.
    m_cbolcubirimkullan_logo->setCheckable(true);
    m_cbolcubirimkullan_logo->setChecked(true);
    auto* sizeGrid = new QGridLayout(m_cbolcubirimkullan_logo);
    // The size, unit, place and alignment controls are children of the group box, so its check box
    // switches them all.
    m_edtWidth_logo = named(new WholeNumberEdit(m_cbolcubirimkullan_logo), "edtWidth_logo");
    m_edtWidth_olcu = named(new ChoiceCombo(m_cbolcubirimkullan_logo), "edtWidth_olcu");
    m_edtheight_logo = named(new WholeNumberEdit(m_cbolcubirimkullan_logo), "edtheight_logo");
    m_edtheight_olcu = named(new ChoiceCombo(m_cbolcubirimkullan_logo), "edtheight_olcu");
    m_edtlogo_konum = named(new ChoiceCombo(m_cbolcubirimkullan_logo), "edtlogo_konum");
    m_edtlogo_hizala = named(new ChoiceCombo(m_cbolcubirimkullan_logo), "edtlogo_hizala");
    sizeGrid->addWidget(label("Genişlik", "lblGenislik", m_cbolcubirimkullan_logo), 0, 0);
    sizeGrid->addWidget(m_edtWidth_logo, 0, 1);
    sizeGrid->addWidget(m_edtWidth_olcu, 0, 2);
    sizeGrid->addWidget(label("Yükseklik", "lblYukseklik", m_cbolcubirimkullan_logo), 0, 3);
    sizeGrid->addWidget(m_edtheight_logo, 0, 4);
    sizeGrid->addWidget(m_edtheight_olcu, 0, 5);
    sizeGrid->addWidget(label("Konum", "lblKonum", m_cbolcubirimkullan_logo), 1, 0);
    sizeGrid->addWidget(m_edtlogo_konum, 1, 1, 1, 2);
    sizeGrid->addWidget(label("Hizala", "lblHizala", m_cbolcubirimkullan_logo), 1, 3);
    sizeGrid->addWidget(m_edtlogo_hizala, 1, 4, 1, 2);
    form->addWidget(m_cbolcubirimkullan_logo);

    // Signature
    form->addWidget(heading("İmza Resmi Seçin", "lblImzaResmi", content));
    m_edtImzaImage = named(new PictureEdit(content), "edtImzaImage");
    connect(m_edtImzaImage, &PictureEdit::buttonClicked, this,
            &TfrmBrisolt::edtImzaImagePropertiesButtonClick);
    form->addWidget(m_edtImzaImage);

    // Bottom notes
    form->addWidget(heading("Alt Açıklamalar", "lblAltAciklamalar", content));
    // The notes field takes the spare height of the form.
    m_edtAltAciklama = named(new NotesEdit(content), "edtAltAciklama");
    form->addWidget(m_edtAltAciklama, 1);

    // Other settings
    auto* other = named(new QGroupBox(text("Diğer Ayarlar"), content), "cxGroupBox1");
    auto* otherGrid = new QGridLayout(other);
    m_edtQRCodeBoyutPX = named(new WholeNumberEdit(other), "edtQRCodeBoyutPX");
    m_edtQRCodeBoyutPX->setStepRange(kQrSizeMin, kQrSizeMax);
    m_edtQRCodeBoyutPX->setFocusOutRule(&clampQrSizeText);
    m_edtQRCodeBoyutPX->setFixedWidth(110);
    m_edtQRCodeHizala = named(new ChoiceCombo(other), "edtQRCodeHizala");
    // The customer-information, QR alignment and QR place choices are bound to the session's
    // settings in bindSession.
    m_cb_musteriInfo = named(new ChoiceCombo(other), "cb_musteriInfo");
    m_cbkarekod_konum = named(new ChoiceCombo(other), "cbkarekod_konum");
    auto* qrPlaceLabel = label("Karekod Nerede ", "lblKarekodNerede", other);
    otherGrid->addWidget(label("Karekod Boyutu", "lblKarekodBoyutu", other), 0, 0);
    otherGrid->addWidget(m_edtQRCodeBoyutPX, 0, 1, Qt::AlignLeft);
    otherGrid->addWidget(label("KareKod Hizala", "lblKareKodHizala", other), 1, 0);
    otherGrid->addWidget(m_edtQRCodeHizala, 1, 1);
    otherGrid->addWidget(label("Müşteri Bilgisi", "lblMusteriBilgisi", other), 2, 0);
    otherGrid->addWidget(m_cb_musteriInfo, 2, 1);
    otherGrid->addWidget(qrPlaceLabel, 3, 0);
    otherGrid->addWidget(m_cbkarekod_konum, 3, 1);
    otherGrid->setColumnStretch(1, 1);
    // The QR place is not offered to the user, so it keeps its default.
    qrPlaceLabel->hide();
    m_cbkarekod_konum->hide();
    form->addWidget(other);

    // The info log, below the form at a fixed 78 px, is filled from session.mmInfo in bindSession
    // and grows as lines are appended.
    m_mmInfo = named(new QPlainTextEdit(panel), "mmInfo");
    m_mmInfo->setFixedHeight(78);
    m_mmInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_mmInfo->setReadOnly(true);

    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A 24 px strip above the form, coloured by the stylesheet.
    layout->addWidget(strip("pnl_buttons", 24, panel));
    layout->addWidget(content, 1);
    layout->addWidget(m_mmInfo);
    return panel;
}

QWidget* TfrmBrisolt::buildPreviewPages()
{
    // Two levels of tabs: the outer bar is hidden in FormShow, so the hidden second page switches
    // only from code; the inner tabs hold the two previews and the document viewer.
    m_cxPageControl1 = named(new QTabWidget, "cxPageControl1");
    m_tab_main = named(new QWidget, "tab_main");
    auto* hidden = named(new QWidget, "tab_gizli");
    m_cxPageControl1->addTab(m_tab_main, text("Tasarım"));
    m_cxPageControl1->addTab(hidden, text("Gizli"));

    m_cxPageControl2 = named(new QTabWidget(m_tab_main), "cxPageControl2");
    auto* mainLayout = new QVBoxLayout(m_tab_main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(m_cxPageControl2);

    m_tab_efaturaOnizleme = buildPreviewPage(DocumentKind::Invoice);
    m_cxPageControl2->addTab(m_tab_efaturaOnizleme, text("e-Fatura/e-Arşiv Önizleme"));
    m_tab_eIrsaliyeOnizleme = buildPreviewPage(DocumentKind::Despatch);
    m_cxPageControl2->addTab(m_tab_eIrsaliyeOnizleme, text("e-İrsaliye Önizleme"));

    // Received documents
    m_documentDialogs = std::make_unique<WidgetDocumentDialogs>(this);
    // The lambda reads m_folders each time it is called, so the viewer sees the folders FormCreate
    // fills after this page is built.
    m_documentViewer = new DocumentViewer(
        *m_dialogs, m_documentDialogs.get(), *m_messages,
        [this](DocumentKind kind) { return previewStylesheetPath(m_folders, kind); });
    m_cxPageControl2->addTab(m_documentViewer, text("Belge Görüntüle"));

    return m_cxPageControl1;
}

QWidget* TfrmBrisolt::buildPreviewPage(DocumentKind kind)
{
    // One builder for both kinds; the object names and handlers differ by kind, and only the
    // invoice page gets the style choice and the hidden update button.
    const bool invoice = kind == DocumentKind::Invoice;
    auto* tab = named(new QWidget, invoice ? "tab_efaturaOnizleme" : "tab_eIrsaliyeOnizleme");
    auto* toolbar = strip(invoice ? "pnlToolbar_FTR" : "pnlToolbar_IRS", invoice ? 57 : 56, tab);
    auto* previewButton =
        flatButton(" ÖNİZLEME ", invoice ? "btnOnizleme_FTR" : "btnOnizleme_IRS", toolbar);
    auto* saveButton = flatButton(" KAYDET ", invoice ? "btnKaydet_FTR" : "btnKaydet_IRS", toolbar);
    auto* moreButton = flatButton(" DİĞER ", invoice ? "cxButton3" : "cxButton5", toolbar);
    auto* closeButton = flatButton(" KAPAT", invoice ? "btnKapat" : "cxButton1", toolbar);
    // Stays null on the despatch page, where it is never connected.
    QPushButton* updateButton = nullptr;
    if (invoice) {
        // The invoice toolbar also carries the style choice, and a button pressed only from code:
        // the invoice design application on its own.
        m_cbxlst_secim = named(new ChoiceCombo(toolbar), "cbxlst_secim");
        updateButton = named(new QPushButton(toolbar), "btnUpdateTasarim");
        updateButton->hide();
    }

    // The menu belongs to its button, which opens it on click.
    auto* menu = named(new QMenu(moreButton), invoice ? "popEFtrDiger" : "popEIrsDiger");
    auto* ownFile = named(menu->addAction(text("Kendi XML dosyanda Dene")),
                          invoice ? "KendiXMLdosyandaDene1" : "KendiXMLIrsaliyedeDene");
    moreButton->setMenu(menu);

    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(8, 8, 8, 8);
    bar->addWidget(previewButton);
    bar->addWidget(saveButton);
    bar->addWidget(moreButton);
    bar->addWidget(closeButton);
    if (invoice) {
        bar->addSpacing(12);
        bar->addWidget(m_cbxlst_secim);
    }
    bar->addStretch(1);

    auto* browser = named(new PreviewWebView(tab), invoice ? "WBrow_EFAtura" : "WBrow_EIrsaliye");
    // A link the user clicks in the page opens after a question.
    browser->setLinkQuestions(m_messages);
    auto* page = new QVBoxLayout(tab);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(toolbar);
    page->addWidget(browser, 1);

    // Both " KAPAT" buttons close the window.
    connect(closeButton, &QPushButton::clicked, this, &TfrmBrisolt::btnKapatClick);
    // The save button and browser are kept per kind for saveButton() and browser().
    if (invoice) {
        m_btnKaydet_FTR = saveButton;
        m_WBrow_EFAtura = browser;
        connect(previewButton, &QPushButton::clicked, this, &TfrmBrisolt::btnOnizleme_FTRClick);
        connect(saveButton, &QPushButton::clicked, this, &TfrmBrisolt::btnKaydet_FTRClick);
        connect(updateButton, &QPushButton::clicked, this, &TfrmBrisolt::btnUpdateTasarimClick);
        connect(ownFile, &QAction::triggered, this, &TfrmBrisolt::KendiXMLdosyandaDene1Click);
    } else {
        m_btnKaydet_IRS = saveButton;
        m_WBrow_EIrsaliye = browser;
        connect(previewButton, &QPushButton::clicked, this, &TfrmBrisolt::btnOnizleme_IRSClick);
        connect(saveButton, &QPushButton::clicked, this, &TfrmBrisolt::btnKaydet_IRSClick);
        connect(ownFile, &QAction::triggered, this, &TfrmBrisolt::KendiXMLIrsaliyedeDeneClick);
    }
    return tab;
}

QWidget* TfrmBrisolt::buildBottomStrip()
{
    // Made without a parent; it gets one when added to the central widget's rows.
    auto* bottom = strip("pnlAltPanel", 30, nullptr);
    bottom->setFrameShape(QFrame::NoFrame);
    auto* programName = label("Velkora E-fatura / e-Arşiv /e-İrsaliye Tasarım programı",
                              "lblProgramAdi_Alt", bottom);
    auto* visitUs = named(
        new QLabel(text("Daha fazlası için ") + text(kWebAddress) + text(" adresini ziyaret edin"),
                   bottom),
        "cxLabel1");
    programName->setFont(tahoma(9, true));
    visitUs->setFont(tahoma(9, true));
    auto* layout = new QHBoxLayout(bottom);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(programName);
    layout->addStretch(1);
    layout->addWidget(visitUs);
    return bottom;
}

CaptionPanel* TfrmBrisolt::buildSavePanel(DocumentKind kind)
{
    const bool invoice = kind == DocumentKind::Invoice;
    // The panel is a child of the window itself, so placeSavePanel moves it in window coordinates,
    // above the central widget.
    auto* panel = new CaptionPanel(invoice ? text("e-fatura Tasarım Dosyasını Kaydet")
                                           : text("e-Irsaliye Tasarım Dosyasını Kaydet"),
                                   this);
    panel->setObjectName(invoice ? QStringLiteral("pnlKaydet_FTR")
                                 : QStringLiteral("pnlKaydet_IRS"));
    panel->setFixedSize(kSavePanelWidth, kSavePanelHeight);

    QWidget* body = panel->body();
    auto* fileBox = named(new WrappingCheckBox(saveTargetFileCaption(), body),
                          invoice ? "cb_save_ftr_file_xlst" : "cb_save_irs_file_xlst");
    auto* previewBox =
        named(new WrappingCheckBox(saveTargetPreviewCaption(), body),
              invoice ? "cbProgramOnizlemeKaydet_ftr" : "cbProgramOnizlemeKaydet_irs");
    auto* programBox = named(new WrappingCheckBox(saveTargetProgramCaption(), body),
                             invoice ? "cbProgramaKAydet_ftr" : "cbProgramaKAydet_irs");
    // The same three boxes get the font here and a padded row each in the layout below.
    const std::array<QCheckBox*, 3> boxes{fileBox, previewBox, programBox};
    for (QCheckBox* box : boxes)
        box->setFont(tahoma(9));

    auto* bottom = strip(invoice ? "pnlKaydetAlt_FTR" : "pnlKaydetAlt_IRS", 56, body);
    auto* saveButton = flatButton(" KAYDET ", invoice ? "btnkydftr" : "btnkydirsly", bottom);
    auto* closeButton = flatButton(" KAPAT", invoice ? "cxButton2" : "cxButton4", bottom);
    auto* bar = new QHBoxLayout(bottom);
    bar->setContentsMargins(8, 8, 8, 8);
    // " KAYDET " and " KAPAT" stand at the bar's right edge, " KAPAT" outermost.
    bar->addStretch(1);
    bar->addWidget(saveButton);
    bar->addWidget(closeButton);

    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->setSpacing(4);
    for (QCheckBox* box : boxes) {
        box->setContentsMargins(0, 0, 0, 0);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(10, 0, 10, 0);
        row->addWidget(box);
        layout->addLayout(row);
    }
    layout->addStretch(1);
    layout->addWidget(bottom);

    // Kept per kind for bindSession and setSaveChecking.
    if (invoice) {
        m_cb_save_ftr_file_xlst = fileBox;
        m_cbProgramOnizlemeKaydet_ftr = previewBox;
        m_cbProgramaKAydet_ftr = programBox;
        m_btnkydftr = saveButton;
        connect(saveButton, &QPushButton::clicked, this, &TfrmBrisolt::btnkydftrClick);
    } else {
        m_cb_save_irs_file_xlst = fileBox;
        m_cbProgramOnizlemeKaydet_irs = previewBox;
        m_cbProgramaKAydet_irs = programBox;
        m_btnkydirsly = saveButton;
        connect(saveButton, &QPushButton::clicked, this, &TfrmBrisolt::btnkydirslyClick);
    }
    // Both " KAPAT" buttons run the same handler.
    connect(closeButton, &QPushButton::clicked, this, &TfrmBrisolt::cxButton2Click);
    return panel;
}

// ---------------------------------------------------------------------------------------------
// Binding: the controls show the session's values and write every edit straight back, so each
// command reads the settings as the controls show them at the moment it runs.

void TfrmBrisolt::bindSession()
{
    // Expects m_session to exist; m_binding is the context object of every connection below, so
    // deleting it cuts them all at once.
    DesignSession& session = *m_session;
    DesignSettings& settings = session.settings;
    m_binding = new QObject(this);

    // Each lambda shows the field's value before connecting, so that first setText writes nothing
    // back; the lambda keeps a reference into the session, which is why the binding has to go
    // before the session.
    const auto bindText = [this](QLineEdit* edit, QString& field) {
        edit->setText(field);
        connect(edit, &QLineEdit::textChanged, m_binding,
                [&field](const QString& value) { field = value; });
    };
    const auto bindNumber = [this](WholeNumberEdit* edit, QString& field) {
        edit->setText(field);
        connect(edit, &WholeNumberEdit::textChanged, m_binding,
                [&field](const QString& value) { field = value; });
    };
    // A choice is written back by its position in the combo's list.
    const auto bindChoice = [this](ChoiceCombo* combo, Choice& choice) {
        combo->showChoice(choice);
        connect(combo, &QComboBox::currentIndexChanged, m_binding,
                [&choice](int position) { choice.setPosition(position); });
    };
    // Generic over the box type, so both the group box and the save check boxes bind through their
    // own toggled signal.
    const auto bindCheck = [this](auto* box, bool& field) {
        box->setChecked(field);
        connect(box, &std::remove_pointer_t<decltype(box)>::toggled, m_binding,
                [&field](bool checked) { field = checked; });
    };

    bindText(m_edtLogoImage, settings.edtLogoImage);
    bindCheck(m_cbolcubirimkullan_logo, settings.cbolcubirimkullan_logo);
    bindNumber(m_edtWidth_logo, settings.edtWidth_logo);
    bindChoice(m_edtWidth_olcu, settings.edtWidth_olcu);
    bindNumber(m_edtheight_logo, settings.edtheight_logo);
    bindChoice(m_edtheight_olcu, settings.edtheight_olcu);
    bindChoice(m_edtlogo_konum, settings.edtlogo_konum);
    bindChoice(m_edtlogo_hizala, settings.edtlogo_hizala);
    bindText(m_edtImzaImage, settings.edtImzaImage);
    bindNumber(m_edtQRCodeBoyutPX, settings.edtQRCodeBoyutPX);
    bindChoice(m_edtQRCodeHizala, settings.edtQRCodeHizala);
    bindChoice(m_cbkarekod_konum, settings.cbkarekod_konum);
    bindChoice(m_cb_musteriInfo, settings.cb_musteriInfo);
    bindChoice(m_cbxlst_secim, session.cbxlst_secim);

    m_edtAltAciklama->setPlainText(settings.edtAltAciklama);
    // The notes field's textChanged carries no value, so the lambda reads the whole text on each
    // change.
    connect(m_edtAltAciklama, &QPlainTextEdit::textChanged, m_binding,
            [this, &settings] { settings.edtAltAciklama = m_edtAltAciklama->toPlainText(); });

    bindCheck(m_cb_save_ftr_file_xlst, session.invoiceTargets.file);
    bindCheck(m_cbProgramOnizlemeKaydet_ftr, session.invoiceTargets.preview);
    bindCheck(m_cbProgramaKAydet_ftr, session.invoiceTargets.program);
    bindCheck(m_cb_save_irs_file_xlst, session.despatchTargets.file);
    bindCheck(m_cbProgramOnizlemeKaydet_irs, session.despatchTargets.preview);
    bindCheck(m_cbProgramaKAydet_irs, session.despatchTargets.program);

    // Lines logged before the binding show joined by newlines; later ones arrive through
    // lineAppended.
    m_mmInfo->setPlainText(session.mmInfo.lines().join(u'\n'));
    connect(&session.mmInfo, &InfoLog::lineAppended, m_binding, [this](const QString& line) {
        m_mmInfo->appendPlainText(line);
        // The newest line is always in view, at the start of its line.
        m_mmInfo->verticalScrollBar()->setValue(m_mmInfo->verticalScrollBar()->maximum());
        m_mmInfo->horizontalScrollBar()->setValue(0);
    });
}

// ---------------------------------------------------------------------------------------------
// Commands

void TfrmBrisolt::showCommandError(const QString& error)
{
    m_messages->showError(error);
}

PreviewWebView* TfrmBrisolt::browser(DocumentKind kind) const
{
    // Invoice picks the invoice browser; any other kind the despatch one.
    return kind == DocumentKind::Invoice ? m_WBrow_EFAtura : m_WBrow_EIrsaliye;
}

QPushButton* TfrmBrisolt::saveButton(DocumentKind kind) const
{
    return kind == DocumentKind::Invoice ? m_btnKaydet_FTR : m_btnKaydet_IRS;
}

bool TfrmBrisolt::preview(DocumentKind kind)
{
    // With no session the preview counts as done, so previewBothKinds goes on to the next kind.
    if (!m_session)
        return true;
    // On success the kind's save button is enabled; on failure the error is shown and false
    // returned.
    const Result<void> shown = runPreview(*m_session, kind, *m_messages, *browser(kind));
    if (shown)
        saveButton(kind)->setEnabled(true);
    else
        showCommandError(shown.error());
    return shown.ok();
}

void TfrmBrisolt::previewBothKinds()
{
    // The despatch preview runs only after the invoice one succeeds, so one failure shows one
    // error.
    if (!preview(DocumentKind::Invoice))
        return;
    preview(DocumentKind::Despatch);
}

void TfrmBrisolt::ownFilePreview(DocumentKind kind)
{
    if (!m_session)
        return;
    const Result<CommandResult> result =
        runOwnFilePreview(*m_session, kind, *m_dialogs, *m_messages, *browser(kind));
    // The save button is enabled only on Done; any other result leaves it as it is, with no
    // message.
    if (!result)
        showCommandError(result.error());
    else if (result.value() == CommandResult::Done)
        saveButton(kind)->setEnabled(true);
}

void TfrmBrisolt::save(DocumentKind kind)
{
    // A click while a check runs is ignored; the save buttons are disabled meanwhile as well.
    if (!m_session || m_saveChecking)
        return;
    // The bytes as the last preview left them; a preview run while the check goes on does not
    // change what this save writes.
    const QByteArray bytes = m_session->buffer(kind).fileBytes();
    // With no target ticked, no check is run and the bytes are written at once.
    if (!m_session->saveTargets(kind).any()) {
        writeSavedDesign(kind, bytes);
        return;
    }
    setSaveChecking(true);
    // bytes are captured by value, so the callback writes exactly what was read here; the window
    // may have been closed by the time it runs, hence the session check.
    checkDesignUsableAsync(bytes, kind, this, [this, kind, bytes](const Result<void>& usable) {
        setSaveChecking(false);
        if (!m_session)
            return;
        if (usable)
            writeSavedDesign(kind, bytes);
        else
            showCommandError(refusedDesignMessage(usable.error()));
    });
}

void TfrmBrisolt::writeSavedDesign(DocumentKind kind, const QByteArray& bytes)
{
    // Both save panels hide only when the write succeeded; on failure they stay open with the
    // error shown.
    const Result<void> written =
        writeCheckedDesign(*m_session, kind, bytes, *m_dialogs, *m_messages);
    if (written)
        hideSavePanels();
    else
        showCommandError(written.error());
}

void TfrmBrisolt::setSaveChecking(bool checking)
{
    // Switches both save buttons and the busy cursor together, whichever kind is being checked.
    m_saveChecking = checking;
    m_btnkydftr->setEnabled(!checking);
    m_btnkydirsly->setEnabled(!checking);
    if (checking)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void TfrmBrisolt::placeSavePanel(CaptionPanel* panel)
{
    // The panel's whole height stands above the window's middle; both halves are taken of the
    // outer window size, frame and caption included.
    const QRect outer = frameGeometry();
    // With a 1265x880 frame and a 455x258 panel, top is 440 - 258 = 182 and left is 632 - 227 =
    // 405.
    const int top = outer.height() / 2 - panel->height();
    const int left = outer.width() / 2 - panel->width() / 2;
    panel->move(left, top);
    panel->show();
    // Raised above its siblings, the central widget among them.
    panel->raise();
}

void TfrmBrisolt::hideSavePanels()
{
    m_pnlKaydet_FTR->hide();
    m_pnlKaydet_IRS->hide();
}

void TfrmBrisolt::btnOnizleme_FTRClick()
{
    preview(DocumentKind::Invoice);
}

void TfrmBrisolt::btnOnizleme_IRSClick()
{
    preview(DocumentKind::Despatch);
}

void TfrmBrisolt::btnUpdateTasarimClick()
{
    if (!m_session)
        return;
    // Applies the invoice design without a preview; only a failure is reported.
    if (const Result<void> designed = ApplyDesign(*m_session, DocumentKind::Invoice, *m_messages);
        !designed)
        showCommandError(designed.error());
}

void TfrmBrisolt::btnKaydet_FTRClick()
{
    // Shows the invoice save panel over the window's upper half.
    placeSavePanel(m_pnlKaydet_FTR);
}

void TfrmBrisolt::btnKaydet_IRSClick()
{
    placeSavePanel(m_pnlKaydet_IRS);
}

void TfrmBrisolt::KendiXMLdosyandaDene1Click()
{
    ownFilePreview(DocumentKind::Invoice);
}

void TfrmBrisolt::KendiXMLIrsaliyedeDeneClick()
{
    ownFilePreview(DocumentKind::Despatch);
}

void TfrmBrisolt::btnkydftrClick()
{
    save(DocumentKind::Invoice);
}

void TfrmBrisolt::btnkydirslyClick()
{
    save(DocumentKind::Despatch);
}

// Hides both panels, whichever panel's close button was pressed.
void TfrmBrisolt::cxButton2Click()
{
    hideSavePanels();
}

void TfrmBrisolt::btnKapatClick()
{
    // Leads through closeEvent to FormClose, which ends the session.
    close();
}

void TfrmBrisolt::cxButtonEdit1PropertiesButtonClick()
{
    if (!m_session)
        return;
    const QString path = m_dialogs->openPicture();
    // With an empty path nothing changes and nothing is logged.
    if (path.isEmpty())
        return;
    // Whole kibibytes, truncated toward zero: an unreadable file (-1) logs 0 as well.
    m_session->mmInfo.append(QStringLiteral("Boyut :") +
                             QString::number(fileByteSize(path) / 1024));
    // setText writes the path through the binding into the settings before the previews read them.
    m_edtLogoImage->setText(path);
    previewBothKinds();
}

void TfrmBrisolt::edtImzaImagePropertiesButtonClick()
{
    if (!m_session)
        return;
    const QString path = m_dialogs->openPicture();
    if (path.isEmpty())
        return;
    // As with the logo, the path reaches the settings through the binding before both previews
    // run; no size is logged here.
    m_edtImzaImage->setText(path);
    previewBothKinds();
}

} // namespace brisolt
