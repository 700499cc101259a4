#include "web/BatchExport.h"

#include "base/FileIo.h"
#include "render/PagePolicy.h"
#include "web/PageExport.h"
#include "web/PreviewWebView.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace brisolt {

// The document a slot works on: from its preparation to its outputs.
struct BatchExport::Job {
    int item = -1;
    QString displayName;
    QString stem; // the input's file name, for a document without a number
    QString name; // the outputs' file name without extension; empty until named
    // The place of a document to be named among those of the inputs (-1: named before the batch);
    // documents are named in this order, whichever is ready first.
    qint64 order = -1;
    RenderResult page;
    QElapsedTimer clock; // since the job began
};

// One place a document is worked on at a time, with its browser (made on its first export).
struct BatchExport::Slot {
    std::unique_ptr<PreviewWebView> browser;
    std::unique_ptr<Job> job;
    quint64 generation = 0; // tells a late answer about an earlier job apart
    // The job's document, prepared and waiting for its turn to be named.
    std::optional<PreparedDocument> waiting;
};

BatchExport::BatchExport(QObject* parent)
    : QObject(parent), m_browserCount(std::max(1, QThread::idealThreadCount()))
{
}

// The browsers go with the batch; an answer of a browser or of a preparation still on its way is
// dropped with them (PageExport and prepareDocumentAsync() answer only while their context lives).
BatchExport::~BatchExport() = default;

void BatchExport::setDocuments(QList<BatchItem> items)
{
    m_items = std::move(items);
}

void BatchExport::setInputs(const InputCollection& inputs, const StylesheetRequest& request)
{
    QList<BatchItem> items;
    items.reserve(inputs.failures.size() + inputs.skipped.size() + inputs.documents.size());
    const auto problem = [&](const InputProblem& p, Status status) {
        BatchItem item;
        item.input.displayName = p.displayName;
        item.stylesheet = request;
        ListedDocument listed;
        listed.input = item.input;
        listed.status = status;
        listed.reason = p.reason;
        item.listed = listed;
        items.append(item);
    };
    for (const InputProblem& p : inputs.failures)
        problem(p, Status::Failed);
    for (const InputProblem& p : inputs.skipped)
        problem(p, Status::Skipped);
    for (const InputDocument& input : inputs.documents)
        items.append({input, request, std::nullopt});
    setDocuments(std::move(items));
}

QStringList BatchExport::takenOutputs(const QString& name) const
{
    // Only the files this batch would write count: an HTML page of an earlier run does not stand
    // in the way of a PDF. A link counts as a file, a dangling one too: writing there must not
    // reach the link's target.
    const QDir out(m_folder);
    const std::pair<bool, const char*> outputs[] = {
        {m_formats.pdf, ".pdf"}, {m_formats.png, ".png"}, {m_formats.html, ".html"}};
    QStringList taken;
    for (const auto& [asked, extension] : outputs) {
        const QString file = name + QLatin1String(extension);
        if (asked && pathTaken(out.filePath(file)))
            taken.append(file);
    }
    return taken;
}

bool BatchExport::takenInFolder(const QString& name) const
{
    return !takenOutputs(name).isEmpty();
}

int BatchExport::nameListed(OutputNamer& namer, QStringList* names) const
{
    names->clear();
    int movedAside = 0;
    for (const BatchItem& item : m_items) {
        QString name;
        if (item.listed && item.listed->status == Status::Done) {
            name = namer.nameFor(item.listed->summary.number, item.listed->input.stem);
            movedAside += namer.movedAside() ? 1 : 0;
        }
        names->append(name);
    }
    return movedAside;
}

QStringList BatchExport::existingOutputs() const
{
    OutputNamer namer;
    QStringList names;
    nameListed(namer, &names);
    QStringList existing;
    for (const QString& name : std::as_const(names)) {
        if (!name.isEmpty())
            existing.append(takenOutputs(name));
    }
    return existing;
}

