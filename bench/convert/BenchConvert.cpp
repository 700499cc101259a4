// Throughput of many invoices to PDF, three ways, on the same sample invoices:
// 1. `brisolt-cli convert` in one run (one web engine for all; process start included);
// 2. the batch export in this process, step by step: first one page at a time, to show what each
//    step costs a document, then with a page per processor core, as convert runs. Each twice: the
//    designed stylesheet given as a file, so the page's script draws the QR code as the host
//    application's pages do, and the built-in stylesheet, whose QR code is drawn as a picture at
//    transform time for a page that is only printed;
// 3. the window's "Tümünü PDF olarak kaydet" (the document viewer, its progress dialog included)
//    on the same invoices, in a fresh web engine (right after 1) and after the batches of 2.
// With --singles it also converts the invoices in one run each, as before the batch existed.
// Run: build/bench/convert/bench_convert [count] [--singles]
#include "documents/DefaultDesign.h"
#include "tests/common/FakeInteraction.h"
#include "tests/common/ReceivedFixtures.h"
#include "tests/common/TestFiles.h"
#include "ui/DocumentCheckPanel.h"
#include "ui/DocumentViewer.h"
#include "viewer/DocumentChecking.h"
#include "web/BatchExport.h"
#include "web/WebEngineStartup.h"
#include "widgets/WindowFonts.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstring>

using namespace brisolt;
using namespace brisolt::test;

namespace {

bool convert(const QStringList& inputs, const QString& outDir)
{
    QProcess process;
    process.start(QStringLiteral(BRISOLT_CLI_PATH),
                  QStringList{QStringLiteral("convert")} + inputs +
                      QStringList{QStringLiteral("--out-dir"), outDir});
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 2);
}

double perDocument(qint64 ms, int count)
{
    return count > 0 ? double(ms) / count : 0.0;
}

// One batch export of the folder's documents into `out`, `browsers` pages at a time.
bool runBatch(const QString& folder, const StylesheetRequest& request, int browsers,
              const QString& out, BatchSummary* summary)
{
    BatchExport batch;
    batch.setOutputFolder(out);
    batch.setFormats({.pdf = true});
    batch.setBrowsers(browsers);
    batch.setInputs(collectInputs({folder}), request);
    QEventLoop loop;
    QObject::connect(&batch, &BatchExport::finished, &loop, &QEventLoop::quit);
    if (!batch.start())
        return false;
    loop.exec();
    *summary = batch.summary();
    return summary->failed.isEmpty() && summary->written == summary->total;
}

void printSteps(const char* what, const BatchSummary& s)
{
    const BatchTimes& t = s.times;
    const int n = std::max(1, t.exported);
    std::printf("  %s: %.1f s, %.1f invoices/s; per invoice: transform %.0f ms, load %.0f ms, "
                "QR wait %.0f ms, print rules and QR redraw %.0f ms, print %.0f ms, "
                "write %.1f ms\n",
                what, s.elapsedMs / 1000.0, s.written * 1000.0 / std::max<qint64>(1, s.elapsedMs),
                perDocument(t.prepare, n), perDocument(t.load, n), perDocument(t.qrWait, n),
                perDocument(t.printPrepare, n), perDocument(t.print, n), perDocument(t.write, n));
}

// The window's save-all on the folder's documents; the seconds it took, or a negative number.
double saveAllInWindow(const QString& folder, const QString& out, int count)
{
    ScriptedFileDialogs fileDialogs;
    RecordingMessageBoxes messages;
    DocumentViewer viewer(fileDialogs, nullptr, messages, [](DocumentKind) { return QString(); });
    viewer.resize(1366, 768);
    viewer.show();
    QEventLoop listed;
    QObject::connect(&viewer, &DocumentViewer::listingFinished, &listed, &QEventLoop::quit);
    viewer.openPaths({folder});
    listed.exec();
    // The list's checks run once it is read; the user saves once the window is at rest.
    DocumentChecking* checking = viewer.checkPanel()->checking();
    if (checking->isRunning()) {
        QEventLoop checked;
        QObject::connect(checking, &DocumentChecking::finished, &checked, &QEventLoop::quit);
        checked.exec();
    }
    int written = 0;
    QEventLoop saved;
    QObject::connect(&viewer, &DocumentViewer::allPdfSaved, &saved, [&](int w) {
        written = w;
        saved.quit();
    });
    QElapsedTimer clock;
    clock.start();
    viewer.saveAllPdfTo(out);
    saved.exec();
    const double seconds = clock.elapsed() / 1000.0;
    return written == count ? seconds : -1.0;
}

} // namespace

