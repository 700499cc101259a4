#include "ui/DocumentViewer.h"

#include "base/FileIo.h"
#include "base/WorkThreads.h"
#include "engine/Interaction.h"
#include "ui/DocumentCheckPanel.h"
#include "ui/DocumentXmlView.h"
#include "viewer/DocumentListModel.h"
#include "viewer/DocumentListing.h"
#include "viewer/ListExport.h"
#include "viewer/ListTotals.h"
#include "web/BatchExport.h"
#include "web/PreviewPageActions.h"
#include "web/PreviewWebView.h"
#include "widgets/WidgetBuilding.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <algorithm>

namespace brisolt {

namespace {

// The list's share of a 1366-pixel screen: every column, the amount and the checks' verdict
// included, without a horizontal scrollbar; the page takes the rest.
constexpr int kDefaultListWidth = 660;
// Chromium's smallest zoom.
constexpr double kMinZoom = 0.25;

using ui::named;
using ui::text;

// The documents page's toolbar buttons are 10 pt, so that its commands fit two rows.
QPushButton* flatButton(const char* caption, const char* name, QWidget* parent)
{
    return ui::flatButton(caption, name, parent, 10);
}

std::optional<DocumentKind> designedKind(ReceivedKind kind)
{
    if (kind == ReceivedKind::Invoice)
        return DocumentKind::Invoice;
    if (kind == ReceivedKind::DespatchAdvice)
        return DocumentKind::Despatch;
    return std::nullopt;
}

bool isReady(const ListedDocument& d)
{
    return d.status == Status::Done;
}

// A label whose text wraps and whose width never pushes its layout: a long path or library message
// breaks into lines instead of widening the window.
QLabel* wrappingLine(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    return label;
}

// Text for a wrapping label: a zero-width space after every path separator, so that a long path
// breaks between its folders (a label breaks lines only where the text allows).
QString breakable(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (QChar c : text) {
        out.append(c);
        if (c == QLatin1Char('/') || c == QLatin1Char('\\'))
            out.append(QChar(0x200B));
    }
    return out;
}

// An empty page, shown while a new list is read.
RenderResult blankPage()
{
    RenderResult page;
    page.html = QByteArrayLiteral("<!DOCTYPE html><html><body></body></html>");
    return page;
}

} // namespace

DocumentViewer::DocumentViewer(FileDialogs& fileDialogs, DocumentDialogs* documentDialogs,
                               MessageBoxes& messages,
                               std::function<QString(DocumentKind)> ownStylesheet, QWidget* parent)
    : QWidget(parent), m_fileDialogs(fileDialogs), m_documentDialogs(documentDialogs),
      m_messages(messages), m_ownStylesheet(std::move(ownStylesheet))
{
    setObjectName(QStringLiteral("tab_belgeGoruntule"));

    m_model = new DocumentListModel(this);
    m_shown = new DocumentFilterModel(this);
    m_shown->setSourceModel(m_model);
    m_listing = new DocumentListing(this);
    m_listExport = new ListExport(this);
    connect(m_listExport, &ListExport::finished, this, &DocumentViewer::finishExport);

    auto* toolbar = named(new QFrame(this), "pnlToolbar_Belge");
    buildToolbar(toolbar);

    m_splitter = named(new QSplitter(Qt::Horizontal, this), "splBelge");
    m_splitter->addWidget(buildListSide());
    m_splitter->addWidget(buildPageSide());
    m_checkPanel = new DocumentCheckPanel(m_model, m_shown, m_list, this);
    m_pageLayout->addWidget(m_checkPanel);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setSizes({kDefaultListWidth, 1000});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(m_splitter, 1);

    m_fitTimer = new QTimer(this);
    m_fitTimer->setSingleShot(true);
    m_fitTimer->setInterval(100);
    connect(m_fitTimer, &QTimer::timeout, this, &DocumentViewer::fitPageToWidth);
    m_stateWriter = std::make_unique<SerialThread>();
    m_stateTimer = new QTimer(this);
    m_stateTimer->setSingleShot(true);
    m_stateTimer->setInterval(500);
    connect(m_stateTimer, &QTimer::timeout, this, &DocumentViewer::saveState);

    m_actions = new PreviewPageActions(m_browser, m_fileDialogs, m_messages);
    // The page's buttons can act when the page actions can: a document's page is shown.
    for (auto [button, action] : {std::pair{m_pdfButton, m_actions->savePdfAction()},
                                  std::pair{m_printButton, m_actions->printAction()}}) {
        button->setEnabled(action->isEnabled());
        connect(action, &QAction::enabledChanged, button, &QPushButton::setEnabled);
    }
    updateAllButton();
    connect(m_actions, &PreviewPageActions::pdfSaved, this, [this](const QString& path) {
        const QString line = text("PDF kaydedildi: %1").arg(QDir::toNativeSeparators(path));
        setStatus(line);
        emit logLine(line);
    });
    connect(m_browser, &PreviewWebView::pageLoaded, this, [this](bool ok) {
        m_pageWidth = 0;
        m_fitRetries = 0;
        if (ok && m_browser->page())
            m_browser->page()->setZoomFactor(1.0);
        fitPageToWidth();
        // A page asked for earlier (the blank page of a new list) may finish loading after the
        // document's page was handed over; only the document's own load counts.
        if (m_showPending && m_browser->lastRender().html == m_shownHtml) {
            m_showPending = false;
            emit documentShown(m_shownOk);
        }
    });
    m_browser->installEventFilter(this);
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        m_state.splitterSizes = m_splitter->sizes();
        m_stateTimer->start();
    });

    connect(m_listing, &DocumentListing::documentsFound, this, &DocumentViewer::documentsFound);
    connect(m_listing, &DocumentListing::progressChanged, this, &DocumentViewer::updateCount);
    connect(m_listing, &DocumentListing::finished, this, &DocumentViewer::listingEnded);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &DocumentViewer::showCurrent);
    connect(m_choice, &QComboBox::currentIndexChanged, this, &DocumentViewer::showCurrent);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (m_xmlButton->isChecked())
            showXmlOfCurrent();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_xmlButton->isChecked())
            showXmlOfCurrent();
    });
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_shown->setSearchText(text);
        updateCount();
    });
}

