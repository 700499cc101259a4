/*
 * Runs one `convert` from the command line: a ConvertRun sets up a BatchExport from the request,
 * creates the output folder, hands over the collected inputs and blocks in a local event loop
 * until the batch reports it has finished. Meanwhile the batch's failed, skipped, warning and
 * progress signals become lines on the messages stream, each message erasing and then redrawing
 * the progress line so the two never share a line. The summary goes to standard output afterwards,
 * and the exit code depends only on whether any document failed.
 */
#include "cli/ConvertRun.h"

#include "cli/CliOutput.h"
#include "documents/DocumentInputs.h"
#include "web/BatchExport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QThread>

#include <algorithm>

namespace brisolt::cli {

namespace {

// Also collapses whitespace runs and trims the ends: "a\r\n\r\nb" becomes "a  b" after the
// replacements and "a b" after simplified().
QString oneLineOf(const QString& text)
{
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return line.simplified();
}

// The command line's front of the batch export: its lines on `messages`, the progress line on a
// terminal, and the summary on standard output.
class ConvertRun
{
public:
    ConvertRun(const ConvertRequest& request, FILE* messages)
        : m_request(request), m_messages(messages), m_progress(isTerminal(messages))
    {
    }

    int run();

private:
    void report(const QString& prefix, const BatchProblem& problem);
    void warn(const QString& name, const QString& warning);
    void clearProgress();
    void showProgress();
    void printSummary(const BatchSummary& s);

