/*
 * Lists documents away from the window's thread: start() queues listInto() on the document pool,
 * which collects the inputs, lists each one and sends the entries in batches through a QPromise.
 * The watcher relays each batch as documentsFound(), progress as progressChanged() and the end as
 * finished(). A new start() cancels the earlier run and reports it finished at once; the
 * destructor cancels and waits.
 */
#include "viewer/DocumentListing.h"

#include "base/WorkThreads.h"

#include <QElapsedTimer>
#include <QPromise>

#include <memory>

namespace brisolt {

namespace {

// Entries are handed over in batches: a batch is sent when it holds this many entries or has
// waited this long, so a folder of thousands costs the receiving thread a few hundred events.
constexpr int kBatchSize = 50;
constexpr int kBatchMs = 100;

void listInto(QPromise<QList<ListedDocument>>& promise, const QStringList& paths,
              const InputLimits& limits)
{
    const InputCollection inputs = collectInputs(paths, limits);
    const QList<ListedDocument> problems = listProblems(inputs);
    // The progress range counts the listed inputs and the problem entries together.
    const int total = int(inputs.documents.size() + problems.size());
    promise.setProgressRange(0, total);
    QList<ListedDocument> batch;
    QElapsedTimer sinceSent;
    sinceSent.start();
    int done = 0;
    auto send = [&] {
        if (batch.isEmpty())
            return;
        promise.addResult(batch);
        batch.clear();
        // Set after a batch is sent, so the progress counts entries already handed over.
        promise.setProgressValue(done);
        sinceSent.restart();
    };
    for (const InputDocument& input : inputs.documents) {
        // Checked once per document; a cancelled run returns without sending the batch it holds.
        if (promise.isCanceled())
            return;
        batch.append(listInput(input, limits));
        ++done;
        if (batch.size() >= kBatchSize || sinceSent.elapsed() >= kBatchMs)
            send();
    }
    // Problem entries cost no listing work, so they go into the last batch whatever its size.
    for (const ListedDocument& problem : problems) {
        batch.append(problem);
        ++done;
    }
    send();
}

} // namespace

DocumentListing::DocumentListing(QObject* parent) : QObject(parent)
{
}

DocumentListing::~DocumentListing()
{
    if (m_watcher) {
        m_watcher->disconnect(this);
        m_watcher->cancel();
        // Waiting until the pool job has finished its promise means no result arrives for a
        // destroyed object.
        m_watcher->waitForFinished();
    }
}

void DocumentListing::start(const QStringList& paths, const InputLimits& limits)
{
    if (m_watcher) {
        // The old listing's worker stops at its next document; nothing more of it arrives.
        m_watcher->disconnect(this);
        m_watcher->cancel();
        m_watcher->deleteLater();
        m_watcher = nullptr;
        m_running = false;
        // The old watcher is disconnected, so its own finished signal never arrives; this reports
        // it as cancelled instead.
        emit finished(true);
    }
    auto promise = std::make_shared<QPromise<QList<ListedDocument>>>();
    auto* watcher = new QFutureWatcher<QList<ListedDocument>>(this);
    m_watcher = watcher;
    m_running = true;
    connect(watcher, &QFutureWatcherBase::resultsReadyAt, this, &DocumentListing::deliver);
    connect(watcher, &QFutureWatcherBase::progressValueChanged, this, [this, watcher](int value) {
        emit progressChanged(value, watcher->progressMaximum());
    });
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        const bool cancelled = watcher->isCanceled();
        watcher->deleteLater();
        // A replaced watcher still deletes itself but changes no state of the current run.
        if (m_watcher != watcher)
            return;
        m_watcher = nullptr;
        m_running = false;
        emit finished(cancelled);
    });
    watcher->setFuture(promise->future());
    promise->start();
    documentPool().start([promise, paths, limits] {
        listInto(*promise, paths, limits);
        promise->finish();
    });
}

void DocumentListing::cancel()
{
    if (m_watcher)
        m_watcher->cancel();
}

bool DocumentListing::isRunning() const
{
    return m_running;
}

void DocumentListing::deliver(int begin, int end)
{
    // Batches that were already queued when the run was cancelled are dropped.
    if (!m_watcher || m_watcher->isCanceled())
        return;
    QList<ListedDocument> documents;
    // Each result is a batch, so a range of results becomes one signal.
    for (int i = begin; i < end; ++i)
        documents.append(m_watcher->resultAt(i));
    emit documentsFound(documents);
}

} // namespace brisolt