bool BatchExport::start()
{
    if (m_running) {
        m_error = QStringLiteral("bir toplu kayıt sürüyor");
        return false;
    }
    m_error.clear();
    if (!QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("%1: çıktı klasörü oluşturulamadı")
                      .arg(QDir::toNativeSeparators(m_folder));
        return false;
    }
    m_clock.start();
    m_summary = BatchSummary();
    m_summary.total = int(m_items.size());
    m_cancelled = false;
    m_finishing = false;
    m_next = 0;
    m_pending.clear();
    m_pendingItem = -1;
    m_nextOrder = 0;
    m_nameTurn = 0;
    m_namer = OutputNamer();
    if (m_existing == ExistingOutputs::NextFreeName)
        m_namer.setTakenElsewhere([this](const QString& name) { return takenInFolder(name); });
    // The listed documents are named up front, in order: the names the user was asked about.
    m_summary.movedAside = nameListed(m_namer, &m_listedNames);

    int count = 1;
    if (m_formats.needsWebEngine()) {
        const auto exportable = std::count_if(m_items.cbegin(), m_items.cend(), [](const auto& i) {
            return !i.listed || i.listed->status == Status::Done;
        });
        // A picture is taken with local event loops: one page at a time.
        count = m_formats.png ? 1 : std::max(1, m_browserCount);
        count = std::max(1, int(std::min<qsizetype>(count, exportable)));
    }
    m_slots.clear();
    for (int i = 0; i < count; ++i)
        m_slots.push_back(std::make_unique<Slot>());
    m_running = true;
    for (const auto& slot : m_slots)
        QTimer::singleShot(0, this, [this, s = slot.get()] { startNext(*s); });
    return true;
}

void BatchExport::cancel()
{
    if (m_running)
        m_cancelled = true;
}

bool BatchExport::stopping() const
{
    return m_cancelled || (m_stopAtFailure && !m_summary.failed.isEmpty());
}

void BatchExport::ended(const QString& name)
{
    const int done = m_summary.written + int(m_summary.skipped.size() + m_summary.failed.size());
    emit progress(done, m_summary.total, name);
}

void BatchExport::fail(const QString& name, BatchProblem::Step step, const QString& reason)
{
    BatchProblem problem{name, step, reason};
    m_summary.failed.append(problem);
    emit failed(problem);
    ended(name);
}

void BatchExport::skip(const QString& name, BatchProblem::Step step, const QString& reason)
{
    BatchProblem problem{name, step, reason};
    m_summary.skipped.append(problem);
    emit skipped(problem);
    ended(name);
}

void BatchExport::startNext(Slot& slot)
{
    if (!m_running || slot.job)
        return;
    if (!takeNext(slot))
        checkDone();
}

namespace {

bool knownProblem(const BatchItem& item)
{
    return item.listed && item.listed->status != Status::Done;
}

} // namespace

