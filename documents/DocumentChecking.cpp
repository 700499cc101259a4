/*
 * Checks documents one after another on a single background thread and streams each result back as
 * a signal. start() cancels any earlier run and creates a promise whose future a new watcher
 * follows. It then queues one task that calls check() for each item until the run is cancelled.
 * check() loads a document, validates it and turns the outcome into a verdict, a sort key and text
 * lines. cancel() disconnects and drops the watcher, so a stopped run's results no longer reach
 * this object.
 */
#include "documents/DocumentChecking.h"

#include "validation/DocumentValidation.h"

#include <QPromise>

namespace brisolt {

QStringList checkLines(const QString& verdict, const QStringList& details)
{
    QStringList lines;
    lines << QStringLiteral("Doğrulama sonucu: %1").arg(verdict);
    if (!details.isEmpty())
        lines << QStringLiteral("Bulgular ve imza:") << details;
    return lines;
}

DocumentChecking::DocumentChecking(QObject* parent) : QObject(parent)
{
    // One thread keeps items in order; a new run queued behind a cancelled one starts only once
    // the old task sees the cancel between items.
    m_pool.setMaxThreadCount(1);
}

DocumentChecking::~DocumentChecking()
{
    cancel();
    // Cancellation is only seen between items, so this waits for the item being checked to end.
    m_pool.waitForDone();
}

bool DocumentChecking::isRunning() const
{
    return m_watcher && m_watcher->isRunning();
}

void DocumentChecking::cancel()
{
    if (!m_watcher)
        return;
    m_watcher->disconnect(this);
    m_watcher->cancel();
    m_watcher->deleteLater();
    m_watcher = nullptr;
}

DocumentCheck DocumentChecking::check(const Item& item, const QString& trustedRoots)
{
    DocumentCheck result;
    result.row = item.row;
    // A document of an envelope is checked with its envelope, as the authority checks it and
    // `brisolt-cli validate` does: the envelope's schema, rules and signature references hold
    // for the whole envelope.
    InputDocument source = item.input;
    if (source.isFromEnvelope()) {
        source.displayName = source.envelopeName;
        source.envelopeIndex = -1;
        source.envelopeName.clear();
    }
    QByteArray bytes;
    QString error;
    if (!loadInputDocument(source, &bytes, &error)) {
        result.verdict = QStringLiteral("Denetlenemedi");
        // Far above any findings key, so an unreadable document sorts after every checked one.
        result.sortKey = 1 << 30;
        result.lines = {QStringLiteral("Belge doğrulanamadı: dosya okunamadı."), error};
        return result;
    }
    validation::ValidationOptions options;
    options.trustedRootsDir = trustedRoots;
    const QList<validation::DocumentValidation> results =
        validation::validateDocument(bytes, source.displayName, options);
    if (results.isEmpty()) {
        result.verdict = QStringLiteral("Denetlenemedi");
        result.sortKey = 1 << 30;
        result.lines = {QStringLiteral("Belge doğrulanamadı: denetlenecek belge bulunamadı.")};
        return result;
    }
    // The envelope's result for this document: by its number, else by its place.
    const validation::DocumentValidation* found = &results.first();
    // item.input still holds the envelope index, since source was reset above; positions count
    // from 1, so index 2 matches position 3, and a matching ID wins over the position.
    if (item.input.isFromEnvelope()) {
        const validation::DocumentValidation* byPlace = nullptr;
        const validation::DocumentValidation* byId = nullptr;
        for (const validation::DocumentValidation& r : results) {
            if (!byId && !item.id.isEmpty() && r.id == item.id)
                byId = &r;
            if (!byPlace && r.position == item.input.envelopeIndex + 1)
                byPlace = &r;
        }
        found = byId ? byId : (byPlace ? byPlace : found);
    }
    const validation::DocumentValidation& v = *found;
    result.verdict = v.verdict();
    const int findings = v.findingCount();
    // 0 for no findings with a signature, 1 for no findings and no signature, else 1 plus the
    // count: 3 findings give 4.
    result.sortKey = findings > 0 ? 1 + findings
                     : v.signature.status == validation::SignatureReport::Status::Absent ? 1
                                                                                         : 0;
    result.lines = checkLines(result.verdict, v.detailLines());
    return result;
}

void DocumentChecking::start(const QList<Item>& items)
{
    cancel();
    auto promise = std::make_shared<QPromise<DocumentCheck>>();
    m_watcher = new QFutureWatcher<DocumentCheck>(this);
    QFutureWatcher<DocumentCheck>* watcher = m_watcher;
    connect(watcher, &QFutureWatcherBase::resultReadyAt, this,
            [this, watcher](int index) { emit checked(watcher->resultAt(index)); });
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        // Only the current watcher's finished signal becomes finished().
        if (watcher != m_watcher)
            return;
        emit finished();
    });
    watcher->setFuture(promise->future());
    promise->start();
    // The items and trusted roots are copied into the task, so a later change to m_trustedRoots
    // leaves a running check untouched.
    m_pool.start([promise, items, roots = m_trustedRoots] {
        for (const Item& item : items) {
            if (promise->isCanceled())
                break;
            promise->addResult(check(item, roots));
        }
        promise->finish();
    });
}

} // namespace brisolt
