#pragma once

#include "render/Renderer.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

class QProcess;
class QTimer;

namespace brisolt {

// One job for the render worker: a transformation, the same three ways in as the in-process
// renderer (Renderer.h), which the worker calls; or the checks of a received document
// (validation/ValidationInWorker.h), which the worker runs under the same caps.
struct RenderJob {
    enum class Kind {
        DocumentFile,   // renderDocumentFile(xmlPath): the document's own xml-stylesheet
        WithStylesheet, // renderWithStylesheet(xmlPath, stylesheetPath)
        Bytes,          // transformBytes(xml, stylesheet, stylesheetPath, limits)
        Validate,       // the checks of the document `xml`, named `xmlPath`, with `options`
    };
    Kind kind = Kind::DocumentFile;
    QString xmlPath;
    QString stylesheetPath;
    QByteArray xml;
    QByteArray stylesheet;
    RenderLimits limits; // Bytes only; the file kinds use the defaults
    // Bytes only: the page is made for printing, its QR code drawn as a picture (transformBytes()).
    QrPictureRequest qrPicture;
    // Validate only: the checks' options, encoded and read by the validation side (the worker
    // hands them on as they are).
    QByteArray options;

    // What the job does, as the subject of a Turkish sentence: "Dönüştürme" or "Doğrulama".
    QString taskName() const;

    static RenderJob documentFile(const QString& xmlPath);
    static RenderJob withStylesheet(const QString& xmlPath, const QString& stylesheetPath);
    static RenderJob bytes(const QByteArray& xml, const QByteArray& stylesheet,
                           const QString& stylesheetPath = QString(),
                           const RenderLimits& limits = RenderLimits());
    static RenderJob validate(const QByteArray& xml, const QString& inputName,
                              const QByteArray& options);
};

// The caps the worker process runs under. The operating system enforces the first two on the
// worker (ProcessCaps); the memory budget of the XML libraries ends a transformation earlier,
// with a message that says why.
struct WorkerCaps {
    qint64 addressSpaceBytes = 2048ll * 1024 * 1024; // RLIMIT_AS / job memory limit
    int cpuSeconds = 60;                             // CPU time per job (RLIMIT_CPU / job time)
    qint64 xmlMemoryBytes = 1024ll * 1024 * 1024;    // what libxml2/libxslt may hold at once
    // Wall-clock time per job before the worker is ended (a worker that waits instead of
    // computing uses no CPU time); 0 means twice the CPU time plus ten seconds.
    int wallSeconds = 0;
};

// Which worker program a service starts. The render worker transforms documents and links no
// crypto library; the check worker (built with the checks, validation/) also answers the checks of
// received documents, signature included.
enum class WorkerProgram { Render, Check };

// Renders documents in a separate worker process ("brisolt-render-worker", started from the same
// folder as the program), so that a hostile or broken document can neither take the program's
// memory nor crash or hang it: the worker runs under WorkerCaps, a worker that dies or overruns
// is ended, the job gets an error page (its reason in Turkish) and the next job starts a fresh
// worker. Between jobs the worker stays running, so a render costs no process start.
//
// Every call returns a RenderResult as the in-process renderer does; a failure of the worker is
// a result with ok == false, kind Error and a readable page, never an exception or a hang.
//
// Use:
//     RenderResult page = RenderService::shared().render(RenderJob::documentFile(path));
//
// A RenderService belongs to the thread that created it (its worker is a QProcess). render()
// blocks that thread (no event loop needed); renderAsync() returns at once and calls back from
// the event loop. Jobs run one after another in the order given.
class RenderService : public QObject
{
    Q_OBJECT

public:
    explicit RenderService(const WorkerCaps& caps = WorkerCaps(), QObject* parent = nullptr);
    explicit RenderService(WorkerProgram program, const WorkerCaps& caps = WorkerCaps(),
                           QObject* parent = nullptr);
    ~RenderService() override;

    // The service of the application's main thread, made on first use and ended with the
    // application object. Call from the main thread only.
    static RenderService& shared();

    // Renders `job` in the worker and returns its result; blocks the calling thread.
    RenderResult render(const RenderJob& job);

    // Renders `job` in the worker; `done` is called with the result from the event loop, unless
    // `context` was destroyed before.
    void renderAsync(const RenderJob& job, QObject* context,
                     std::function<void(const RenderResult&)> done);

    // Starts the worker now, so that the first render does not wait for it.
    void warmUp();
    // The process id of the running worker, 0 when none runs.
    qint64 workerProcessId() const;

    const WorkerCaps& caps() const { return m_caps; }
    WorkerProgram program() const { return m_program; }

    // The worker executable. The default is workerProgramFor() the folder of the running
    // program; BRISOLT_RENDER_WORKER (BRISOLT_CHECK_WORKER) in the environment, or this call,
    // names another.
    static void setWorkerProgram(const QString& path,
                                 WorkerProgram program = WorkerProgram::Render);
    static QString workerProgram(WorkerProgram program = WorkerProgram::Render);
    // Where a program in `programFolder` finds its worker: "brisolt-render-worker" (or
    // "brisolt-check-worker") beside it when it is there (a portable copy), else in
    // "../lib/brisolt/" (the package's /usr/lib/brisolt/ for /usr/bin); the path beside it when
    // neither exists.
    static QString workerProgramFor(const QString& programFolder,
                                    WorkerProgram program = WorkerProgram::Render);

signals:
    // A worker process started (pid) or ended (how it ended, in words).
    void workerStarted(qint64 pid);
    void workerEnded(const QString& reason);

private:
    struct Pending;
    void enqueue(std::shared_ptr<Pending> pending);
    void startNext();
    bool ensureWorker();
    void onReadyRead();
    void onFinished(int exitCode, int exitStatus);
    void onTimeout();
    void complete(RenderResult result);
    void failCurrent(const QString& reason);
    void abandonWorker();
    int wallSeconds() const;
    QString describeEnd(int exitCode, int exitStatus) const;
    QString currentTask() const; // the job in progress's RenderJob::taskName()

    WorkerProgram m_program = WorkerProgram::Render;
    WorkerCaps m_caps;
    QProcess* m_process = nullptr;
    QTimer* m_timer = nullptr;
    std::deque<std::shared_ptr<Pending>> m_queue;
    std::shared_ptr<Pending> m_current;
    quint64 m_nextId = 1;
    QString m_endReason; // set when this side ends the worker on purpose
    class Reader;
    std::unique_ptr<Reader> m_reader;
};

} // namespace brisolt
