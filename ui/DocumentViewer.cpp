#include "ui/DocumentViewer.h"

#include "base/FileIo.h"
#include "documents/OutputNames.h"
#include "engine/Interaction.h"
#include "preview/web/PageExport.h"
#include "preview/web/PreviewPageActions.h"
#include "preview/web/PreviewWebView.h"
#include "ui/WidgetBuilding.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace brisolt {

namespace {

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

QString statusText(const ListedDocument& d)
{
    switch (d.status) {
    case PreparedDocument::Status::Ready:
        return d.summary.kindTitle;
    case PreparedDocument::Status::Skipped:
        return text("Atlandı (UBL-TR belgesi değil)");
    case PreparedDocument::Status::Failed:
        break;
    }
    return text("Okunamadı");
}

} // namespace

struct DocumentViewer::SaveAll {
    QString folder;
    StylesheetRequest baseRequest;
    int next = 0;
    int written = 0;
    QStringList failures;
    OutputNamer namer;
    QString currentName;
    QString currentDisplay;
    quint64 generation = 0;
    bool cancelled = false;
    QPointer<QProgressDialog> progress;
    std::unique_ptr<PreviewWebView> browser;
};

DocumentViewer::DocumentViewer(FileDialogs& fileDialogs, DocumentDialogs* documentDialogs,
                               MessageBoxes& messages,
                               std::function<QString(DocumentKind)> ownStylesheet, QWidget* parent)
    : QWidget(parent), m_fileDialogs(fileDialogs), m_documentDialogs(documentDialogs),
      m_messages(messages), m_ownStylesheet(std::move(ownStylesheet))
{
    setObjectName(QStringLiteral("tab_belgeGoruntule"));

    auto* toolbar = named(new QFrame(this), "pnlToolbar_Belge");
    auto* openButton = flatButton(" DOSYA AÇ ", "btnBelgeAc", toolbar);
    auto* folderButton = flatButton(" KLASÖR AÇ ", "btnKlasorAc", toolbar);
    auto* choiceLabel = named(new QLabel(text("Tasarım:"), toolbar), "lblTasarimSecimi");
    choiceLabel->setStyleSheet(QStringLiteral("color: white;"));
    m_choice = named(new QComboBox(toolbar), "cbTasarim");
    m_choice->addItems({text("Gönderenin tasarımı"), text("Kendi tasarımım"), text("Standart")});
    auto* pdfButton = flatButton(" PDF OLARAK KAYDET ", "btnBelgePdf", toolbar);
    auto* printButton = flatButton(" YAZDIR ", "btnBelgeYazdir", toolbar);
    auto* allButton = flatButton(" TÜMÜNÜ PDF OLARAK KAYDET… ", "btnTumunuPdf", toolbar);
    // Two rows, so that the page is no wider than the preview pages beside the settings panel
    // on a 1366-pixel screen.
    auto* rows = new QVBoxLayout(toolbar);
    rows->setContentsMargins(8, 6, 8, 6);
    rows->setSpacing(6);
    auto* openRow = new QHBoxLayout;
    openRow->addWidget(openButton);
    openRow->addWidget(folderButton);
    openRow->addSpacing(12);
    openRow->addWidget(choiceLabel);
    openRow->addWidget(m_choice);
    openRow->addStretch(1);
    auto* pageRow = new QHBoxLayout;
    pageRow->addWidget(pdfButton);
    pageRow->addWidget(printButton);
    pageRow->addWidget(allButton);
    pageRow->addStretch(1);
    rows->addLayout(openRow);
    rows->addLayout(pageRow);

    m_list = named(new QTreeWidget, "lstBelgeler");
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels(
        {text("Belge No"), text("Tarih"), text("Gönderen"), text("Tür"), text("Tutar")});
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSectionResizeMode(2, QHeaderView::Stretch);

    auto* pageSide = new QWidget;
    m_stylesheetLine = named(new QLabel(pageSide), "lblKullanilanTasarim");
    m_stylesheetLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_stylesheetLine->setContentsMargins(6, 3, 6, 3);
    m_stylesheetLine->setText(text("Belge açmak için DOSYA AÇ veya KLASÖR AÇ düğmesine basın ya da "
                                   "dosyaları pencereye bırakın."));
    m_browser = named(new PreviewWebView(pageSide), "WBrow_Belge");
    auto* pageLayout = new QVBoxLayout(pageSide);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(m_stylesheetLine);
    pageLayout->addWidget(m_browser, 1);

    auto* splitter = named(new QSplitter(Qt::Horizontal, this), "splBelge");
    splitter->addWidget(m_list);
    splitter->addWidget(pageSide);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({380, 1000});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(splitter, 1);

    m_actions = new PreviewPageActions(m_browser, m_fileDialogs, m_messages);
    connect(openButton, &QPushButton::clicked, this, &DocumentViewer::openFiles);
    connect(folderButton, &QPushButton::clicked, this, &DocumentViewer::openFolder);
    connect(pdfButton, &QPushButton::clicked, m_actions->savePdfAction(), &QAction::trigger);
    connect(printButton, &QPushButton::clicked, m_actions->printAction(), &QAction::trigger);
    connect(allButton, &QPushButton::clicked, this, &DocumentViewer::saveAllPdf);
    connect(m_list, &QTreeWidget::currentItemChanged, this, &DocumentViewer::showSelected);
    connect(m_choice, &QComboBox::currentIndexChanged, this, &DocumentViewer::showSelected);
    // A page whose script failed is shown as it stands; the line above it says so, once.
    connect(m_browser, &PreviewWebView::pageScriptError, this, [this](const QString& message) {
        if (m_browser->scriptErrors().size() == 1)
            m_stylesheetLine->setText(
                m_stylesheetLine->text() +
                text(" · Sayfanın betiği hata verdi, sayfa olduğu gibi gösteriliyor: %1")
                    .arg(message.left(300)));
    });
}