DocumentViewer::~DocumentViewer()
{
    if (m_stateTimer->isActive())
        saveState();
    m_stateWriter->waitForDone();
}

void DocumentViewer::buildToolbar(QWidget* toolbar)
{
    m_openButton = flatButton(" DOSYA AÇ ", "btnBelgeAc", toolbar);
    auto* folderButton = flatButton(" KLASÖR AÇ ", "btnKlasorAc", toolbar);
    auto* choiceLabel = named(new QLabel(text("Tasarım:"), toolbar), "lblTasarimSecimi");
    choiceLabel->setStyleSheet(QStringLiteral("color: white;"));
    m_choice = named(new QComboBox(toolbar), "cbTasarim");
    m_choice->addItems({text("Gönderenin tasarımı"), text("Kendi tasarımım"), text("Standart")});
    m_pdfButton = flatButton(" PDF OLARAK KAYDET ", "btnBelgePdf", toolbar);
    m_printButton = flatButton(" YAZDIR ", "btnBelgeYazdir", toolbar);
    m_allButton = flatButton(" TÜMÜNÜ PDF OLARAK KAYDET… ", "btnTumunuPdf", toolbar);
    m_exportButton = flatButton(" LİSTEYİ DIŞA AKTAR… ", "btnListeyiDisaAktar", toolbar);
    m_exportButton->setEnabled(false);
    // DOSYA AÇ offers the files and folders opened last, then the open dialog.
    m_recentMenu = named(new QMenu(m_openButton), "popSonAcilanlar");
    connect(m_recentMenu, &QMenu::aboutToShow, this, &DocumentViewer::fillRecentMenu);
    // Two rows, so that the page is no wider than the preview pages beside the settings panel
    // on a 1366-pixel screen.
    auto* rows = new QVBoxLayout(toolbar);
    rows->setContentsMargins(8, 6, 8, 6);
    rows->setSpacing(6);
    auto* openRow = new QHBoxLayout;
    openRow->addWidget(m_openButton);
    openRow->addWidget(folderButton);
    openRow->addSpacing(12);
    openRow->addWidget(choiceLabel);
    openRow->addWidget(m_choice);
    openRow->addStretch(1);
    auto* pageRow = new QHBoxLayout;
    pageRow->addWidget(m_pdfButton);
    pageRow->addWidget(m_printButton);
    pageRow->addWidget(m_allButton);
    pageRow->addWidget(m_exportButton);
    pageRow->addStretch(1);
    rows->addLayout(openRow);
    rows->addLayout(pageRow);

    connect(m_openButton, &QPushButton::clicked, this, &DocumentViewer::openRecent);
    connect(folderButton, &QPushButton::clicked, this, &DocumentViewer::openFolder);
    connect(m_pdfButton, &QPushButton::clicked, this,
            [this] { m_actions->savePdfAction()->trigger(); });
    connect(m_printButton, &QPushButton::clicked, this,
            [this] { m_actions->printAction()->trigger(); });
    connect(m_allButton, &QPushButton::clicked, this, &DocumentViewer::saveAllPdf);
    connect(m_exportButton, &QPushButton::clicked, this, &DocumentViewer::exportList);
}

