// Throughput of `brisolt-cli validate`: a batch of signed invoices (the built-in sample signed
// with xmlsec1 at build time, each copy numbered apart) checked in one run, against one run of a
// single invoice, whose time is mostly the compilation of the schemas and rules. Then an envelope
// of 200 invoices against the same 200 invoices as files, one document at a time (--jobs 1), by
// the wall-clock and the processor time of the run and its workers; then one invoice of 1,000
// lines against one of 10,000 (the built-in sample, its first line repeated): the authority's
// rules run in time linear in the lines.
#include "tests/common/InvoiceVariants.h"
#include "tests/common/ReceivedFixtures.h"
#include "tests/common/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <sys/resource.h>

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

// Processor time (user and system) of the children this process has waited for, in seconds.
double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One run's wall-clock and processor seconds (the program and the workers it waited for).
struct Timing {
    double wall = -1;
    double cpu = -1;
};

Timing timed(const QStringList& arguments)
{
    const double before = childrenCpuSeconds();
    Timing t;
    t.wall = validate(arguments);
    t.cpu = childrenCpuSeconds() - before;
    return t;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seconds `brisolt-cli validate` takes on an invoice of `lines` lines (median of `rounds` runs),
// or negative when a run failed or the rules did not run to the end.
double validateLines(const QString& folder, int lines, int rounds)
{
    const QString sample =
        QString::fromUtf8(readBytesOrFail(QStringLiteral(BRISOLT_SAMPLE_INVOICE)));
    const QString text = withLineCount(sample, lines);
    if (text.startsWith(kFixtureError)) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return -1;
    }
    const QString path = QStringLiteral("%1/lines-%2.xml").arg(folder).arg(lines);
    writeBytesOrFail(path, text.toUtf8());
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        QProcess process;
        process.start(
            QStringLiteral(BRISOLT_CLI_PATH),
            {QStringLiteral("validate"), QStringLiteral("--format"), QStringLiteral("json"), path});
        if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() > 1)
            return -1;
        const double seconds = clock.elapsed() / 1000.0;
        if (process.readAllStandardOutput().contains(
                QStringLiteral("Kurallar çalıştırılamadı").toUtf8())) {
            std::fprintf(stderr, "the rules did not run to the end on %d lines\n", lines);
            return -1;
        }
        times.push_back(seconds);
    }
    return median(times);
}

// One invoice of 1,000 lines and one of 10,000, each in a run of its own.
int benchLargeInvoice()
{
    QTemporaryDir dir;
    const double small = validateLines(dir.path(), 1'000, 3);
    const double large = validateLines(dir.path(), 10'000, 1);
    if (small < 0 || large < 0) {
        std::fprintf(stderr, "a run of a large invoice failed\n");
        return 1;
    }
    std::printf("one invoice of 1,000 lines: %.2f s (median of 3)\n", small);
    std::printf("one invoice of 10,000 lines: %.2f s, %.1f times the 1,000 lines\n", large,
                large / small);
    return 0;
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

    // An envelope of 200 invoices and the same 200 as files. Each copy's signature ids are
    // renamed, as ids must be unique in an envelope (so every copy's signature is invalid, in
    // the envelope and as a file alike).
    const int enveloped = 200;
    const QString files = dir.filePath(QStringLiteral("files"));
    QDir().mkpath(files);
    QStringList documents;
    for (int i = 1; i <= enveloped; ++i) {
        QByteArray copy = invoice;
        for (const char* name : {"Signature", "SignedProperties"}) {
            const QByteArray id(name);
            const QByteArray renamed = id + '-' + QByteArray::number(i);
            copy.replace("Id=\"" + id + '"', "Id=\"" + renamed + '"');
            copy.replace("\"#" + id + '"', "\"#" + renamed + '"');
        }
        writeBytesOrFail(QStringLiteral("%1/%2.xml").arg(files).arg(i, 3, 10, QLatin1Char('0')),
                         copy);
        documents << QString::fromUtf8(copy);
    }
    const QString envelope = dir.filePath(QStringLiteral("zarf.xml"));
    writeBytesOrFail(envelope, envelopeDocument(documents).toUtf8());
    std::vector<double> envelopeWall, envelopeCpu, filesWall, filesCpu;
    for (int round = 0; round < 3; ++round) {
        const Timing e = timed({QStringLiteral("--jobs"), QStringLiteral("1"), envelope});
        const Timing f = timed({QStringLiteral("--jobs"), QStringLiteral("1"), files});
        if (e.wall < 0 || f.wall < 0) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
        envelopeWall.push_back(e.wall);
        envelopeCpu.push_back(e.cpu);
        filesWall.push_back(f.wall);
        filesCpu.push_back(f.cpu);
    }
    std::printf("an envelope of %d invoices: %.2f s, %.2f s of processor time (median of 3)\n",
                enveloped, median(envelopeWall), median(envelopeCpu));
    std::printf("the same %d invoices as files: %.2f s, %.2f s of processor time (median of 3)\n",
                enveloped, median(filesWall), median(filesCpu));
    std::printf("envelope / files: %.2f (wall clock), %.2f (processor time)\n",
                median(envelopeWall) / std::max(0.001, median(filesWall)),
                median(envelopeCpu) / std::max(0.001, median(filesCpu)));
    return benchLargeInvoice();
}