DocumentViewer::~DocumentViewer() = default;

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

void DocumentViewer::openPaths(const QStringList& paths)
{
    m_documents = listDocuments(collectInputs(paths));
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (const ListedDocument& d : m_documents) {
        const bool ready = d.status == PreparedDocument::Status::Ready;
        auto* item = new QTreeWidgetItem(
            m_list,
            {ready && !d.summary.number.isEmpty()
                 ? d.summary.number
                 : QDir::toNativeSeparators(d.input.displayName).section(QDir::separator(), -1),
             d.summary.issueDate, d.summary.senderName, statusText(d), d.summary.displayAmount()});
        item->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
        item->setToolTip(0, d.input.displayName);
        // The sender's column is the one that gives way in a narrow list; its full name stays a
        // hover away.
        item->setToolTip(2, d.summary.senderName);
        if (!ready) {
            item->setForeground(0, Qt::gray);
            item->setForeground(3, Qt::gray);
            item->setToolTip(3, d.reason);
        }
    }
    for (int column = 0; column < 5; ++column) {
        if (column != 2)
            m_list->resizeColumnToContents(column);
    }
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    showSelected();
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

void DocumentViewer::showSelected()
{
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    if (row < 0 || row >= m_documents.size())
        return;
    const ListedDocument& d = m_documents.at(row);
    if (d.status != PreparedDocument::Status::Ready) {
        const QString reason = d.status == PreparedDocument::Status::Skipped
                                   ? text("UBL-TR belgesi değil, atlandı: %1").arg(d.reason)
                                   : text("Belge okunamadı: %1").arg(d.reason);
        m_stylesheetLine->setText(reason);
        m_browser->showRendered(errorPageResult(reason));
        return;
    }
    const StylesheetRequest request = requestFor(d);
    const PreparedDocument prepared = prepareDocument(d.input, request);
    if (prepared.status == PreparedDocument::Status::Ready) {
        m_stylesheetLine->setText(text("Kullanılan tasarım: %1").arg(prepared.stylesheetLabel));
        m_browser->showRendered(prepared.page, d.summary.number);
        return;
    }
    // A stylesheet file that cannot be read has no label yet: it is named by its request.
    const QString label =
        prepared.stylesheetLabel.isEmpty() ? request.fileLabel : prepared.stylesheetLabel;
    const QString reason = label.isEmpty()
                               ? text("Belge gösterilemedi: %1").arg(prepared.reason)
                               : text("%1 ile gösterilemedi: %2").arg(label, prepared.reason);
    m_stylesheetLine->setText(reason);
    m_browser->showRendered(prepared.page.html.isEmpty() ? errorPageResult(reason) : prepared.page);
}

void DocumentViewer::saveAllPdf()
{
    if (m_documents.isEmpty() || m_saveAll)
        return;
    const QString folder = m_documentDialogs->chooseOutputFolder();
    if (!folder.isEmpty())
        saveAllPdfTo(folder);
}

void DocumentViewer::saveAllPdfTo(const QString& folder)
{
    if (m_saveAll)
        return;
    m_saveAll = std::make_unique<SaveAll>();
    m_saveAll->folder = folder;
    auto* progress = named(new QProgressDialog(text("Belgeler PDF olarak kaydediliyor…"),
                                               text("Vazgeç"), 0, int(m_documents.size()), this),
                           "dlgTumunuPdf");
    progress->setWindowTitle(text("Tümünü PDF olarak kaydet"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setMinimumDuration(0);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setValue(0);
    connect(progress, &QProgressDialog::canceled, this, [this] {
        if (m_saveAll)
            m_saveAll->cancelled = true;
    });
    m_saveAll->progress = progress;
    auto* browser = new PreviewWebView;
    exportBrowserSetup(browser);
    m_saveAll->browser.reset(browser);
    QTimer::singleShot(0, this, &DocumentViewer::saveNext);
}

void DocumentViewer::saveNext()
{
    if (!m_saveAll)
        return;
    SaveAll& s = *m_saveAll;
    if (s.progress)
        s.progress->setValue(s.next);
    // The cancel button cancels through the dialog's cancel(), which sets the flag it reports.
    if (s.cancelled || (s.progress && s.progress->wasCanceled())) {
        finishSaveAll(true);
        return;
    }
    while (s.next < m_documents.size()) {
        const ListedDocument& d = m_documents.at(s.next++);
        if (d.status != PreparedDocument::Status::Ready) {
            if (d.status == PreparedDocument::Status::Failed)
                s.failures << QStringLiteral("%1: %2").arg(d.input.displayName, d.reason);
            continue;
        }
        const PreparedDocument prepared = prepareDocument(d.input, requestFor(d));
        if (prepared.status != PreparedDocument::Status::Ready) {
            s.failures << QStringLiteral("%1: %2").arg(d.input.displayName, prepared.reason);
            continue;
        }
        ++s.generation;
        s.currentName = s.namer.nameFor(d.summary.number, d.input.stem);
        s.currentDisplay = d.input.displayName;
        exportRenderedPage(s.browser.get(), prepared.page, d.summary.number, {.pdf = true},
                           [this, generation = s.generation](const PageExportResult& result) {
                               if (!m_saveAll || m_saveAll->generation != generation)
                                   return;
                               QString error;
                               const QString path =
                                   QDir(m_saveAll->folder)
                                       .filePath(m_saveAll->currentName + QStringLiteral(".pdf"));
                               if (!result.ok)
                                   m_saveAll->failures << QStringLiteral("%1: %2").arg(
                                       m_saveAll->currentDisplay,
                                       text("PDF oluşturulamadı (%1)").arg(result.error));
                               else if (!writeFileAtomically(path, result.pdf).report(&error))
                                   m_saveAll->failures << QStringLiteral("%1: %2").arg(
                                       m_saveAll->currentDisplay, error);
                               else
                                   ++m_saveAll->written;
                               QTimer::singleShot(0, this, &DocumentViewer::saveNext);
                           });
        return;
    }
    finishSaveAll(false);
}

void DocumentViewer::finishSaveAll(bool cancelled)
{
    std::unique_ptr<SaveAll> s = std::move(m_saveAll);
    if (s->progress) {
        s->progress->close();
        s->progress->deleteLater();
    }
    QString report = cancelled ? text("İptal edildi. ") : QString();
    report += text("%1 belge PDF olarak kaydedildi: %2")
                  .arg(s->written)
                  .arg(QDir::toNativeSeparators(s->folder));
    if (!s->failures.isEmpty())
        report += text("\nKaydedilemeyenler:\n") + s->failures.join(QLatin1Char('\n'));
    emit allPdfSaved(s->written, int(s->failures.size()), cancelled);
    m_messages.showMessage(report);
}

} // namespace brisolt