QWidget* DocumentViewer::buildListSide()
{
    auto* side = named(new QWidget, "pnlBelgeListesi");
    m_search = named(new QLineEdit(side), "edtBelgeAra");
    m_search->setPlaceholderText(text("Ara: belge no, gönderen, VKN/TCKN, tutar"));
    m_search->setClearButtonEnabled(true);

    m_list = named(new QTreeView(side), "lstBelgeler");
    m_list->setModel(m_shown);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setItemsExpandable(false);
    m_list->setAllColumnsShowFocus(true);
    // The order found until the user clicks a heading.
    m_list->header()->setSortIndicator(-1, Qt::AscendingOrder);
    m_list->setSortingEnabled(true);
    m_list->header()->setSortIndicatorShown(true);
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setStretchLastSection(false);
    // Widths from the font, not from the rows: measuring thousands of rows as they arrive would
    // hold the window. The sender's column takes what is left.
    const QFontMetrics metrics(m_list->font());
    const int pad = 24;
    m_list->header()->resizeSection(DocumentListModel::Number,
                                    metrics.horizontalAdvance(QStringLiteral("ABC2024000000001")) +
                                        pad);
    m_list->header()->resizeSection(DocumentListModel::Date,
                                    metrics.horizontalAdvance(QStringLiteral("00.00.0000")) + pad);
    m_list->header()->resizeSection(DocumentListModel::Kind,
                                    metrics.horizontalAdvance(text("İrsaliye Yanıtı")) + pad);
    m_list->header()->resizeSection(DocumentListModel::Amount,
                                    metrics.horizontalAdvance(QStringLiteral("999.999,99 TRY")) +
                                        pad);
    m_list->header()->resizeSection(
        DocumentListModel::Validation,
        std::max(metrics.horizontalAdvance(QStringLiteral("✗ 99 bulgu")),
                 metrics.horizontalAdvance(text("Doğrulama"))) +
            pad);
    m_list->header()->setSectionResizeMode(DocumentListModel::Sender, QHeaderView::Stretch);

    m_count = named(new QLabel(side), "lblBelgeSayisi");
    // The payable amounts of the rows shown, per currency, after the count.
    m_totals = named(new QLabel(side), "lblListeToplami");
    m_totals->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_stop = named(new QPushButton(text("Durdur"), side), "btnListeDurdur");
    m_stop->hide();
    connect(m_stop, &QPushButton::clicked, this, &DocumentViewer::cancelListing);
    m_status = named(wrappingLine(side), "lblBelgeDurum");

    auto* countRow = new QHBoxLayout;
    countRow->setContentsMargins(6, 2, 6, 2);
    countRow->setSpacing(0); // the count and its totals read as one line
    countRow->addWidget(m_count);
    countRow->addWidget(m_totals, 1);
    countRow->addWidget(m_stop);
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_search);
    layout->addWidget(m_list, 1);
    layout->addLayout(countRow);
    layout->addWidget(m_status);
    m_status->setContentsMargins(6, 0, 6, 3);
    return side;
}

QWidget* DocumentViewer::buildPageSide()
{
    auto* side = new QWidget;
    m_stylesheetLine = named(wrappingLine(side), "lblKullanilanTasarim");
    m_stylesheetLine->setContentsMargins(6, 3, 6, 3);
    m_stylesheetLine->setText(text("Belge açmak için DOSYA AÇ veya KLASÖR AÇ düğmesine basın ya da "
                                   "dosyaları pencereye bırakın."));
    m_browser = named(new PreviewWebView(side), "WBrow_Belge");
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // "Belge / XML": the page, or the document's own XML in its place.
    auto* pageButton = named(new QPushButton(text("Belge"), side), "btnBelgeGorunum");
    m_xmlButton = named(new QPushButton(text("XML"), side), "btnXmlGorunum");
    auto* views = new QButtonGroup(side);
    for (QPushButton* button : {pageButton, m_xmlButton}) {
        button->setCheckable(true);
        views->addButton(button);
    }
    pageButton->setChecked(true);
    m_xmlView = new DocumentXmlView(side);
    m_xmlView->hide();
    connect(m_xmlButton, &QPushButton::toggled, this, [this](bool xml) {
        m_browser->setVisible(!xml);
        m_xmlView->setVisible(xml);
        if (xml)
            showXmlOfCurrent();
    });
    auto* topRow = new QHBoxLayout;
    topRow->setContentsMargins(0, 0, 6, 0);
    topRow->setSpacing(0);
    topRow->addWidget(m_stylesheetLine, 1);
    topRow->addWidget(pageButton);
    topRow->addWidget(m_xmlButton);
    layout->addLayout(topRow);
    layout->addWidget(m_browser, 1);
    layout->addWidget(m_xmlView, 1);
    m_pageLayout = layout;
    // A page whose script failed is shown as it stands; the line above it says so, once.
    connect(m_browser, &PreviewWebView::pageScriptError, this, [this](const QString& message) {
        if (m_browser->scriptErrors().size() == 1)
            m_stylesheetLine->setText(
                m_stylesheetLine->text() +
                text(" · Sayfanın betiği hata verdi, sayfa olduğu gibi gösteriliyor: %1")
                    .arg(message.left(300)));
    });
    return side;
}

