#pragma once

#include <QThreadPool>
#include <QtGlobal>

#include <functional>

namespace brisolt {

// Every thread the program makes is made here, by one policy:
//
// - The window's background work on received documents (listing files, folders and archives,
//   reading and summarising them, preparing the document to show) runs in one shared pool,
//   documentPool(). Never in Qt's global pool: Qt's painting splits its work over that one, and a
//   window whose painting waits behind a long listing is held as surely as one that reads on its
//   own thread.
// - Work that must run one job at a time, in order, gets a SerialThread of its own: the viewer's
//   checks, whose jobs share a RenderService (its QProcess and pipes belong to the thread that
//   made them, so the thread must stay the same for the service's life), and the viewer's state
//   file, where the last write must win.
// - A command that checks many documents at once (`brisolt-cli validate --jobs N`) runs its jobs
//   with runJobs(): each job has a thread of its own from its start to its end, because it owns
//   a RenderService for that time, and N means N at once, not bounded by the document pool.
//
// The render and check workers are processes, not threads: RenderService starts them.

// Threads of documentPool(): one for a listing and one for the document to show, more where there
// are processors, at most kMaxDocumentThreads. Each thread may hold a whole document and its
// parsed tree (a document may be 64 MiB), so more threads would cost memory faster than they
// save time: the window reads one listing at a time and shows one document.
inline constexpr int kMaxDocumentThreads = 4;
int documentThreadCount();
QThreadPool& documentPool();

// Jobs of a command run with --jobs `requested` over `items` documents: as many as asked, or one
// per processor when not asked (`requested` <= 0), never more than there are documents, at least
// one.
int commandJobCount(int requested, qsizetype items);

// Runs `job(0)` .. `job(count - 1)` at once and returns when all have ended. Job 0 runs on the
// calling thread (it may use what that thread made); each of the others on a QThread of its own,
// which Qt starts, so a job may make and use a RenderService there.
void runJobs(int count, const std::function<void(int index)>& job);

// A thread that runs the jobs given to it one at a time, in the order given. waitForDone() and
// destroying it wait for the jobs queued; the thread ends with the wait (the next job starts a new
// one), so a job that leaves an object in the thread cleans it up in a last job before the wait.
class SerialThread
{
public:
    enum class WhenIdle {
        Ends,  // the thread ends after a while without jobs; the next job starts another
        Stays, // the same thread runs every job for the object's life (jobs that share an
               // object living in that thread, such as a RenderService)
    };

    explicit SerialThread(WhenIdle whenIdle = WhenIdle::Ends);
    ~SerialThread();
    SerialThread(const SerialThread&) = delete;
    SerialThread& operator=(const SerialThread&) = delete;

    void start(std::function<void()> job);
    void waitForDone();

private:
    QThreadPool m_pool;
};

} // namespace brisolt
