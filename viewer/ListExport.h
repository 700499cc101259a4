#pragma once

#include "documents/DocumentInputs.h"
#include "ledger/LedgerWriters.h"

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace brisolt {

// What exporting the viewer's list came to.
struct ListExportResult {
    int written = 0; // documents written as rows
    // Documents of the list that gave no row this time (changed or gone since they were listed),
    // each as "name: reason".
    QStringList unread;
    // Why the file was not written, in Turkish and naming it; empty when it was.
    QString error;
};

// Writes the documents of the viewer's list as the accountant's list (ledger/): each input read
// again, in the order given, and made a row (ledgerRowOf(), named by its display name), then the
// rows written to `path` in `format` (writeLedger(): atomically). Reads files: safe on any thread,
// never on the window's.
ListExportResult exportListedDocuments(const QList<InputDocument>& inputs, LedgerFormat format,
                                       const QString& path);

// exportListedDocuments() in a thread of documentPool() (base/WorkThreads.h), its result delivered
// through finished() in the asking thread's event loop. One export at a time.
class ListExport : public QObject
{
    Q_OBJECT

public:
    explicit ListExport(QObject* parent = nullptr);
    ~ListExport() override;

    // False, doing nothing, while an export is under way.
    bool start(const QList<InputDocument>& inputs, LedgerFormat format, const QString& path);
    bool isRunning() const { return m_running; }

signals:
    void finished(const ListExportResult& result);

private:
    QFutureWatcher<ListExportResult>* m_watcher = nullptr;
    bool m_running = false;
};

} // namespace brisolt