// ---------------------------------------------------------------------------------------------
// Opening and listing

void DocumentViewer::openRecent()
{
    if (m_state.recentPaths.isEmpty()) {
        openFiles();
        return;
    }
    m_recentMenu->popup(m_openButton->mapToGlobal(QPoint(0, m_openButton->height())));
}

void DocumentViewer::fillRecentMenu()
{
    m_recentMenu->clear();
    QAction* choose = m_recentMenu->addAction(text("Dosya seç…"), this, &DocumentViewer::openFiles);
    choose->setObjectName(QStringLiteral("actDosyaSec"));
    if (m_state.recentPaths.isEmpty())
        return;
    m_recentMenu->addSection(text("Son açılanlar"));
    for (const QString& path : std::as_const(m_state.recentPaths)) {
        const QString shown = QDir::toNativeSeparators(path) +
                              (QFileInfo(path).isDir() ? QString(QDir::separator()) : QString());
        QAction* action = m_recentMenu->addAction(shown);
        action->setData(path);
        connect(action, &QAction::triggered, this, [this, path] { openPaths({path}); });
    }
}

void DocumentViewer::openFiles()
{
    const QStringList paths = m_documentDialogs->openDocuments();
    if (!paths.isEmpty())
        openPaths(paths);
}

void DocumentViewer::openFolder()
{
    const QString folder = m_documentDialogs->openFolder();
    if (!folder.isEmpty())
        openPaths({folder});
}

void DocumentViewer::rememberOpened(const QStringList& paths)
{
    // The last one opened ends up first.
    for (const QString& path : paths)
        m_state.addRecentPath(QFileInfo(path).absoluteFilePath());
    saveState();
}

void DocumentViewer::openPaths(const QStringList& paths)
{
    rememberOpened(paths);
    ++m_showGeneration;
    m_awaitingFirst = true;
    m_checkPanel->stop();
    m_model->clear();
    m_showPending = false;
    m_browser->showRendered(blankPage());
    m_stylesheetLine->setText(text("Belgeler okunuyor…"));
    setStatus(QString());
    m_stop->show();
    m_listingOpen = true;
    updateAllButton();
    m_listing->start(paths);
    updateCount();
}

void DocumentViewer::cancelListing()
{
    m_listing->cancel();
}

bool DocumentViewer::isListing() const
{
    return m_listingOpen;
}

const QList<ListedDocument>& DocumentViewer::documents() const
{
    return m_model->documents();
}

void DocumentViewer::documentsFound(const QList<ListedDocument>& documents)
{
    m_model->append(documents);
    updateCount();
    if (m_awaitingFirst)
        showFirstReadable();
}

void DocumentViewer::listingEnded(bool cancelled)
{
    m_listingOpen = false;
    m_stop->hide();
    updateAllButton();
    updateCount();
    m_checkPanel->start();
    if (m_awaitingFirst) {
        showFirstReadable();
        if (m_awaitingFirst) {
            m_awaitingFirst = false;
            m_stylesheetLine->setText(m_model->rowCount() == 0
                                          ? text("Açılan yerde belge bulunamadı.")
                                          : text("Listede gösterilebilecek belge yok; her "
                                                 "satırın nedeni Tür sütunundadır."));
        }
    }
    emit listingFinished(cancelled);
}

void DocumentViewer::updateCount()
{
    const int total = m_model->rowCount();
    const int shown = m_shown->rowCount();
    QString line = shown == total ? text("%1 belge").arg(total)
                                  : text("%1 / %2 belge gösteriliyor").arg(shown).arg(total);
    if (m_listingOpen)
        line = text("Belgeler okunuyor: %1 belge bulundu…").arg(total);
    m_count->setText(line);
    const QString amounts = shownTotals(*m_shown).amountsText();
    m_totals->setText(amounts.isEmpty() ? QString() : QStringLiteral(" · ") + amounts);
    m_totals->setToolTip(text("Gösterilen belgelerin ödenecek tutarlarının para birimine göre "
                              "toplamı"));
    // The list is exported as shown: once it is read, with rows in it, one export at a time.
    m_exportButton->setEnabled(shown > 0 && !m_listingOpen && !m_listExport->isRunning());
}

