// Throughput of `brisolt-cli convert` to PDF: a batch of sample invoices in one run (one web
// engine for all) against the same invoices converted one run each.
#include "tests/common/ReceivedFixtures.h"
#include "tests/common/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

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

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 40;
    QTemporaryDir dir;
    QStringList inputs;
    for (int i = 1; i <= count; ++i) {
        const QString path = dir.filePath(QStringLiteral("in/%1.xml").arg(i));
        QDir().mkpath(dir.filePath(QStringLiteral("in")));
        writeBytes(path, utf8Bytes(invoiceDocument(
                                       QStringLiteral("BNC2024%1").arg(i, 9, 10, QLatin1Char('0'))),
                                   false));
        inputs << path;
    }

    QElapsedTimer clock;
    clock.start();
    if (!convert({dir.filePath(QStringLiteral("in"))}, dir.filePath(QStringLiteral("batch")))) {
        std::fprintf(stderr, "the batch run failed\n");
        return 1;
    }
    const double batch = clock.elapsed() / 1000.0;
    std::printf("batch of %d invoices to PDF: %.1f s, %.1f invoices/s\n", count, batch,
                count / batch);

    clock.restart();
    for (const QString& input : inputs) {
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
