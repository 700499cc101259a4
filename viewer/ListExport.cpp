/*
 * Reads each input of the list again and turns it into a ledger row, then writes all rows in one
 * call; ListExport runs that work on a documentPool() thread. The thread reports through a
 * QPromise whose future the watcher observes, so finished() arrives in the owner's event loop.
 * start() refuses while m_running is set, and the watcher's finished handler clears it.
 */
#include "viewer/ListExport.h"

#include "base/WorkThreads.h"
#include "documents/ReceivedDocument.h"
#include "ledger/LedgerRow.h"

#include <QPromise>

#include <memory>

namespace brisolt {

ListExportResult exportListedDocuments(const QList<InputDocument>& inputs, LedgerFormat format,
                                       const QString& path)
{
    ListExportResult result;
    QList<LedgerRow> rows;
    rows.reserve(inputs.size());
    for (const InputDocument& input : inputs) {
        const Result<QByteArray> bytes = loadInputDocument(input);
        // An input that no longer loads, or no longer reads as a document, adds one "unread" line
        // and no row; the export goes on with the next.
        if (!bytes) {
            result.unread << bytes.error();
            continue;
        }
        ReceivedDocument::Outcome outcome = ReceivedDocument::Outcome::Broken;
        QString reason;
        QString lead;
        const std::unique_ptr<ReceivedDocument> document =
            ReceivedDocument::read(bytes.value(), input.filePath, &outcome, &reason, &lead);
        if (!document) {
            result.unread << QStringLiteral("%1: %2").arg(input.displayName, lead);
            continue;
        }
        rows.append(ledgerRowOf(*document, input.displayName));
    }
    // The ledger is written even when no row was made.
    const Result<void> written = writeLedger(rows, format, path);
    if (!written)
        result.error = written.error();
    else
        result.written = int(rows.size());
    return result;
}

ListExport::ListExport(QObject* parent) : QObject(parent)
{
    m_watcher = new QFutureWatcher<ListExportResult>(this);
    connect(m_watcher, &QFutureWatcherBase::finished, this, [this] {
        m_running = false;
        // finished() is emitted only when the worker added a result.
        if (m_watcher->future().resultCount() > 0)
            emit finished(m_watcher->future().result());
    });
}

ListExport::~ListExport()
{
    // The export ends on its own (it holds copies of what it needs); the file it writes is
    // whole or absent.
    m_watcher->disconnect(this);
}

bool ListExport::start(const QList<InputDocument>& inputs, LedgerFormat format, const QString& path)
{
    if (m_running)
        return false;
    m_running = true;
    // Shared with the worker's lambda, so the promise outlives start().
    auto promise = std::make_shared<QPromise<ListExportResult>>();
    m_watcher->setFuture(promise->future());
    promise->start();
    documentPool().start([promise, inputs, format, path] {
        promise->addResult(exportListedDocuments(inputs, format, path));
        promise->finish();
    });
    return true;
}

} // namespace brisolt