void DocumentViewer::updateAllButton()
{
    // Saving all acts on a finished list with documents in it, one batch at a time.
    m_allButton->setEnabled(m_model->rowCount() > 0 && !m_listingOpen && !m_saveAll);
}

void DocumentViewer::setStatus(const QString& text)
{
    m_status->setText(breakable(text));
    m_status->setVisible(!text.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Showing

void DocumentViewer::showFirstReadable()
{
    for (int row = 0; row < m_shown->rowCount(); ++row) {
        const QModelIndex index = m_shown->index(row, 0);
        if (!isReady(m_model->document(m_shown->mapToSource(index).row())))
            continue;
        m_awaitingFirst = false;
        m_list->setCurrentIndex(index);
        return;
    }
}

void DocumentViewer::showCurrent()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
    m_awaitingFirst = false;
    showDocument(m_shown->mapToSource(current).row());
}

void DocumentViewer::showXmlOfCurrent()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid()) {
        m_xmlView->showNote(text("XML'ini görmek için listeden bir belge seçin."));
        return;
    }
    m_xmlView->showDocument(m_model->document(m_shown->mapToSource(current).row()).input);
}

void DocumentViewer::showPage(const RenderResult& page, const QString& number, bool ok)
{
    m_shownHtml = page.html;
    m_shownOk = ok;
    m_showPending = true;
    m_browser->showRendered(page, number);
}

void DocumentViewer::showProblem(const QString& text)
{
    m_stylesheetLine->setText(breakable(text));
    showPage(errorPageResult(text), QString(), false);
}

void DocumentViewer::showDocument(int sourceRow)
{
    if (sourceRow < 0 || sourceRow >= m_model->rowCount())
        return;
    const quint64 generation = ++m_showGeneration;
    const ListedDocument& d = m_model->document(sourceRow);
    if (!isReady(d)) {
        showProblem(problemText(d.lead, d.reason));
        return;
    }
    const StylesheetRequest request = requestFor(d);
    m_stylesheetLine->setText(text("Belge hazırlanıyor…"));
    prepareDocumentAsync(d.input, request, this,
                         [this, generation, d, request](const PreparedDocument& prepared) {
                             if (generation == m_showGeneration)
                                 showPrepared(d, request, prepared);
                         });
}

QString DocumentViewer::problemOf(const ListedDocument& document, const StylesheetRequest& request,
                                  const PreparedDocument& prepared) const
{
    QString lead = prepared.lead;
    if (request.mode == StylesheetMode::File && !request.file.isEmpty() &&
        Choice(m_choice->currentIndex()) == OwnDesign && !QFileInfo::exists(request.file)) {
        const bool invoice = designedKind(document.summary.kind) == DocumentKind::Invoice;
        lead = text("Kendi tasarımım ile gösterilemedi: henüz kaydedilmiş bir %1 tasarımı yok "
                    "(tasarım sayfasında KAYDET ile kaydedin)")
                   .arg(invoice ? text("e-Fatura") : text("e-İrsaliye"));
    } else if (!prepared.stylesheetLabel.isEmpty()) {
        lead = text("%1 ile gösterilemedi: %2").arg(prepared.stylesheetLabel, lead);
    }
    return problemText(lead, prepared.reason);
}

void DocumentViewer::showPrepared(const ListedDocument& document, const StylesheetRequest& request,
                                  const PreparedDocument& prepared)
{
    if (prepared.status != Status::Done) {
        showProblem(problemOf(document, request, prepared));
        return;
    }
    m_stylesheetLine->setText(
        breakable(text("Kullanılan tasarım: %1").arg(prepared.stylesheetLabel)));
    showPage(prepared.page, document.summary.number, true);
}

StylesheetRequest DocumentViewer::requestFor(const ListedDocument& document) const
{
    StylesheetRequest request;
    switch (Choice(m_choice->currentIndex())) {
    case SenderDesign:
        request.mode = StylesheetMode::Auto;
        break;
    case StandardDesign:
        request.mode = StylesheetMode::Builtin;
        break;
    case OwnDesign: {
        const std::optional<DocumentKind> kind = designedKind(document.summary.kind);
        if (!kind || !m_ownStylesheet) {
            // Only invoices and despatch advices are designed; the others keep their page.
            request.mode = StylesheetMode::Builtin;
            break;
        }
        request.mode = StylesheetMode::File;
        request.file = m_ownStylesheet(*kind);
        request.fileLabel =
            text("Kendi tasarımım (%1)").arg(QDir::toNativeSeparators(request.file));
        break;
    }
    }
    return request;
}

