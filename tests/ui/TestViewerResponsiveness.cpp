// The "Belge Görüntüle" page keeps the window answering: a folder of 2,000 documents fills the
// list while it is read, with a count and a "Durdur" button, and the longest pause of the event
// loop while a folder of 500 documents is listed and a 3,000-line invoice is rendered stays under
// 100 ms. The bound is measured on purpose: a 1 ms timer records the gaps between its ticks.
#include "tests/common/FakeInteraction.h"
#include "tests/common/ReceivedFixtures.h"
#include "tests/common/TestFiles.h"
#include "ui/DocumentViewer.h"
#include "ui/TfrmBrisolt.h"
#include "viewer/DocumentListModel.h"
#include "web/PreviewWebView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace brisolt;
using namespace brisolt::test;

namespace {

constexpr int kTimeout = 120000;
constexpr double kLongestStallMs = 100;

// The time the calling thread has spent runnable but waiting for a processor, in milliseconds
// (Linux: /proc/thread-self/schedstat); -1 where the system does not tell.
double waitedForProcessorMs()
{
    QFile file(QStringLiteral("/proc/thread-self/schedstat"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = file.readAll().simplified().split(' ');
    bool ok = false;
    const double nanoseconds = fields.value(1).toDouble(&ok);
    return ok ? nanoseconds / 1e6 : -1;
}

// Records the gaps between the ticks of a 1 ms timer: how long the event loop was held. On a
// machine busier than it has processors a gap also holds time the thread was ready to run but
// had no processor; that time is not the program's doing, and stall() leaves it out (it keeps
// waiting on a pipe, a lock or a process, which is what holding the loop means).
class StallMeter : public QObject
{
public:
    StallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        connect(&m_timer, &QTimer::timeout, this, [this] { tick(); });
    }
    void start()
    {
        m_longestGap = 0;
        m_longestStall = 0;
        m_waited = waitedForProcessorMs();
        m_clock.start();
        m_timer.start();
    }
    void stop()
    {
        tick();
        m_timer.stop();
    }
    // The longest gap as the wall clock saw it.
    double longestGap() const { return m_longestGap; }
    // The longest gap less the time the thread waited for a processor in it.
    double longestStall() const { return m_longestStall; }

private:
    void tick()
    {
        const double gap = double(m_clock.nsecsElapsed()) / 1e6;
        m_clock.restart();
        const double waited = waitedForProcessorMs();
        const double queued = (waited >= 0 && m_waited >= 0) ? waited - m_waited : 0;
        m_waited = waited;
        m_longestGap = std::max(m_longestGap, gap);
        m_longestStall = std::max(m_longestStall, gap - queued);
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_waited = 0;
    double m_longestGap = 0;
    double m_longestStall = 0;
};

void writeInvoices(const QString& folder, int count)
{
    QDir().mkpath(folder);
    for (int i = 0; i < count; ++i)
        writeBytesOrFail(
            QStringLiteral("%1/f%2.xml").arg(folder).arg(i, 5, 10, QLatin1Char('0')),
            smallInvoice(QStringLiteral("F%1").arg(i, 5, 10, QLatin1Char('0')),
                         QStringLiteral("2024-03-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                         QStringLiteral("Gönderen %1").arg(i % 17),
                         QStringLiteral("%1").arg(1000000000 + i),
                         QStringLiteral("%1.50").arg(i * 7))
                .toUtf8());
}

} // namespace

class TestViewerResponsiveness : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void twoThousandFillTheListWhileTheyAreRead();
    void eventLoopNeverHeldLong();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingMessageBoxes> m_messages;
    std::unique_ptr<ScriptedFileDialogs> m_dialogs;
    std::unique_ptr<TfrmBrisolt> m_window;
    DocumentViewer* m_viewer = nullptr;
};

void TestViewerResponsiveness::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_messages = std::make_unique<RecordingMessageBoxes>();
    m_dialogs = std::make_unique<ScriptedFileDialogs>();
    m_window = std::make_unique<TfrmBrisolt>(m_dir->filePath(QStringLiteral("program")),
                                             m_dir->filePath(QStringLiteral("backup")),
                                             m_messages.get(), m_dialogs.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_viewer = m_window->documentViewer();
    m_window->findChild<QTabWidget*>(QStringLiteral("cxPageControl2"))->setCurrentWidget(m_viewer);
}

void TestViewerResponsiveness::cleanup()
{
    m_window.reset();
    m_dialogs.reset();
    m_messages.reset();
    m_dir.reset();
}

void TestViewerResponsiveness::twoThousandFillTheListWhileTheyAreRead()
{
    const QString folder = m_dir->filePath(QStringLiteral("gelen"));
    writeInvoices(folder, 2000);
    auto* count = m_window->findChild<QLabel*>(QStringLiteral("lblBelgeSayisi"));
    auto* stop = m_window->findChild<QPushButton*>(QStringLiteral("btnListeDurdur"));
    QVERIFY(count && stop);

    // To the end: the list fills in steps, the count follows, "Durdur" is offered meanwhile.
    QSignalSpy finished(m_viewer, &DocumentViewer::listingFinished);
    QList<int> seen;
    // The count as it reads when each batch arrives: the list is still being read then, however
    // quickly the reading thread got to the end.
    QStringList counts;
    connect(m_viewer->listModel(), &QAbstractItemModel::rowsInserted, this, [&] {
        seen.append(m_viewer->listModel()->rowCount());
        counts.append(count->text());
    });
    m_viewer->openPaths({folder});
    QVERIFY(m_viewer->isListing());
    QVERIFY(stop->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty(), kTimeout);
    for (const QString& text : std::as_const(counts))
        QVERIFY2(text.startsWith(QStringLiteral("Belgeler okunuyor: ")), qPrintable(text));
    // The end may have come already while the first rows were awaited.
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), kTimeout);
    QCOMPARE(finished.first().first().toBool(), false);
    QCOMPARE(m_viewer->listModel()->rowCount(), 2000);
    QVERIFY2(seen.size() > 2, qPrintable(QString::number(seen.size())));
    QVERIFY(seen.first() < 2000);
    QCOMPARE(count->text(), QStringLiteral("2000 belge"));
    QVERIFY(!stop->isVisible());

