// The program's threads (base/WorkThreads.h): the jobs of a command run all at once, job 0 on the
// calling thread and each other on a thread of its own; a serial thread runs its jobs one at a
// time in order on one thread; the document pool is the program's own and runs a listing and a
// preparation side by side.
#include "base/WorkThreads.h"

#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>

using namespace brisolt;

namespace {

// How long a job waits for the others to start before it counts them as not running at once.
// Only a broken helper ever waits this long.
constexpr int kStartBoundMs = 60000;

} // namespace

class TestWorkThreads : public QObject
{
    Q_OBJECT

private slots:
    void jobsRunAllAtOnce_data();
    void jobsRunAllAtOnce();
    void commandJobs_data();
    void commandJobs();
    void serialThreadKeepsOrder_data();
    void serialThreadKeepsOrder();
    void documentPoolIsOurOwn();
};

void TestWorkThreads::jobsRunAllAtOnce_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("one") << 1;
    QTest::newRow("two") << 2;
    QTest::newRow("eight, more than the processors") << 8;
}

void TestWorkThreads::jobsRunAllAtOnce()
{
    QFETCH(int, count);
    QMutex mutex;
    QHash<int, QThread*> threadOf;
    QList<int> runs(count, 0);
    QSemaphore arrived;
    QSemaphore gate;
    bool allAtOnce = false;
    std::atomic<int> ended{0};
    QThread* const caller = QThread::currentThread();
    runJobs(count, [&](int index) {
        {
            QMutexLocker lock(&mutex);
            ++runs[index];
            threadOf.insert(index, QThread::currentThread());
        }
        // Job 0 waits until every other job has started, then lets them all end: jobs run one
        // after another would leave it waiting.
        if (index == 0) {
            allAtOnce = arrived.tryAcquire(count - 1, kStartBoundMs);
            gate.release(count - 1);
        } else {
            arrived.release();
            gate.acquire();
        }
        ++ended;
    });
    QVERIFY(allAtOnce);
    QCOMPARE(ended.load(), count); // returned after the last job
    QCOMPARE(runs, QList<int>(count, 1));
    QCOMPARE(threadOf.value(0), caller);
    QSet<QThread*> others;
    for (int index = 1; index < count; ++index) {
        QVERIFY(threadOf.value(index) != caller);
        others.insert(threadOf.value(index));
    }
    QCOMPARE(others.size(), count - 1);
}

void TestWorkThreads::commandJobs_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<qsizetype>("items");
    QTest::addColumn<int>("expected");
    const int processors = std::max(1, QThread::idealThreadCount());
    QTest::newRow("as asked") << 3 << qsizetype(10) << 3;
    QTest::newRow("more than asked for") << 64 << qsizetype(100) << 64;
    QTest::newRow("no more than documents") << 3 << qsizetype(2) << 2;
    QTest::newRow("one") << 1 << qsizetype(5) << 1;
    QTest::newRow("no documents") << 4 << qsizetype(0) << 1;
    QTest::newRow("not asked: one per processor")
        << 0 << qsizetype(1000) << std::min(processors, 1000);
    QTest::newRow("not asked, one document") << 0 << qsizetype(1) << 1;
}

void TestWorkThreads::commandJobs()
{
    QFETCH(int, requested);
    QFETCH(qsizetype, items);
    QFETCH(int, expected);
    QCOMPARE(commandJobCount(requested, items), expected);
}

void TestWorkThreads::serialThreadKeepsOrder_data()
{
    QTest::addColumn<int>("whenIdle");
    QTest::newRow("ends when idle") << int(SerialThread::WhenIdle::Ends);
    QTest::newRow("stays") << int(SerialThread::WhenIdle::Stays);
}

void TestWorkThreads::serialThreadKeepsOrder()
{
    QFETCH(int, whenIdle); // both keep one thread while jobs come
    constexpr int kJobs = 200;
    QList<int> order;
    QSet<QThread*> threads;
    std::atomic<int> running{0};
    int mostAtOnce = 0;
    QThread* const caller = QThread::currentThread();
    SerialThread serial{SerialThread::WhenIdle(whenIdle)};
    // The first job holds the thread until all are queued, so they wait in the queue together.
    QSemaphore queued;
    serial.start([&queued] { queued.acquire(); });
    for (int i = 0; i < kJobs; ++i) {
        serial.start([&, i] {
            mostAtOnce = std::max(mostAtOnce, ++running);
            order.append(i); // unguarded: only one job at a time may touch it
            threads.insert(QThread::currentThread());
            --running;
        });
    }
    QSemaphore lastDone;
    serial.start([&lastDone] { lastDone.release(); });
    queued.release();
    lastDone.acquire();
    QCOMPARE(mostAtOnce, 1);
    QCOMPARE(order.size(), kJobs);
    for (int i = 0; i < kJobs; ++i)
        QCOMPARE(order.at(i), i);
    QCOMPARE(threads.size(), 1);
    QVERIFY(!threads.contains(caller));

    // After the queue ran dry, the next job finds the same thread (waitForDone() would end it).
    QThread* later = nullptr;
    QSemaphore laterDone;
    serial.start([&later, &laterDone] {
        later = QThread::currentThread();
        laterDone.release();
    });
    laterDone.acquire();
    QVERIFY(later == *threads.cbegin());

    // waitForDone() returns once every job queued has run.
    std::atomic<int> ran{0};
    serial.start([&queued] { queued.acquire(); });
    for (int i = 0; i < 10; ++i)
        serial.start([&ran] { ++ran; });
    queued.release();
    serial.waitForDone();
    QCOMPARE(ran.load(), 10);
}

void TestWorkThreads::documentPoolIsOurOwn()
{
    QThreadPool& pool = documentPool();
    QVERIFY(&pool != QThreadPool::globalInstance());
    QCOMPARE(&documentPool(), &pool);
    QCOMPARE(pool.maxThreadCount(), documentThreadCount());
    QVERIFY(documentThreadCount() >= 2);
    QVERIFY(documentThreadCount() <= kMaxDocumentThreads);
    QVERIFY(documentThreadCount() <= std::max(2, QThread::idealThreadCount()));

    // A listing and the document to show run side by side: the first job waits for the second
    // to start.
    QSemaphore secondStarted;
    QSemaphore firstDone;
    bool sideBySide = false;
    pool.start([&] {
        sideBySide = secondStarted.tryAcquire(1, kStartBoundMs);
        firstDone.release();
    });
    pool.start([&secondStarted] { secondStarted.release(); });
    firstDone.acquire();
    QVERIFY(sideBySide);
    pool.waitForDone();
}

QTEST_GUILESS_MAIN(TestWorkThreads)
#include "TestWorkThreads.moc"
