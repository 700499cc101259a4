/*
 * Runs the checks of listed documents on this object's own serial thread and hands each row's
 * result back to the asking thread. start() cancels any earlier run, makes a promise whose future
 * a watcher relays as checked() and finished(), then queues checkAll() on m_thread with a
 * validator bound to that thread's RenderService. checkAll() reads each input, validates an
 * envelope once for all its rows, and checkOf() turns the matching result into a verdict, a sort
 * key and the panel's lines. The service is made lazily in the checks' thread and destroyed there
 * by the destructor, after cancel().
 */
#include "viewer/DocumentChecking.h"

#include "validation/DocumentValidation.h"
#include "validation/ValidationInWorker.h"
#include "worker/RenderService.h"

#include <QHash>
#include <QPromise>

namespace brisolt {

// The lead line is always there; the heading and the details follow only when there are details.
QStringList checkLines(const QString& verdict, const QStringList& details)
{
    QStringList lines;
    lines << QStringLiteral("Doğrulama sonucu: %1").arg(verdict);
    if (!details.isEmpty())
        lines << QStringLiteral("Bulgular ve imza:") << details;
    return lines;
}

// The one thread stays for the object's life (SerialThread::WhenIdle::Stays): the render service
// it made belongs to it.
DocumentChecking::DocumentChecking(QObject* parent) : QObject(parent)
{
}

DocumentChecking::~DocumentChecking()
{
    // Disconnecting the watcher first means nothing of a run still in flight reaches this object
    // while it is being destroyed.
    cancel();
    // The service ends in the thread it belongs to.
    m_thread.start([this] { m_service.reset(); });
    m_thread.waitForDone();
}

RenderService& DocumentChecking::threadService()
{
    // Only called from jobs on m_thread, so the service is created there at the first check and
    // reused for the next ones.
    if (!m_service)
        m_service = std::make_unique<RenderService>(WorkerProgram::Check);
    return *m_service;
}

bool DocumentChecking::isRunning() const
{
    // No watcher means nothing was started, or the last run was cancelled.
    return m_watcher && m_watcher->isRunning();
}

void DocumentChecking::cancel()
{
    if (!m_watcher)
        return;
    m_watcher->disconnect(this);
    // Cancelling the future makes the queued job's promise report isCanceled(), so its deliver
    // callback returns false and checkAll() stops at the next document.
    m_watcher->cancel();
    // deleteLater() leaves the deletion to the event loop instead of deleting the watcher here.
    m_watcher->deleteLater();
    m_watcher = nullptr;
}

namespace {

// What the checks of one input gave: the results of its documents, or why it could not be read.
struct InputChecks {
    QList<validation::DocumentValidation> results;
    QString readError;
};

// A document of an envelope is checked with its envelope, as the authority checks it and
// `brisolt-cli validate` does: the envelope's schema, rules and signature references hold for
// the whole envelope. The input checked for `input`: its envelope, or itself.
InputDocument checkedInput(const InputDocument& input)
{
    InputDocument source = input;
    // An envelope member is replaced by its whole envelope: the envelope's name becomes the
    // display name and the index is reset to -1.
    if (source.isFromEnvelope()) {
        source.displayName = source.envelopeName;
        source.envelopeIndex = -1;
        source.envelopeName.clear();
    }
    return source;
}

// Names the envelope a document comes from: the file, the archive's member, the envelope.
QString envelopeKey(const InputDocument& input)
{
    // Two rows share an envelope only if name, file, archive and every member index agree; e.g.
    // envelope "E" in "/x.zip" with no archive path and member 2 gives "E\n/x.zip\n\n2".
    QStringList parts{input.envelopeName, input.filePath, input.archivePath};
    for (qint64 index : input.memberIndexes)
        parts << QString::number(index);
    return parts.join(u'\n');
}

InputChecks checkInput(const InputDocument& source, const DocumentChecking::Validator& validate)
{
    InputChecks checks;
    const Result<QByteArray> bytes = loadInputDocument(source);
    if (!bytes) {
        // An empty error text falls back to the input's name, so a non-empty readError is what
        // marks a failed read for checkOf().
        checks.readError = bytes.error().isEmpty() ? source.displayName : bytes.error();
        return checks;
    }
    checks.results = validate(bytes.value(), source.displayName);
    return checks;
}

DocumentCheck notChecked(int row, const QStringList& lines)
{
    DocumentCheck result;
    result.row = row;
    result.verdict = QStringLiteral("Denetlenemedi");
    // 1 << 30 is 1073741824, far above the keys of checked rows (0, 1, or 1 + findings), so
    // unchecked rows sort after them.
    result.sortKey = 1 << 30;
    result.lines = lines;
    return result;
}

DocumentCheck checkOf(const DocumentChecking::Item& item, const InputChecks& checks)
{
    if (!checks.readError.isEmpty())
        return notChecked(
            item.row, {QStringLiteral("Belge doğrulanamadı: dosya okunamadı."), checks.readError});
    const QList<validation::DocumentValidation>& results = checks.results;
    if (results.isEmpty())
        return notChecked(item.row,
                          {QStringLiteral("Belge doğrulanamadı: denetlenecek belge bulunamadı.")});
    // The envelope's result for this document: by its number, else by its place.
    const validation::DocumentValidation* found = &results.first();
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
    if (v.stopped()) {
        // A cap of the worker stopped the checks: say why, never a verdict.
        QStringList lines = v.detailLines();
        // Only the first detail line gets the prefix; the reason's other lines follow unchanged.
        lines.first().prepend(QStringLiteral("Belge doğrulanamadı: "));
        return notChecked(item.row, lines);
    }
    DocumentCheck result;
    result.row = item.row;
    result.verdict = v.verdict();
    const int findings = v.findingCount();
    // 0 for no findings with a signature, 1 for no findings and no signature, 1 + count otherwise:
    // three findings give 4, after both.
    result.sortKey = findings > 0 ? 1 + findings
                     : v.signature.status == validation::SignatureReport::Status::Absent ? 1
                                                                                         : 0;
    result.lines = checkLines(result.verdict, v.detailLines());
    return result;
}

} // namespace

DocumentChecking::Validator DocumentChecking::workerValidator(RenderService& service,
                                                              const QString& trustedRoots)
{
    // The service is captured by reference, so the validator must not outlive it; the roots are
    // copied.
    return [&service, trustedRoots](const QByteArray& bytes, const QString& inputName) {
        validation::ValidationOptions options;
        options.trustedRootsDir = trustedRoots;
        return validation::validateInWorker(service, bytes, inputName, options);
    };
}

void DocumentChecking::checkAll(const QList<Item>& items, const Validator& validate,
                                const std::function<bool(const DocumentCheck&)>& deliver)
{
    // How many rows each envelope still has to serve; its results are dropped after the last.
    QHash<QString, int> rowsLeft;
    for (const Item& item : items) {
        if (item.input.isFromEnvelope())
            ++rowsLeft[envelopeKey(item.input)];
    }
    QHash<QString, InputChecks> envelopes;
    for (const Item& item : items) {
        if (!item.input.isFromEnvelope()) {
            if (!deliver(checkOf(item, checkInput(item.input, validate))))
                return;
            continue;
        }
        const QString key = envelopeKey(item.input);
        auto kept = envelopes.find(key);
        if (kept == envelopes.end())
            kept = envelopes.insert(key, checkInput(checkedInput(item.input), validate));
        const DocumentCheck result = checkOf(item, *kept);
        // Three rows of one envelope start the counter at 3; after the third row the kept results
        // are erased to free them.
        if (--rowsLeft[key] == 0)
            envelopes.erase(kept);
        // A false return from deliver stops the whole pass, envelope rows included.
        if (!deliver(result))
            return;
    }
}

DocumentCheck DocumentChecking::check(const Item& item, const QString& trustedRoots,
                                      RenderService& service)
{
    DocumentCheck result;
    // A single-item list through checkAll(): an envelope member still gets its whole envelope
    // validated.
    checkAll({item}, workerValidator(service, trustedRoots), [&result](const DocumentCheck& c) {
        result = c;
        return true;
    });
    return result;
}

DocumentCheck DocumentChecking::check(const Item& item, const QString& trustedRoots)
{
    // The worker lives only for this call and ends with the local service.
    RenderService service(WorkerProgram::Check);
    return check(item, trustedRoots, service);
}

void DocumentChecking::start(const QList<Item>& items)
{
    cancel();
    // Shared so that the promise lives as long as the queued job that fills it.
    auto promise = std::make_shared<QPromise<DocumentCheck>>();
    m_watcher = new QFutureWatcher<DocumentCheck>(this);
    QFutureWatcher<DocumentCheck>* watcher = m_watcher;
    // Each result added in the checks' thread arrives here as resultReadyAt in this object's
    // thread.
    connect(watcher, &QFutureWatcherBase::resultReadyAt, this,
            [this, watcher](int index) { emit checked(watcher->resultAt(index)); });
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        // A replaced watcher's finished is ignored, so finished() is emitted only for the current
        // run.
        if (watcher != m_watcher)
            return;
        emit finished();
    });
    watcher->setFuture(promise->future());
    // Started before the job is queued, so the future already runs while the job waits for the
    // thread.
    promise->start();
    // The roots are copied now, so a later setTrustedRootsFolder() does not change a run already
    // queued.
    m_thread.start([this, promise, items, roots = m_trustedRoots] {
        // A run cancelled while still in the queue finishes without creating a worker.
        if (promise->isCanceled()) {
            promise->finish();
            return;
        }
        checkAll(items, workerValidator(threadService(), roots),
                 [&promise](const DocumentCheck& result) {
                     // Checked before and after adding, so a run cancelled meanwhile stops at the
                     // next document.
                     if (promise->isCanceled())
                         return false;
                     promise->addResult(result);
                     return !promise->isCanceled();
                 });
        // Finishing in every path lets the watcher's finished fire.
        promise->finish();
    });
}

} // namespace brisolt
