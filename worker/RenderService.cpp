/*
 * Runs RenderJobs one at a time in a child worker process. enqueue() gives each Pending an id and
 * queues it. startNext() makes the front job m_current, starts the worker if needed, writes the
 * encoded job and arms the wall-clock timer. Output flows through onReadyRead() into the Reader,
 * and a result whose id matches m_current goes to complete(), which stores it, queues any callback
 * and calls startNext() again. A dead worker, a garbled reply or a timeout fails the current job
 * through onFinished() and leaves the queue for a fresh worker. render() drives the same path with
 * blocking waits instead of the event loop.
 */
#include "worker/RenderService.h"

#include "worker/RenderProtocol.h"
#include "worker/RenderWorker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QThread>
#include <QTimer>

namespace brisolt {

// Each factory sets only the fields its kind uses; the others keep their defaults.
RenderJob RenderJob::documentFile(const QString& xmlPath)
{
    RenderJob job;
    job.kind = Kind::DocumentFile;
    job.xmlPath = xmlPath;
    return job;
}

RenderJob RenderJob::withStylesheet(const QString& xmlPath, const QString& stylesheetPath)
{
    RenderJob job;
    job.kind = Kind::WithStylesheet;
    job.xmlPath = xmlPath;
    job.stylesheetPath = stylesheetPath;
    return job;
}

RenderJob RenderJob::bytes(const QByteArray& xml, const QByteArray& stylesheet,
                           const QString& stylesheetPath, const RenderLimits& limits)
{
    RenderJob job;
    job.kind = Kind::Bytes;
    job.xml = xml;
    job.stylesheet = stylesheet;
    job.stylesheetPath = stylesheetPath;
    job.limits = limits;
    return job;
}

RenderJob RenderJob::validate(const QByteArray& xml, const QString& inputName,
                              const QByteArray& options)
{
    RenderJob job;
    job.kind = Kind::Validate;
    job.xml = xml;
    job.xmlPath = inputName;
    job.options = options;
    return job;
}

QString RenderJob::taskName() const
{
    // Used by currentTask() as the subject of the Turkish end and error messages.
    return kind == Kind::Validate ? QStringLiteral("Doğrulama") : QStringLiteral("Dönüştürme");
}

namespace {

// The program paths are static and may be set or read from any thread, so the mutex guards them;
// the array is indexed by int(WorkerProgram).
QMutex g_programMutex;
QString g_programs[2]; // by WorkerProgram

qint64 mib(qint64 bytes)
{
    // Integer division truncates: 1.5 MiB gives 1.
    return bytes / (qint64{1024} * 1024);
}

} // namespace

// Shared by the queue, m_current and the queued callback lambda, so the record outlives complete()
// until the callback has run. render() loops on `finished`; `clock` starts when the job is
// written.
struct RenderService::Pending {
    quint64 id = 0;
    RenderJob job;
    bool blocking = false;
    QPointer<QObject> context;
    // Tells a null context, which never cancels, from a context destroyed later, whose QPointer
    // then reads null.
    bool hasContext = false; // a context was given: its end cancels the callback
    std::function<void(const RenderResult&)> done;
    bool finished = false;
    RenderResult result;
    QElapsedTimer clock;
};

// An empty subclass, so the header can hold it in a unique_ptr through a forward declaration.
class RenderService::Reader : public RenderProtocol::ResultReader
{
};

RenderService::RenderService(const WorkerCaps& caps, QObject* parent)
    : RenderService(WorkerProgram::Render, caps, parent)
{
}

RenderService::RenderService(WorkerProgram program, const WorkerCaps& caps, QObject* parent)
    : QObject(parent), m_program(program), m_caps(caps), m_timer(new QTimer(this)),
      m_reader(std::make_unique<Reader>())
{
    // Restarted for each job in startNext() and stopped in complete(), so it measures one job's
    // wall time.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &RenderService::onTimeout);
}

RenderService::~RenderService()
{
    if (m_process) {
        // Closing its input ends the worker's loop; a worker busy with a job is ended.
        m_process->disconnect(this);
        m_process->closeWriteChannel();
        // Gives the worker 200 ms to leave its loop after its input closes, then kills it and
        // waits up to a second.
        if (!m_process->waitForFinished(200)) {
            m_process->kill();
            m_process->waitForFinished(1000);
        }
    }
}

RenderService& RenderService::shared()
{
    // A QPointer, so a service deleted with the application object is made again on the next call;
    // with no application object its parent is null.
    static QPointer<RenderService> service;
    if (!service) {
        QCoreApplication* app = QCoreApplication::instance();
        Q_ASSERT(!app || QThread::currentThread() == app->thread());
        service = new RenderService(WorkerCaps(), app);
    }
    return *service;
}

void RenderService::setWorkerProgram(const QString& path, WorkerProgram program)
{
    QMutexLocker lock(&g_programMutex);
    g_programs[int(program)] = path;
}

// Lookup order: a path set through setWorkerProgram(), then the environment variable, then the
// installed location; the build-tree path is tried only when the installed one is not executable.
QString RenderService::workerProgram(WorkerProgram program)
{
    {
        QMutexLocker lock(&g_programMutex);
        if (!g_programs[int(program)].isEmpty())
            return g_programs[int(program)];
    }
    QString fromEnvironment = qEnvironmentVariable(
        program == WorkerProgram::Render ? "BRISOLT_RENDER_WORKER" : "BRISOLT_CHECK_WORKER");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    QString installed = workerProgramFor(QCoreApplication::applicationDirPath(), program);
#if defined(BRISOLT_BUILD_TREE_WORKER) && defined(BRISOLT_BUILD_TREE_CHECK_WORKER)
    // Programs and tests run from the build tree live in several folders; they find the worker
    // where the build put it.
    if (!QFileInfo(installed).isExecutable()) {
        QString built =
            QString::fromUtf8(program == WorkerProgram::Render ? BRISOLT_BUILD_TREE_WORKER
                                                               : BRISOLT_BUILD_TREE_CHECK_WORKER);
        if (QFileInfo(built).isExecutable())
            return built;
    }
#endif
    return installed;
}

QString RenderService::workerProgramFor(const QString& programFolder, WorkerProgram program)
{
    QString name = program == WorkerProgram::Render ? QStringLiteral("brisolt-render-worker")
                                                    : QStringLiteral("brisolt-check-worker");
#ifdef Q_OS_WIN
    name += QStringLiteral(".exe");
#endif
    // Beside the program (a portable copy, Windows), else in the program's private folder of an
    // installation (/usr/bin/brisolt uses /usr/lib/brisolt/).
    const QDir folder(programFolder);
    const QString beside = QDir::cleanPath(folder.filePath(name));
    const QString privateFolder =
        QDir::cleanPath(folder.filePath(QStringLiteral("../lib/brisolt/") + name));
    // With programFolder "/usr/bin", cleanPath turns the second candidate into
    // "/usr/lib/brisolt/brisolt-render-worker". When neither candidate exists the path beside the
    // program is returned, so a start failure names that path.
    for (const QString& candidate : {beside, privateFolder}) {
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return beside;
}

int RenderService::wallSeconds() const
{
    // With the default 60 CPU seconds and no wall limit set, this gives 130 seconds.
    return m_caps.wallSeconds > 0 ? m_caps.wallSeconds : 2 * m_caps.cpuSeconds + 10;
}

qint64 RenderService::workerProcessId() const
{
    return m_process && m_process->state() == QProcess::Running ? m_process->processId() : 0;
}

void RenderService::warmUp()
{
    ensureWorker();
}

// Reuses a worker that is starting or running. A dead one is dropped, and the reader and end
// reason are reset so that bytes or a reason from the old worker do not reach the new one.
bool RenderService::ensureWorker()
{
    if (m_process && m_process->state() != QProcess::NotRunning)
        return true;
    if (m_process) {
        m_process->disconnect(this);
        m_process->deleteLater();
        m_process = nullptr;
    }
    m_reader->clear();
    m_endReason.clear();

    auto* process = new QProcess(this);
    process->setProgram(workerProgram(m_program));
    process->setArguments(workerArguments(m_caps.addressSpaceBytes, m_caps.xmlMemoryBytes));
    // The worker's standard error carries only what the libraries print outside a render;
    // it goes where this program's goes.
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(process, &QProcess::readyReadStandardOutput, this, &RenderService::onReadyRead);
    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus s) {
        // Ignores a finished signal from a process that has already been replaced.
        if (process == m_process)
            onFinished(code, int(s));
    });
    m_process = process;
    process->start(QIODevice::ReadWrite);
    // Starting a process takes milliseconds; waiting here keeps the failure in one place.
    if (!process->waitForStarted(10000)) {
        const QString reason = QStringLiteral("%1 işlemi başlatılamadı: %2 (%3)")
                                   .arg(currentTask(), QDir::toNativeSeparators(process->program()),
                                        process->errorString());
        process->disconnect(this);
        process->kill();
        process->deleteLater();
        m_process = nullptr;
        m_endReason = reason;
        emit workerEnded(reason);
        return false;
    }
    emit workerStarted(process->processId());
    return true;
}

