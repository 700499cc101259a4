#pragma once

#include "documents/DocumentRendering.h"
#include "documents/InputLimits.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QStringList>

namespace brisolt {

// Lists the documents of files, folders and archives in a thread of documentPool()
// (base/WorkThreads.h), so that the thread that asked (the window's) never waits: the inputs are
// collected, then every input is read and summarised (listInput(): an envelope gives its business
// documents, each under its own name), and the entries arrive in list order, a batch at a time,
// through documentsFound() in the asking thread's event loop. The inputs that gave no document
// (listProblems(): the unreadable inputs and the archives' refused members) come last. A listing
// can be cancelled; starting another one cancels the one running. Destroying the object cancels
// and waits for its worker.
class DocumentListing : public QObject
{
    Q_OBJECT

public:
    explicit DocumentListing(QObject* parent = nullptr);
    ~DocumentListing() override;

    void start(const QStringList& paths, const InputLimits& limits = {});
    void cancel();
    bool isRunning() const;

signals:
    // The next entries, in list order.
    void documentsFound(const QList<ListedDocument>& documents);
    // Entries read so far out of all that were found (`total` is 0 while the inputs are still
    // being collected).
    void progressChanged(int done, int total);
    // The listing ended: every entry was delivered, or it was cancelled.
    void finished(bool cancelled);

private:
    void deliver(int begin, int end);

    // Each result is a batch of entries.
    QFutureWatcher<QList<ListedDocument>>* m_watcher = nullptr;
    // From start() to finished(): the watcher learns that its future started only from the event
    // loop.
    bool m_running = false;
};

} // namespace brisolt
