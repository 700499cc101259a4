// Times `brisolt-cli list` on a folder of invoices (the built-in sample, each with its own
// number) against `brisolt-cli validate` on the same folder, then `list --validate`, and compares
// the peak memory of `list` on COUNT and on 3 × COUNT invoices (it should not grow with the
// number of documents: only the rows are kept). Each run is measured in a process of its own
// (this program started again with --measure), so that the peak resident set the system reports
// for its children (getrusage) is that run's alone: the tool and, for the checks, its workers.
// Times are the median of three runs.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Measure {
    double seconds = 0;
    double peakMiB = 0;
    int exitCode = -1;
};

// In the measuring process: runs the tool once with `arguments`, its output thrown away.
int measureOnce(const QStringList& arguments)
{
    QElapsedTimer clock;
    clock.start();
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral(BRISOLT_CLI_PATH), arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return 1;
    const double seconds = clock.elapsed() / 1000.0;
    struct rusage usage {
    };
    getrusage(RUSAGE_CHILDREN, &usage);
    std::printf("%f %f %d\n", seconds, usage.ru_maxrss / 1024.0, process.exitCode());
    return 0;
}

Measure measure(const QStringList& arguments)
{
    QProcess self;
    self.start(QCoreApplication::applicationFilePath(),
               QStringList{QStringLiteral("--measure")} + arguments);
    Measure m;
    if (!self.waitForFinished(-1))
        return m;
    const QList<QByteArray> fields = self.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() == 3) {
        m.seconds = fields.at(0).toDouble();
        m.peakMiB = fields.at(1).toDouble();
        m.exitCode = fields.at(2).toInt();
    }
    return m;
}

// The median time of three runs, and the largest peak among them.
Measure median(const QStringList& arguments)
{
    std::vector<Measure> runs;
    for (int i = 0; i < 3; ++i)
        runs.push_back(measure(arguments));
    std::sort(runs.begin(), runs.end(),
              [](const Measure& a, const Measure& b) { return a.seconds < b.seconds; });
    Measure m = runs.at(1);
    for (const Measure& r : runs)
        m.peakMiB = std::max(m.peakMiB, r.peakMiB);
    return m;
}

bool writeInvoices(const QString& folder, int count, const QByteArray& sample)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < count; ++i) {
        QByteArray xml = sample;
        xml.replace("GIB2009000000011",
                    QStringLiteral("BNC2024%1").arg(i + 1, 9, 10, QLatin1Char('0')).toLatin1());
        QFile file(QStringLiteral("%1/f%2.xml").arg(folder).arg(i, 5, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
            return false;
    }
    return true;
}

void report(const char* what, const Measure& m, int count)
{
    std::printf("%-42s %6.2f s  %7.1f documents/s  peak %6.1f MiB  exit %d\n", what, m.seconds,
                m.seconds > 0 ? count / m.seconds : 0.0, m.peakMiB, m.exitCode);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    if (arguments.value(0) == u"--measure")
        return measureOnce(arguments.mid(1));

    const int count = arguments.isEmpty() ? 1000 : std::max(1, arguments.first().toInt());
    QFile sampleFile(QStringLiteral(BRISOLT_SAMPLE_INVOICE));
    if (!sampleFile.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "the sample invoice cannot be read\n");
        return 1;
    }
    const QByteArray sample = sampleFile.readAll();
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small"));
    const QString large = dir.filePath(QStringLiteral("large"));
    if (!writeInvoices(small, count, sample) || !writeInvoices(large, 3 * count, sample)) {
        std::fprintf(stderr, "the invoices could not be written\n");
        return 1;
    }
    const QString csv = dir.filePath(QStringLiteral("liste.csv"));
    const QString xlsx = dir.filePath(QStringLiteral("liste.xlsx"));
    std::printf("%d invoices (the built-in sample, %lld bytes each)\n", count,
                qlonglong(sample.size()));
    const QString validateLabel = QStringLiteral("validate, %1").arg(count);
    report(qPrintable(validateLabel), median({QStringLiteral("validate"), small}), count);
    report(qPrintable(QStringLiteral("list (table), %1").arg(count)),
           median({QStringLiteral("list"), small}), count);
    report(qPrintable(QStringLiteral("list --out csv, %1").arg(count)),
           median({QStringLiteral("list"), small, QStringLiteral("--out"), csv}), count);
    report(qPrintable(QStringLiteral("list --out xlsx, %1").arg(count)),
           median({QStringLiteral("list"), small, QStringLiteral("--out"), xlsx}), count);
    report(qPrintable(QStringLiteral("list --validate, %1").arg(count)),
           median({QStringLiteral("list"), QStringLiteral("--validate"), small}), count);
    report(qPrintable(QStringLiteral("list (table), %1").arg(3 * count)),
           median({QStringLiteral("list"), large}), 3 * count);
    report(qPrintable(QStringLiteral("list --out xlsx, %1").arg(3 * count)),
           median({QStringLiteral("list"), large, QStringLiteral("--out"), xlsx}), 3 * count);
    return 0;
}