void RenderService::enqueue(std::shared_ptr<Pending> pending)
{
    // Ids count up from 1; onReadyRead() matches them against m_current, so a result for any other
    // id is dropped.
    pending->id = m_nextId++;
    m_queue.push_back(std::move(pending));
    // While a job runs, complete() calls startNext() when it ends.
    if (!m_current)
        startNext();
}

void RenderService::startNext()
{
    // A worker that died while idle (killed from outside, say) is noticed here, before a job is
    // handed to it, so that job goes to a fresh worker instead of failing.
    if (!m_current && !m_queue.empty() && m_process && m_process->state() == QProcess::Running)
        m_process->waitForFinished(0);
    // Ends once a job has been written, since m_current then stays set. A failed job leads to the
    // next one.
    while (!m_current && !m_queue.empty()) {
        m_current = m_queue.front();
        m_queue.pop_front();
        if (!ensureWorker()) {
            // failCurrent() reaches complete(), whose own startNext() may already have started the
            // next job; the loop condition then stops here.
            failCurrent(m_endReason);
            continue;
        }
        RenderProtocol::JobMessage message;
        message.id = m_current->id;
        message.job = m_current->job;
        message.cpuSeconds = m_caps.cpuSeconds;
        const QByteArray frame = RenderProtocol::encodeJob(message);
        // The +4 is the length prefix; the cap applies to the payload. With the 256 MiB cap the
        // message names 256.
        if (quint64(frame.size()) > RenderProtocol::kMaxJobFrame + 4) {
            const qint64 limit = mib(qint64(RenderProtocol::kMaxJobFrame));
            failCurrent(message.job.kind == RenderJob::Kind::Validate
                            ? QStringLiteral("Doğrulanacak belge %1 MiB'tan büyük; "
                                             "doğrulanmadı.")
                                  .arg(limit)
                            : QStringLiteral("Dönüştürülecek belge ve stil dosyası birlikte %1 "
                                             "MiB'tan büyük; dönüştürülmedi.")
                                  .arg(limit));
            continue;
        }
        m_current->clock.start();
        m_process->write(frame);
        m_timer->start(wallSeconds() * 1000);
    }
}