bool BatchExport::takeNext(Slot& slot)
{
    for (;;) {
        if (m_cancelQuestion && m_cancelQuestion())
            m_cancelled = true;
        if (m_cancelled)
            return false;
        if (stopping()) {
            // Stopped at a failure: no document starts any more, but those whose failure or skip
            // was known before the batch began are still told, as they would have been at once.
            m_pending.clear();
            while (m_next < m_items.size() && !knownProblem(m_items.at(m_next)))
                ++m_next;
        }
        if (!m_pending.isEmpty()) {
            LoadedDocument loaded = m_pending.dequeue();
            const BatchItem& item = m_items.at(m_pendingItem);
            slot.job = std::make_unique<Job>();
            slot.job->clock.start();
            slot.job->item = m_pendingItem;
            slot.job->order = m_nextOrder++;
            slot.job->displayName = loaded.input.displayName;
            slot.job->stem = loaded.input.stem;
            // Read and transformed off the event loop, so the pages of the other slots go on
            // meanwhile.
            const quint64 generation = ++slot.generation;
            Slot* s = &slot;
            prepareLoadedDocumentAsync(
                std::move(loaded), item.stylesheet, this,
                [this, s, generation](const PreparedDocument& p) {
                    documentPrepared(*s, generation, p);
                },
                pagePurpose());
            return true;
        }
        if (m_next >= m_items.size())
            return false;
        const int index = int(m_next++);
        const BatchItem& item = m_items.at(index);
        if (item.listed) {
            const ListedDocument& d = *item.listed;
            // The Turkish lead first, the library's own words after it.
            const QString reason = problemText(d.lead, d.reason);
            const BatchProblem::Step step =
                d.lead.isEmpty() ? BatchProblem::Step::Input : BatchProblem::Step::Document;
            if (d.status == Status::Failed) {
                fail(d.input.displayName, step, reason);
                continue;
            }
            if (d.status == Status::Skipped) {
                skip(d.input.displayName, step, reason);
                continue;
            }
            const QString& name = m_listedNames.at(index);
            if (m_existing == ExistingOutputs::Skip) {
                const QStringList taken = takenOutputs(name);
                if (!taken.isEmpty()) {
                    skip(d.input.displayName, BatchProblem::Step::Existing,
                         taken.join(QStringLiteral(", ")));
                    continue;
                }
            }
            slot.job = std::make_unique<Job>();
            slot.job->clock.start();
            slot.job->item = index;
            slot.job->displayName = d.input.displayName;
            slot.job->stem = d.input.stem;
            slot.job->name = name;
            const quint64 generation = ++slot.generation;
            Slot* s = &slot;
            prepareDocumentAsync(
                d.input, item.stylesheet, this,
                [this, s, generation](const PreparedDocument& p) {
                    documentPrepared(*s, generation, p);
                },
                {}, pagePurpose());
            return true;
        }
        LoadedInput loaded = loadInput(item.input);
        if (loaded.status == Status::Skipped) {
            skip(item.input.displayName, BatchProblem::Step::Input, loaded.reason);
            continue;
        }
        if (loaded.status == Status::Failed) {
            fail(item.input.displayName, BatchProblem::Step::Input, loaded.reason);
            continue;
        }
        // An envelope counts as the documents it holds.
        m_summary.total += int(loaded.documents.size()) - 1;
        m_pendingItem = index;
        for (LoadedDocument& d : loaded.documents)
            m_pending.enqueue(std::move(d));
    }
}

void BatchExport::documentPrepared(Slot& slot, quint64 generation, const PreparedDocument& document)
{
    if (!slot.job || slot.generation != generation)
        return;
    slot.waiting = document;
    exportInOrder();
}

void BatchExport::exportInOrder()
{
    // Documents are prepared side by side and may be ready in another order than they were
    // taken; those of the inputs are named in the order taken, so a name never depends on which
    // was ready first.
    for (;;) {
        Slot* ready = nullptr;
        for (const auto& slot : m_slots) {
            if (slot->job && slot->waiting &&
                (slot->job->order < 0 || slot->job->order == m_nameTurn)) {
                ready = slot.get();
                break;
            }
        }
        if (!ready)
            return;
        PreparedDocument prepared = std::move(*ready->waiting);
        ready->waiting.reset();
        if (ready->job->order >= 0)
            ++m_nameTurn;
        if (!exportPrepared(*ready, std::move(prepared)))
            QTimer::singleShot(0, this, [this, ready] { startNext(*ready); });
    }
}

bool BatchExport::exportPrepared(Slot& slot, PreparedDocument prepared)
{
    Job& job = *slot.job;
    const QString displayName = job.displayName;
    if (prepared.status != Status::Done) {
        const BatchItem& item = m_items.at(job.item);
        const QString reason = m_problemText && item.listed
                                   ? m_problemText(item, prepared)
                                   : problemText(prepared.lead, prepared.reason);
        slot.job.reset();
        if (prepared.status == Status::Skipped)
            skip(displayName, BatchProblem::Step::Document, reason);
        else
            fail(displayName, BatchProblem::Step::Document, reason);
        return false;
    }
    if (!prepared.stylesheetNote.isEmpty())
        emit warning(displayName, prepared.stylesheetNote);
    if (job.name.isEmpty()) {
        job.name = m_namer.nameFor(prepared.summary.number, job.stem);
        if (m_namer.movedAside())
            ++m_summary.movedAside;
        if (m_existing == ExistingOutputs::Skip) {
            const QStringList taken = takenOutputs(job.name);
            if (!taken.isEmpty()) {
                slot.job.reset();
                skip(displayName, BatchProblem::Step::Existing, taken.join(QStringLiteral(", ")));
                return false;
            }
        }
    }
    job.page = std::move(prepared.page);
    m_summary.times.prepare += job.clock.restart();
    if (!m_formats.needsWebEngine()) {
        const std::unique_ptr<Job> done = std::move(slot.job);
        if (writeOutputs(*done, QByteArray(), QByteArray()))
            ended(displayName);
        return false;
    }
    if (!slot.browser) {
        slot.browser = std::make_unique<PreviewWebView>();
        exportBrowserSetup(slot.browser.get());
    }
    const quint64 generation = ++slot.generation;
    Slot* s = &slot;
    exportRenderedPage(slot.browser.get(), job.page, prepared.summary.number,
                       {.pdf = m_formats.pdf, .png = m_formats.png},
                       [this, s, generation](const PageExportResult& result) {
                           exported(*s, generation, result);
                       });
    return true;
}

