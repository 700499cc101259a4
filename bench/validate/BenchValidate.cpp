// Throughput of `brisolt-cli validate`: a batch of signed invoices (the built-in sample signed
// with xmlsec1 at build time, each copy numbered apart) checked in one run, against one run of a
// single invoice, whose time is mostly the compilation of the schemas and rules.
#include "tests/common/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace brisolt::test;

namespace {

// Seconds one run took; negative when it failed to run. Exit code 1 (findings) counts as a run.
double validate(const QStringList& arguments)
{
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.start(QStringLiteral(BRISOLT_CLI_PATH),
                  QStringList{QStringLiteral("validate"), QStringLiteral("--format"),
                              QStringLiteral("json")} +
                      arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() > 1)
        return -1;
    return clock.elapsed() / 1000.0;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 40;
    const QByteArray invoice =
        readBytesOrFail(QStringLiteral(BRISOLT_SIGNATURE_FIXTURES "/invoice-signed.xml"));
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in"));
    QDir().mkpath(in);
    for (int i = 1; i <= count; ++i)
        writeBytesOrFail(QStringLiteral("%1/%2.xml").arg(in).arg(i, 3, 10, QLatin1Char('0')),
                         invoice);

    std::vector<double> singles;
    std::vector<double> batches;
    for (int round = 0; round < 3; ++round) {
        const double single = validate({in + QStringLiteral("/001.xml")});
        const double batch = validate({in});
        if (single < 0 || batch < 0) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        singles.push_back(single);
        batches.push_back(batch);
    }
    const double batch = median(batches);
    const double single = median(singles);
    std::printf("one invoice in one run: %.2f s (median of 3)\n", single);
    std::printf("%d invoices in one run: %.2f s (median of 3), %.1f invoices/s\n", count, batch,
                count / batch);
    std::printf("after the start-up of one run: %.1f invoices/s\n",
                (count - 1) / std::max(0.001, batch - single));
    return 0;
}