    // Held by reference: the caller's request must outlive the run, as it does in runConvert.
    const ConvertRequest& m_request;
    FILE* m_messages;
    bool m_progress;
    BatchExport m_batch;
    QElapsedTimer m_clock;
    // Set by the first drawn progress line and never reset, so every later clearProgress writes
    // the erase sequence.
    bool m_progressShown = false;
};

void ConvertRun::clearProgress()
{
    // "\r" returns to column 0 and ESC [K erases to the line's end, so the next text starts on a
    // clean line.
    if (m_progressShown)
        printText(m_messages, QStringLiteral("\r\x1b[K"));
}

void ConvertRun::report(const QString& prefix, const BatchProblem& problem)
{
    clearProgress();
    // The prefix is empty for failures and "atlandı: " for skipped documents; the name and the
    // reason are both escaped.
    printText(m_messages, QStringLiteral("brisolt-cli: %1%2: %3\n")
                              .arg(prefix, escapedName(problem.displayName),
                                   escapedName(oneLineOf(problem.reason))));
    showProgress();
}

void ConvertRun::warn(const QString& name, const QString& warning)
{
    clearProgress();
    printText(m_messages, QStringLiteral("brisolt-cli: uyarı: %1: %2\n")
                              .arg(escapedName(name), escapedName(oneLineOf(warning))));
    showProgress();
}

void ConvertRun::showProgress()
{
    const BatchSummary& s = m_batch.summary();
    // Nothing is drawn into a pipe or before the batch knows its total.
    if (!m_progress || s.total == 0)
        return;
    const int done = s.written + int(s.failed.size() + s.skipped.size());
    // The 1 ms floor avoids dividing by zero. Example: 30 documents done after 2500 ms gives a
    // rate of 12, shown as "12,0" in the Turkish locale; with 90 in total, (90 - 30) / 12 leaves
    // about 5 s.
    const double seconds = std::max<qint64>(m_clock.elapsed(), 1) / 1000.0;
    const double rate = done / seconds;
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    QString line = QStringLiteral("\r\x1b[K%1/%2 belge, saniyede %3")
                       .arg(done)
                       .arg(s.total)
                       .arg(turkish.toString(rate, 'f', 1));
    // The estimate is left out while the rate is still zero and once every document is done.
    if (rate > 0 && done < s.total)
        line += QStringLiteral(", yaklaşık %1 sn kaldı").arg(qRound((s.total - done) / rate));
    printText(m_messages, line);
    m_progressShown = true;
}

void ConvertRun::printSummary(const BatchSummary& s)
{
    clearProgress();
    const double seconds = m_clock.elapsed() / 1000.0;
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    QString summary = QStringLiteral("%1 belgeden %2 tanesi %3 sn içinde dönüştürüldü")
                          .arg(s.total)
                          .arg(s.written)
                          .arg(turkish.toString(seconds, 'f', 1));
    // Guards against a zero elapsed time; the rate counts written documents only.
    if (s.written > 0 && seconds > 0)
        summary += QStringLiteral(" (saniyede %1 belge)")
                       .arg(turkish.toString(s.written / seconds, 'f', 1));
    QStringList notes;
    if (s.movedAside > 0)
        notes << QStringLiteral(
                     "%1 tanesi çıktı klasöründe aynı adlı dosya olduğu için -2, -3, ... "
                     "ekiyle adlandırıldı (--overwrite onların yerine yazar)")
                     .arg(s.movedAside);
    if (!s.failed.isEmpty())
        notes << QStringLiteral("%1 başarısız").arg(s.failed.size());
    if (!s.skipped.isEmpty())
        notes << QStringLiteral("%1 atlandı").arg(s.skipped.size());
    if (s.notStarted() > 0)
        notes << QStringLiteral(
                     "%1 tanesi hatadan sonra başlatılmadı (--keep-going ile hepsi denenir)")
                     .arg(s.notStarted());
    if (!notes.isEmpty())
        summary += QStringLiteral("; ") + notes.join(QStringLiteral(", "));
    summary += QStringLiteral(".\n");
    // Unlike the other lines, the summary always goes to standard output, whichever stream the
    // messages use.
    printText(stdout, summary);
}

int ConvertRun::run()
{
    m_clock.start();
    m_batch.setOutputFolder(m_request.outDir);
    m_batch.setFormats({.pdf = m_request.pdf, .png = m_request.png, .html = m_request.html});
    m_batch.setExistingOutputs(m_request.overwrite ? ExistingOutputs::Overwrite
                                                   : ExistingOutputs::NextFreeName);
    // When --jobs is 0, the core count is used, clamped to at least one browser.
    m_batch.setBrowsers(m_request.jobs > 0 ? m_request.jobs
                                           : std::max(1, QThread::idealThreadCount()));
    m_batch.setStopAtFailure(!m_request.keepGoing);
    // When the folder cannot be created, the run returns before any signal is connected or inputs
    // are collected.
    if (!QDir().mkpath(m_request.outDir)) {
        printText(m_messages, QStringLiteral("brisolt-cli: %1: çıktı klasörü oluşturulamadı\n")
                                  .arg(QDir::toNativeSeparators(m_request.outDir)));
        return kExitError;
    }
    m_batch.setInputs(collectInputs(m_request.inputs), m_request.stylesheet);

    // With the batch as context object, each connection ends with it; the lambdas use this, and
    // the batch is a member of this object.
    QObject::connect(&m_batch, &BatchExport::failed, &m_batch,
                     [this](const BatchProblem& p) { report(QString(), p); });
    QObject::connect(&m_batch, &BatchExport::skipped, &m_batch,
                     [this](const BatchProblem& p) { report(QStringLiteral("atlandı: "), p); });
    QObject::connect(&m_batch, &BatchExport::warning, &m_batch,
                     [this](const QString& name, const QString& text) { warn(name, text); });
    QObject::connect(&m_batch, &BatchExport::progress, &m_batch, [this] { showProgress(); });
    QEventLoop loop;
    QObject::connect(&m_batch, &BatchExport::finished, &loop, &QEventLoop::quit);
    // When start fails, the batch error is printed and no summary follows.
    if (!m_batch.start()) {
        printText(m_messages, QStringLiteral("brisolt-cli: %1\n").arg(m_batch.error()));
        return kExitError;
    }
    loop.exec();
    const BatchSummary& s = m_batch.summary();
    printSummary(s);
    // Skipped, moved-aside and not-started documents leave the exit code at kExitOk; only failures
    // raise it.
    return s.failed.isEmpty() ? kExitOk : kExitError;
}

} // namespace

int runConvert(const ConvertRequest& request, FILE* messages)
{
    ConvertRun run(request, messages);
    return run.run();
}

} // namespace brisolt::cli