void RenderService::onReadyRead()
{
    if (!m_process)
        return;
    // Takes all the output and loops, so several results in one read are each handled; an
    // incomplete result waits in the reader.
    m_reader->append(m_process->readAllStandardOutput());
    while (true) {
        quint64 id = 0;
        bool broken = false;
        std::optional<RenderResult> result = m_reader->next(&id, &broken);
        if (broken) {
            m_endReason = currentTask() + QStringLiteral(" işleminden anlaşılmayan bir yanıt "
                                                         "geldi; işlem durduruldu.");
            // The reason is set before the kill, so onFinished() reports it instead of describing
            // the exit code.
            abandonWorker();
            return;
        }
        if (!result)
            return;
        if (m_current && m_current->id == id)
            complete(std::move(*result));
    }
}

// m_current is cleared before the callback is queued and before startNext(), so the next job can
// start. Blocking jobs get no callback; render() sees `finished`.
void RenderService::complete(RenderResult result)
{
    m_timer->stop();
    std::shared_ptr<Pending> pending = std::move(m_current);
    m_current.reset();
    pending->result = std::move(result);
    pending->finished = true;
    if (!pending->blocking && pending->done) {
        // Called from the event loop, never from inside another caller's blocking render.
        if (pending->hasContext && !pending->context)
            return startNext();
        QObject* target = pending->hasContext ? pending->context.data() : this;
        // Queued on the context so the callback runs from the context's event loop. The lambda
        // checks the context again, since it may be destroyed before the call runs.
        QMetaObject::invokeMethod(
            target,
            [pending] {
                if (!pending->hasContext || pending->context)
                    pending->done(pending->result);
            },
            Qt::QueuedConnection);
    }
    startNext();
}