void BatchExport::exported(Slot& slot, quint64 generation, const PageExportResult& result)
{
    // The export step answers once per job; a job is finished here once.
    if (!slot.job || slot.generation != generation)
        return;
    const std::unique_ptr<Job> job = std::move(slot.job);
    BatchTimes& times = m_summary.times;
    times.load += result.times.load;
    times.qrWait += result.times.qrWait;
    times.printPrepare += result.times.prepare;
    times.print += result.times.print;
    times.picture += result.times.picture;
    ++times.exported;
    job->clock.restart();
    if (!result.ok) {
        QString reason = result.error;
        if (!result.scriptErrors.isEmpty())
            reason += QStringLiteral(" (sayfanın betiği hata verdi. Ayrıntı: %1)")
                          .arg(result.scriptErrors.first());
        fail(job->displayName, BatchProblem::Step::Export, reason);
    } else if (writeOutputs(*job, result.pdf, result.png)) {
        times.write += job->clock.elapsed();
        const QString text = exportWarningText(result);
        if (!text.isEmpty())
            emit warning(job->displayName, text);
        ended(job->displayName);
    }
    // Later work starts from the event loop, not inside the export's callback.
    QTimer::singleShot(0, this, [this, s = &slot] { startNext(*s); });
}

PagePurpose BatchExport::pagePurpose() const
{
    // A page only printed may get its QR code as a picture drawn at transform time; a page saved
    // as HTML, or taken as a picture, stays as its stylesheet makes it.
    return m_formats.pdf && !m_formats.png && !m_formats.html ? PagePurpose::Print
                                                              : PagePurpose::Show;
}

bool BatchExport::writeOutputs(const Job& job, const QByteArray& pdf, const QByteArray& png)
{
    // A document's outputs are written all or none, each through a temporary file renamed into
    // place, so a killed run leaves no cut-off file under a final name.
    const QDir out(m_folder);
    QList<FileBytes> files;
    if (m_formats.pdf)
        files.append({out.filePath(job.name + QStringLiteral(".pdf")), pdf});
    if (m_formats.png)
        files.append({out.filePath(job.name + QStringLiteral(".png")), png});
    if (m_formats.html)
        files.append({out.filePath(job.name + QStringLiteral(".html")), savedPageBytes(job.page)});
    if (const Result<void> status = writeFilesAtomically(files); !status) {
        fail(job.displayName, BatchProblem::Step::Write, status.error());
        return false;
    }
    ++m_summary.written;
    QStringList paths;
    for (const FileBytes& file : std::as_const(files))
        paths.append(file.path);
    emit written(job.displayName, paths);
    return true;
}

void BatchExport::checkDone()
{
    if (!m_running || m_finishing)
        return;
    for (const auto& slot : m_slots) {
        if (slot->job)
            return;
    }
    // Documents of the last input may wait still when the batch stopped.
    m_finishing = true;
    m_running = false;
    m_pending.clear();
    m_summary.cancelled = m_cancelled;
    m_summary.elapsedMs = m_clock.elapsed();
    emit finished(m_summary);
}

} // namespace brisolt