// The page is zoomed out until its width fits the browser (never zoomed in beyond its own size),
// and fitted again when the browser's width changes. Its width is measured in the page itself;
// whatever the page answers is only a number that is bounded here.
void DocumentViewer::fitPageToWidth()
{
    QWebEnginePage* page = m_browser->page();
    if (!page || !m_browser->showsRenderedPage())
        return;
    const quint64 generation = m_showGeneration;
    // The page's zoom at the moment it measured is its device pixel ratio over the screen's.
    const double screenRatio = std::max(1.0, m_browser->devicePixelRatioF());
    const quint64 asked = ++m_fitAsked;
    // Without an answer in two seconds the width is asked for again, a few times at most.
    QTimer::singleShot(2000, this, [this, asked, generation] {
        if (m_fitAnswered < asked && asked == m_fitAsked && generation == m_showGeneration &&
            m_fitRetries < 5) {
            ++m_fitRetries;
            fitPageToWidth();
        }
    });
    QPointer<DocumentViewer> self(this);
    page->runJavaScript(
        QStringLiteral("[document.documentElement.scrollWidth, "
                       "document.documentElement.clientWidth, window.devicePixelRatio]"),
        QWebEngineScript::ApplicationWorld,
        [self, generation, page, screenRatio, asked](const QVariant& answer) {
            if (!self || generation != self->m_showGeneration || self->m_browser->page() != page)
                return;
            self->m_fitAnswered = std::max(self->m_fitAnswered, asked);
            const QVariantList values = answer.toList();
            if (values.size() != 3)
                return;
            const double scrollWidth = values.at(0).toDouble();
            const double clientWidth = values.at(1).toDouble();
            const double zoom = values.at(2).toDouble() / screenRatio;
            if (!(scrollWidth > 0) || !(clientWidth > 0) || !(zoom > 0.1) || !(zoom < 10))
                return;
            if (scrollWidth > clientWidth + 1)
                self->m_pageWidth = std::max(self->m_pageWidth, scrollWidth);
            // The browser's width, without its scrollbar, in CSS pixels at zoom 1, less a little
            // for the rounding of the zoomed page.
            const double available = clientWidth * zoom - 4;
            const double fitted = self->m_pageWidth > 0
                                      ? std::clamp(available / self->m_pageWidth, kMinZoom, 1.0)
                                      : 1.0;
            if (std::abs(fitted - page->zoomFactor()) > 0.005) {
                page->setZoomFactor(fitted);
                // Measured again once the zoomed page is laid out: a page wider than it seemed
                // is seen then (its width only grows, so this settles).
                self->m_fitTimer->start();
            }
        });
}

void DocumentViewer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_splitterRestored && m_state.splitterSizes.size() == 2) {
        m_splitterRestored = true;
        // Once the page is laid out: the list gets its remembered width, the page the rest.
        QTimer::singleShot(0, this, [this] {
            const int list = m_state.splitterSizes.first();
            m_splitter->setSizes({list, std::max(1, m_splitter->width() - list)});
        });
    }
}

bool DocumentViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_browser && event->type() == QEvent::Resize)
        m_fitTimer->start();
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------
// What the page remembers

void DocumentViewer::setStateFile(const QString& file)
{
    m_stateFile = file;
    m_state = loadViewerState(file);
    m_splitterRestored = false;
}

void DocumentViewer::saveState()
{
    m_stateTimer->stop();
    if (m_stateFile.isEmpty())
        return;
    // Written by a thread of its own, one write after another: an atomic write syncs the disk,
    // which can take long on a busy one. Nothing to tell the user: what is remembered is a
    // convenience.
    m_stateWriter->start(
        [file = m_stateFile, state = m_state] { (void)saveViewerState(file, state); });
}

// ---------------------------------------------------------------------------------------------
// Tümünü PDF olarak kaydet

void DocumentViewer::saveAllPdf()
{
    if (m_model->rowCount() == 0 || m_saveAll || isListing())
        return;
    const QString folder = m_documentDialogs->chooseOutputFolder();
    if (!folder.isEmpty())
        saveAllPdfTo(folder);
}

// ---------------------------------------------------------------------------------------------
// Listeyi dışa aktar