void RenderService::failCurrent(const QString& reason)
{
    if (!m_current)
        return;
    RenderResult result = errorPageResult(reason);
    // Marks the failure as the worker's, as opposed to a failure the worker itself reports.
    result.failure = RenderFailure::Worker;
    complete(std::move(result));
}

QString RenderService::describeEnd(int exitCode, int exitStatus) const
{
    // The caps are passed so the message can name the limit that was hit, such as 2048 MiB with
    // the default address space.
    return describeWorkerEnd(exitCode, exitStatus == int(QProcess::CrashExit), m_caps.cpuSeconds,
                             mib(m_caps.addressSpaceBytes), currentTask());
}

QString RenderService::currentTask() const
{
    return m_current ? m_current->job.taskName() : RenderJob().taskName();
}

// Prefers a reason this side set before it ended the worker. All worker state is cleared before
// the current job fails, so the startNext() inside complete() starts a fresh worker for the jobs
// still waiting.
void RenderService::onFinished(int exitCode, int exitStatus)
{
    QProcess* process = m_process;
    if (!process)
        return;
    QString reason = m_endReason;
    if (reason.isEmpty())
        reason = describeEnd(exitCode, exitStatus);
    process->disconnect(this);
    process->deleteLater();
    m_process = nullptr;
    m_reader->clear();
    emit workerEnded(reason);
    m_endReason.clear();
    // The job in progress ends with the worker; the ones waiting get a new worker.
    if (m_current)
        failCurrent(reason);
}

void RenderService::onTimeout()
{
    // A timeout that fires after the job completed, or after the worker is gone, does nothing.
    if (!m_current || !m_process)
        return;
    m_endReason = QStringLiteral("%1 %2 saniye içinde bitmediği için durduruldu.")
                      .arg(currentTask())
                      .arg(wallSeconds());
    abandonWorker();
}

// Calls onFinished() itself so the job fails now instead of when the signal is delivered.
// m_process is checked again because waitForFinished() may already have emitted finished, whose
// handler clears it.
void RenderService::abandonWorker()
{
    if (!m_process)
        return;
    m_process->kill();
    if (m_process->waitForFinished(5000) || m_process->state() == QProcess::NotRunning) {
        if (m_process)
            onFinished(m_process->exitCode(), int(m_process->exitStatus()));
    }
}

// May also run async jobs queued ahead of this one; the loop ends only when this job's own record
// is finished.
RenderResult RenderService::render(const RenderJob& job)
{
    auto pending = std::make_shared<Pending>();
    pending->job = job;
    pending->blocking = true;
    enqueue(pending);
    while (!pending->finished) {
        if (!m_process) {
            // Nothing runs that could finish the job (should not happen: a job that cannot start
            // fails at once).
            startNext();
            if (!pending->finished && !m_process)
                return errorPageResult(job.taskName() + QStringLiteral(" işlemi başlatılamadı."));
            continue;
        }
        QProcess* process = m_process;
        // The QTimer cannot fire without an event loop, so the time left is computed from the
        // job's clock, and onTimeout() is called directly once it runs out.
        qint64 left = qint64(wallSeconds()) * 1000;
        if (m_current)
            left -= m_current->clock.elapsed();
        if (left <= 0) {
            onTimeout();
            continue;
        }
        // Writes the job and reads the answer; readyRead and finished are emitted inside.
        if (!process->waitForReadyRead(int(std::min<qint64>(left, 1000))) && m_process == process &&
            process->state() == QProcess::NotRunning)
            onFinished(process->exitCode(), int(process->exitStatus()));
    }
    return pending->result;
}

void RenderService::renderAsync(const RenderJob& job, QObject* context,
                                std::function<void(const RenderResult&)> done)
{
    // Returns at once; the job runs when the jobs queued before it are done.
    auto pending = std::make_shared<Pending>();
    pending->job = job;
    pending->context = context;
    pending->hasContext = context != nullptr;
    pending->done = std::move(done);
    enqueue(pending);
}

} // namespace brisolt
