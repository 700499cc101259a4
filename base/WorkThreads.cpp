/*
 * Runs work on threads: a shared document pool sized once, a job count for a command, a runner
 * that spreads indexed jobs over new threads and the caller's own, and a one-thread pool whose
 * jobs run in the order given.
 */
#include "base/WorkThreads.h"

#include <QThread>

#include <algorithm>
#include <memory>
#include <vector>

namespace brisolt {

int documentThreadCount()
{
    return std::clamp(QThread::idealThreadCount(), 2, kMaxDocumentThreads);
}

QThreadPool& documentPool()
{
    static QThreadPool pool;
    // The size is set on the first call only; a local static's initializer runs once even when
    // callers race.
    static const bool sized = [] {
        pool.setMaxThreadCount(documentThreadCount());
        return true;
    }();
    (void)sized;
    return pool;
}

int commandJobCount(int requested, qsizetype items)
{
    const int wanted = requested > 0 ? requested : QThread::idealThreadCount();
    // Example: requested 0, ideal 8, items 3 gives 3; zero items still gives 1.
    return int(std::max<qsizetype>(1, std::min<qsizetype>(wanted, items)));
}

void runJobs(int count, const std::function<void(int index)>& job)
{
    std::vector<std::unique_ptr<QThread>> threads;
    for (int index = 1; index < count; ++index) {
        threads.emplace_back(QThread::create([&job, index] { job(index); }));
        threads.back()->start();
    }
    // Job 0 runs on the caller's thread, so a count of 1 starts no thread; the waits must follow,
    // since each thread holds `job` by reference.
    if (count > 0)
        job(0);
    for (const std::unique_ptr<QThread>& thread : threads)
        thread->wait();
}

SerialThread::SerialThread(WhenIdle whenIdle)
{
    m_pool.setMaxThreadCount(1);
    // An expiry timeout of -1 keeps the idle thread instead of ending it.
    if (whenIdle == WhenIdle::Stays)
        m_pool.setExpiryTimeout(-1);
}

SerialThread::~SerialThread()
{
    m_pool.waitForDone();
}

void SerialThread::start(std::function<void()> job)
{
    m_pool.start(std::move(job));
}

void SerialThread::waitForDone()
{
    m_pool.waitForDone();
}

} // namespace brisolt