void DocumentViewer::exportList()
{
    if (m_listExport->isRunning() || m_shown->rowCount() == 0)
        return;
    QString path = m_fileDialogs.saveFile(
        text("belge-listesi.xlsx"),
        text("Excel çalışma kitabı|*.xlsx|CSV (noktalı virgülle ayrılmış)|*.csv"),
        QStringLiteral("xlsx"));
    if (path.isEmpty())
        return;
    // The format by the name's extension: a CSV file when it says so, else a workbook.
    const std::optional<LedgerFormat> named = ledgerFormatOfFile(path);
    const LedgerFormat format = named == LedgerFormat::Csv ? LedgerFormat::Csv : LedgerFormat::Xlsx;
    if (named != format)
        path += QStringLiteral(".xlsx");
    // The rows shown, in their order; rows that are no documents have no amounts to list.
    QList<InputDocument> inputs;
    int notDocuments = 0;
    for (int row = 0; row < m_shown->rowCount(); ++row) {
        const ListedDocument& d =
            m_model->document(m_shown->mapToSource(m_shown->index(row, 0)).row());
        if (isReady(d))
            inputs.append(d.input);
        else
            ++notDocuments;
    }
    if (inputs.isEmpty()) {
        m_messages.showError(text("Gösterilen satırlarda dışa aktarılacak belge yok: hiçbiri "
                                  "UBL-TR belgesi değil."));
        return;
    }
    m_exportPath = path;
    m_exportNotDocuments = notDocuments;
    m_listExport->start(inputs, format, path);
    updateCount();
    setStatus(text("Liste dışa aktarılıyor: %1 belge okunuyor…").arg(inputs.size()));
}

void DocumentViewer::finishExport(const ListExportResult& result)
{
    updateCount();
    if (!result.error.isEmpty()) {
        const QString report = text("Liste dışa aktarılamadı: %1").arg(result.error);
        setStatus(report);
        emit logLine(report);
        m_messages.showError(report);
        emit listExported(false);
        return;
    }
    QString report = text("%1 belge %2 dosyasına yazıldı.")
                         .arg(result.written)
                         .arg(QDir::toNativeSeparators(m_exportPath));
    if (m_exportNotDocuments > 0)
        report +=
            text(" %1 satır UBL-TR belgesi olmadığı için yazılmadı.").arg(m_exportNotDocuments);
    if (!result.unread.isEmpty())
        report += text(" %1 belge yeniden okunamadığı için yazılmadı.").arg(result.unread.size());
    setStatus(report);
    emit logLine(report);
    if (!result.unread.isEmpty())
        report += QLatin1Char('\n') + result.unread.join(QLatin1Char('\n'));
    m_messages.showMessage(report);
    emit listExported(true);
}

namespace {

// One document of the summary: its name and the problem's Turkish line, then the library's own
// words on a line of their own after "Ayrıntı:"; other line breaks are spaces.
QString summaryEntry(const QString& displayName, const QString& text)
{
    const QString detailMark = QStringLiteral("\nAyrıntı: ");
    const qsizetype at = text.indexOf(detailMark);
    const auto flat = [](QString part) {
        return part.replace(QLatin1Char('\n'), QLatin1Char(' '));
    };
    QString entry = displayName + QStringLiteral(": ") + flat(at < 0 ? text : text.left(at));
    if (at >= 0)
        entry += QStringLiteral("\nAyrıntı: ") + flat(text.mid(at + detailMark.size()));
    return entry;
}

// A document that was not saved, as the summary says it.
QString problemLine(const BatchProblem& problem)
{
    switch (problem.step) {
    case BatchProblem::Step::Export:
        return summaryEntry(problem.displayName,
                            problemText(text("PDF oluşturulamadı"), problem.reason));
    case BatchProblem::Step::Write:
        return summaryEntry(problem.displayName,
                            problemText(text("PDF dosyası yazılamadı"), problem.reason));
    case BatchProblem::Step::Existing:
        return summaryEntry(problem.displayName,
                            text("%1 klasörde vardı, korundu").arg(problem.reason));
    case BatchProblem::Step::Input:
    case BatchProblem::Step::Document:
        break;
    }
    return summaryEntry(problem.displayName, problem.reason);
}

} // namespace

