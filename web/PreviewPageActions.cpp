/*
 * Ties a preview browser's two page commands, saving as PDF and printing, to actions in its
 * context menu and to the export steps of PageExport.h. Both actions are enabled only while the
 * browser shows a transformed page that is not loading. Print is also greyed out while m_printing
 * is set, from printTo() until its finish. savePdf() picks a file name from the document number,
 * and savePdfTo() exports the page and writes it atomically. printTo() readies the page with
 * preparePageForPrinting(), then hands the printer to the view and waits for printFinished; every
 * callback first checks a QPointer to this object.
 */
#include "web/PreviewPageActions.h"

#include "base/FileIo.h"
#include "documents/DocumentNumber.h"
#include "engine/Interaction.h"
#include "render/Renderer.h"
#include "web/PageExport.h"
#include "web/PagePrinting.h"
#include "web/PreviewWebView.h"

#include <QAction>
#include <QFile>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <memory>

namespace brisolt {

PreviewPageActions::PreviewPageActions(PreviewWebView* browser, FileDialogs& dialogs,
                                       MessageBoxes& messages)
    : QObject(browser), m_browser(browser), m_dialogs(dialogs), m_messages(messages),
      m_savePdf(new QAction(QStringLiteral("PDF olarak kaydet..."), this)),
      m_print(new QAction(QStringLiteral("Yazdır..."), this))
{
    m_savePdf->setObjectName(QStringLiteral("actPdfOlarakKaydet"));
    m_print->setObjectName(QStringLiteral("actYazdir"));
    // A window shortcut of an action counts only while a widget it belongs to is visible, so
    // Ctrl+P reaches the browser of the preview tab on display and no other.
    m_print->setShortcut(QKeySequence::Print);
    m_print->setShortcutContext(Qt::WindowShortcut);
    connect(m_savePdf, &QAction::triggered, this, &PreviewPageActions::savePdf);
    connect(m_print, &QAction::triggered, this, &PreviewPageActions::print);

    QWebEngineView* view = browser->view();
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    view->addAction(m_savePdf);
    view->addAction(m_print);

    // canAct() reads isLoading() and the last render, which change at load start and load end, so
    // the enabled state is worked out again at both.
    connect(browser->page(), &QWebEnginePage::loadStarted, this,
            &PreviewPageActions::updateEnabled);
    connect(browser, &PreviewWebView::pageLoaded, this, &PreviewPageActions::updateEnabled);
    // Sets the state at once: disabled until a rendered page has loaded.
    updateEnabled();
}

bool PreviewPageActions::canAct() const
{
    return m_browser->showsRenderedPage() && !m_browser->page()->isLoading();
}

void PreviewPageActions::updateEnabled()
{
    const bool enabled = canAct();
    m_savePdf->setEnabled(enabled);
    // Only printing is held back while a print runs; saving a PDF stays possible.
    m_print->setEnabled(enabled && !m_printing);
}

void PreviewPageActions::savePdf()
{
    if (!canAct())
        return;
    // Named after the document's number (its cbc:ID), as invoices and despatch advices are filed.
    QString number;
    // An empty path counts as a failed read, as does a file that cannot be read; either way the
    // number comes from the one given with showRendered().
    const Result<QByteArray> document =
        m_browser->documentPath().isEmpty()
            ? Result<QByteArray>(Failure(QString()))
            : readFile(m_browser->documentPath(), kMaxDocumentFileBytes);
    if (document)
        number = documentNumber(document.value());
    else
        number = m_browser->renderedDocumentNumber();
    const QString path = m_dialogs.saveFile(
        fileNameForNumber(number, QStringLiteral("sayfa"), QStringLiteral(".pdf")),
        QStringLiteral("PDF Dosyaları|*.pdf"), QStringLiteral("pdf"));
    // An empty path ends the command without exporting or writing anything.
    if (path.isEmpty())
        return;
    savePdfTo(path);
}

void PreviewPageActions::savePdfTo(const QString& path,
                                   const std::function<void(const QString&)>& done)
{
    QPointer<PreviewPageActions> self(this);
    // Runs only while this object exists. An empty error emits pdfSaved, otherwise the message box
    // shows it; `done` gets the same text in both cases.
    auto finish = [self, path, done](const QString& error) {
        if (!self)
            return;
        if (error.isEmpty())
            emit self->pdfSaved(path);
        else
            self->m_messages.showError(error);
        if (done)
            done(error);
    };
    // The page is printed as it stands when its script failed; the line above a received
    // document's page says so (PreviewWebView::pageScriptError).
    exportShownPage(m_browser, {.pdf = true}, [path, finish](const PageExportResult& result) {
        if (!result.ok) {
            finish(QStringLiteral("Sayfa PDF olarak yazdırılamadı."));
            return;
        }
        // The write's error text, empty on success, decides between pdfSaved and the message box.
        finish(writeFileAtomically(path, result.pdf).error());
    });
}

void PreviewPageActions::print()
{
    if (!canAct() || m_printing)
        return;
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer->setPageLayout(pdfPageLayout());
    const bool accepted = m_printDialog
                              ? m_printDialog(printer.get())
                              : QPrintDialog(printer.get(), m_browser).exec() == QDialog::Accepted;
    if (!accepted)
        return;
    // The printer lives until the engine has finished with it.
    printTo(printer.get(), [printer](bool) {});
}

void PreviewPageActions::printTo(QPrinter* printer, const std::function<void(bool)>& done)
{
    // Set before any waiting, so a second print() during preparation returns at once and the
    // action is greyed out.
    m_printing = true;
    updateEnabled();
    QPointer<PreviewPageActions> self(this);
    // Clears m_printing and updates the actions before emitting, so a handler of printed or `done`
    // can start the next print.
    auto finish = [self, done](bool ok, bool report) {
        if (!self)
            return;
        self->m_printing = false;
        self->updateEnabled();
        if (!ok && report)
            self->m_messages.showError(QStringLiteral("Sayfa yazdırılamadı."));
        emit self->printed(ok);
        if (done)
            done(ok);
    };
    QWebEngineView* view = m_browser->view();
    preparePageForPrinting(m_browser, [self, view, printer, finish](const PageExportResult& ready) {
        if (!self)
            return;
        if (!ready.ok) {
            finish(false, true);
            return;
        }
        // Holding the connection in a shared pointer lets the lambda disconnect itself after the
        // first printFinished, so a later print of the same view does not run this finish again.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(view, &QWebEngineView::printFinished, self.data(),
                                       [connection, finish](bool ok) {
                                           QObject::disconnect(*connection);
                                           finish(ok, true);
                                       });
        // The print runs asynchronously; its outcome arrives only through printFinished.
        view->print(printer);
    });
}

} // namespace brisolt