int main(int argc, char* argv[])
{
    int count = 40;
    bool singles = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--singles") == 0)
            singles = true;
        else
            count = std::max(1, atoi(argv[i]));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    prepareWebEngineStartup();
    QApplication app(argc, argv);
    addTahomaToFontconfig();
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in"));
    QDir().mkpath(in);
    QStringList inputs;
    for (int i = 1; i <= count; ++i) {
        const QString path = QDir(in).filePath(QStringLiteral("%1.xml").arg(i));
        writeBytes(path, utf8Bytes(invoiceDocument(
                                       QStringLiteral("BNC2024%1").arg(i, 9, 10, QLatin1Char('0'))),
                                   false));
        inputs << path;
    }
    std::printf("load average at the start: %s\n", qPrintable(loadAverage()));

    QElapsedTimer clock;
    clock.start();
    if (!convert({in}, dir.filePath(QStringLiteral("cli")))) {
        std::fprintf(stderr, "the batch run failed\n");
        return 1;
    }
    const double batch = clock.elapsed() / 1000.0;
    std::printf("brisolt-cli convert, %d invoices to PDF: %.1f s, %.1f invoices/s\n", count, batch,
                count / batch);

    // The window's save-all first in a fresh web engine, and again at the end, after the
    // engine has printed the batches below.
    const double freshWindow =
        saveAllInWindow(in, dir.filePath(QStringLiteral("window-fresh")), count);
    if (freshWindow < 0) {
        std::fprintf(stderr, "the window's save-all did not write every invoice\n");
        return 1;
    }
    std::printf("the window's save-all in a fresh engine, %d invoices: %.1f s, %.1f invoices/s "
                "(%.0f %% of brisolt-cli convert)\n",
                count, freshWindow, count / freshWindow, 100.0 * batch / freshWindow);

    // The designed stylesheet as a file: the same page, its QR code drawn by its script.
    const Result<QByteArray> designed = defaultDesignedStylesheet(DocumentKind::Invoice);
    const QString sheet = dir.filePath(QStringLiteral("efatura.xslt"));
    if (!designed || !writeBytes(sheet, designed.value())) {
        std::fprintf(stderr, "the designed stylesheet could not be written\n");
        return 1;
    }
    const StylesheetRequest scripted{StylesheetMode::File, sheet, QString()};
    const StylesheetRequest builtin{StylesheetMode::Builtin, QString(), QString()};
    const int cores = std::max(1, QThread::idealThreadCount());
    struct Case {
        const char* what;
        StylesheetRequest request;
        int browsers;
    } cases[] = {
        {"one page at a time, QR drawn by the page's script", scripted, 1},
        {"one page at a time, QR drawn at transform time", builtin, 1},
        {"a page per core, QR drawn by the page's script", scripted, cores},
        {"a page per core, QR drawn at transform time", builtin, cores},
    };
    std::printf("the batch export in this process (%d cores):\n", cores);
    int run = 0;
    for (const Case& c : cases) {
        BatchSummary summary;
        if (!runBatch(in, c.request, c.browsers, dir.filePath(QStringLiteral("b%1").arg(++run)),
                      &summary)) {
            std::fprintf(stderr, "the batch export failed: %s\n", c.what);
            return 1;
        }
        printSteps(c.what, summary);
    }

    const double window = saveAllInWindow(in, dir.filePath(QStringLiteral("window")), count);
    if (window < 0) {
        std::fprintf(stderr, "the window's save-all did not write every invoice\n");
        return 1;
    }
    std::printf("the window's save-all after those batches, %d invoices: %.1f s, %.1f invoices/s "
                "(%.0f %% of "
                "brisolt-cli convert)\n",
                count, window, count / window, 100.0 * batch / window);
    std::printf("load average at the end: %s\n", qPrintable(loadAverage()));

    if (!singles)
        return 0;
    clock.restart();
    for (const QString& input : std::as_const(inputs)) {
        if (!convert({input}, dir.filePath(QStringLiteral("single")))) {
            std::fprintf(stderr, "a single run failed\n");
            return 1;
        }
    }
    const double single = clock.elapsed() / 1000.0;
    std::printf("%d single runs: %.1f s, %.2f s each\n", count, single, single / count);
    std::printf("the batch is %.1f times faster\n", single / batch);
    return 0;
}