    // Stopped after the first rows: what was listed stays, the rest is not read.
    finished.clear();
    seen.clear();
    m_viewer->openPaths({folder});
    QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty(), kTimeout);
    QTest::mouseClick(stop, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), kTimeout);
    QCOMPARE(finished.first().first().toBool(), true);
    const int listed = m_viewer->listModel()->rowCount();
    QVERIFY2(listed > 0 && listed < 2000, qPrintable(QString::number(listed)));
    QCOMPARE(count->text(), QStringLiteral("%1 belge").arg(listed));
}

void TestViewerResponsiveness::eventLoopNeverHeldLong()
{
    // The web engine and the render worker start once per program; that is not what is measured.
    const QString warm = m_dir->filePath(QStringLiteral("ilk"));
    writeInvoices(warm, 1);
    QSignalSpy shown(m_viewer, &DocumentViewer::documentShown);
    m_viewer->openPaths({warm});
    QVERIFY(shown.wait(kTimeout));

    // 500 documents, the first of them an invoice of 3,000 lines: it is rendered while the
    // others are read.
    const QString folder = m_dir->filePath(QStringLiteral("gelen"));
    writeInvoices(folder, 500);
    writeBytesOrFail(folder + QStringLiteral("/a-uzun.xml"),
                     invoiceWithLines(QStringLiteral("UZN2024000003000"), 3000).toUtf8());
    QSignalSpy finished(m_viewer, &DocumentViewer::listingFinished);
    shown.clear();
    StallMeter meter;
    meter.start();
    m_viewer->openPaths({folder});
    QVERIFY(finished.wait(kTimeout));
    QVERIFY(!shown.isEmpty() || shown.wait(kTimeout));
    meter.stop();
    QCOMPARE(m_viewer->listModel()->rowCount(), 501);
    QCOMPARE(shown.first().first().toBool(), true);
    QCOMPARE(m_viewer->browser()->renderedDocumentNumber(), QStringLiteral("UZN2024000003000"));
    QVERIFY(m_viewer->browser()->lastRender().html.size() > 1000000);
    qInfo("longest stall of the event loop: %.1f ms (longest gap %.1f ms, with the time spent "
          "waiting for a processor)",
          meter.longestStall(), meter.longestGap());
    QVERIFY2(meter.longestStall() < kLongestStallMs,
             qPrintable(QString::number(meter.longestStall())));
}

int main(int argc, char* argv[])
{
    PreviewWebView::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestViewerResponsiveness test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestViewerResponsiveness.moc"