void DocumentViewer::saveAllPdfTo(const QString& folder)
{
    if (m_saveAll)
        return;
    // The documents shown in the list, in its order; each with the stylesheet chosen now.
    QList<BatchItem> items;
    for (int row = 0; row < m_shown->rowCount(); ++row) {
        const int sourceRow = m_shown->mapToSource(m_shown->index(row, 0)).row();
        const ListedDocument& d = m_model->document(sourceRow);
        items.append({d.input, requestFor(d), d});
    }
    auto batch = std::make_unique<BatchExport>();
    batch->setOutputFolder(folder);
    batch->setFormats({.pdf = true});
    batch->setDocuments(std::move(items));
    batch->setDocumentProblemText([this](const BatchItem& item, const PreparedDocument& p) {
        return problemOf(*item.listed, item.stylesheet, p);
    });
    // The names are given in the list's order before anything is written, so existing files are
    // known up front. A link at the name (a dangling one too) is a file there: it is replaced,
    // never followed, and only when the user agrees.
    const QStringList existing = batch->existingOutputs();
    if (!existing.isEmpty()) {
        QStringList sample = existing.mid(0, 5);
        if (existing.size() > sample.size())
            sample.append(text("…"));
        const int answer = m_messages.askChoice(
            text("%1 klasöründe bu adlarla %2 PDF dosyası var: %3\nVar olan dosyaların üzerine "
                 "yazılsın mı?")
                .arg(QDir::toNativeSeparators(folder))
                .arg(existing.size())
                .arg(sample.join(QStringLiteral(", "))),
            {text("Üzerine yaz"), text("Atla"), text("İptal")});
        if (answer != 0 && answer != 1)
            return;
        batch->setExistingOutputs(answer == 0 ? ExistingOutputs::Overwrite : ExistingOutputs::Skip);
    }
    m_saveAll = std::move(batch);
    updateAllButton();
    BatchExport* saveAll = m_saveAll.get();
    auto* progress = named(new QProgressDialog(text("Belgeler PDF olarak kaydediliyor…"),
                                               text("Vazgeç"), 0, int(m_shown->rowCount()), this),
                           "dlgTumunuPdf");
    progress->setWindowTitle(text("Tümünü PDF olarak kaydet"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setValue(0);
    m_saveAllProgress = progress;
    // The cancel button cancels through the dialog's cancel(), which sets the flag it reports;
    // the document under way ends first.
    connect(progress, &QProgressDialog::canceled, saveAll, &BatchExport::cancel);
    saveAll->setCancelQuestion([progress = QPointer<QProgressDialog>(progress)] {
        return progress && progress->wasCanceled();
    });
    connect(saveAll, &BatchExport::progress, progress, [progress](int done, int total) {
        progress->setMaximum(total);
        progress->setValue(done);
    });
    connect(saveAll, &BatchExport::written, this, [this](const QString&, const QStringList& files) {
        for (const QString& file : files)
            emit logLine(text("PDF kaydedildi: %1").arg(QDir::toNativeSeparators(file)));
    });
    connect(saveAll, &BatchExport::finished, this,
            [this, folder](const BatchSummary& summary) { finishSaveAll(folder, summary); });
    if (!saveAll->start()) {
        const QString error = saveAll->error();
        progress->close();
        progress->deleteLater();
        m_saveAll.reset();
        updateAllButton();
        m_messages.showError(problemText(text("PDF dosyaları kaydedilemedi"), error));
    }
}

void DocumentViewer::finishSaveAll(const QString& folder, const BatchSummary& summary)
{
    if (m_saveAllProgress) {
        m_saveAllProgress->close();
        m_saveAllProgress->deleteLater();
    }
    // The batch is let go from the event loop, not inside its own signal.
    if (m_saveAll)
        m_saveAll.release()->deleteLater();
    updateAllButton();
    const int skipped = int(summary.skipped.size());
    const int failed = int(summary.failed.size());
    const int kept = int(
        std::count_if(summary.skipped.cbegin(), summary.skipped.cend(), [](const BatchProblem& p) {
            return p.step == BatchProblem::Step::Existing;
        }));
    QString report = summary.cancelled ? text("İptal edildi. ") : QString();
    report += text("%1 belge PDF olarak kaydedildi: %2")
                  .arg(summary.written)
                  .arg(QDir::toNativeSeparators(folder));
    QString counts = text("%1 belge atlandı").arg(skipped);
    if (kept > 0)
        counts += text(" (%1 tanesinin PDF dosyası klasörde vardı, korundu)").arg(kept);
    counts += text(", %1 belge kaydedilemedi").arg(failed);
    if (summary.cancelled && summary.notStarted() > 0)
        counts += text(", %1 belgeye sıra gelmedi").arg(summary.notStarted());
    counts += QLatin1Char('.');
    setStatus(report + QStringLiteral(". ") + counts);
    emit logLine(report + QStringLiteral(". ") + counts);
    report += QLatin1Char('\n') + counts;
    if (!summary.failed.isEmpty()) {
        report += text("\nKaydedilemeyenler:");
        for (const BatchProblem& problem : summary.failed)
            report += QLatin1Char('\n') + problemLine(problem);
    }
    if (!summary.skipped.isEmpty()) {
        report += text("\nAtlananlar:");
        for (const BatchProblem& problem : summary.skipped)
            report += QLatin1Char('\n') + problemLine(problem);
    }
    emit allPdfSaved(summary.written, failed, summary.cancelled, skipped);
    m_messages.showMessage(report);
}

} // namespace brisolt
