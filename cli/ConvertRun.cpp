#include "cli/ConvertRun.h"

#include "base/FileIo.h"
#include "documents/DocumentInputs.h"
#include "documents/DocumentRendering.h"
#include "documents/OutputNames.h"
#include "web/PageExport.h"
#include "web/PreviewWebView.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLocale>
#include <QQueue>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace brisolt::cli {

namespace {

void printText(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

QString oneLineOf(const QString& text)
{
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return line.simplified();
}

// A name as messages show it: control characters (a line feed or an escape sequence in a file
// name) written as \n, \r, \t or \xHH, so a name can neither break a message's line nor steer
// the terminal.
QString escapedName(const QString& name)
{
    QString escaped;
    escaped.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            escaped += QLatin1String("\\n");
        else if (u == u'\r')
            escaped += QLatin1String("\\r");
        else if (u == u'\t')
            escaped += QLatin1String("\\t");
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
            escaped += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            escaped += c;
    }
    return escaped;
}

bool isTerminal(FILE* stream)
{
#ifdef Q_OS_UNIX
    return ::isatty(::fileno(stream)) == 1;
#else
    Q_UNUSED(stream);
    return false;
#endif
}

// One document on its way through the run: its page, and where its outputs go.
struct Job {
    QString displayName;
    QString name; // output file name without extension
    RenderResult page;
};

class ConvertRun
{
public:
    ConvertRun(const ConvertRequest& request, FILE* messages)
        : m_request(request), m_messages(messages), m_progress(isTerminal(messages))
    {
    }

    int run();

private:
    struct Slot {
        std::unique_ptr<PreviewWebView> browser;
        std::unique_ptr<Job> job;
        quint64 generation = 0; // tells a late result of an earlier job apart
    };

    void startNext(Slot& slot);
    // Takes the next document that has a page to show; documents without one are finished here.
    std::unique_ptr<Job> nextJob();
    // The next document of the inputs: an input read, or the next document of an envelope read
    // before. Inputs that give none are finished here. False when there is no more.
    bool takeNextDocument(LoadedDocument* document);
    void exported(Slot& slot, quint64 generation, const PageExportResult& result);
    bool writeOutputs(const Job& job, const PageExportResult& web);
    void fail(const QString& name, const QString& reason);
    void skip(const QString& name, const QString& reason);
    void warn(const QString& name, const QString& warning);
    void converted();
    void showProgress();
    bool stopping() const { return m_failed > 0 && !m_request.keepGoing; }
    void checkDone();
    bool takenInOutDir(const QString& name) const;

    const ConvertRequest& m_request;
    FILE* m_messages;
    bool m_progress;
    InputCollection m_inputs;
    qsizetype m_next = 0;
    // Documents of an envelope read and not yet converted.
    QQueue<LoadedDocument> m_pending;
    OutputNamer m_namer;
    std::vector<std::unique_ptr<Slot>> m_slots;
    QEventLoop* m_loop = nullptr;
    QElapsedTimer m_clock;
    int m_total = 0;
    int m_converted = 0;
    int m_failed = 0;
    int m_skipped = 0;
    int m_movedAside = 0;
    bool m_progressShown = false;
};

void ConvertRun::fail(const QString& name, const QString& reason)
{
    ++m_failed;
    if (m_progressShown)
        printText(m_messages, QStringLiteral("\r\x1b[K"));
    printText(m_messages, QStringLiteral("brisolt-cli: %1: %2\n")
                              .arg(escapedName(name), escapedName(oneLineOf(reason))));
    showProgress();
}

void ConvertRun::skip(const QString& name, const QString& reason)
{
    ++m_skipped;
    if (m_progressShown)
        printText(m_messages, QStringLiteral("\r\x1b[K"));
    printText(m_messages, QStringLiteral("brisolt-cli: atlandı: %1: %2\n")
                              .arg(escapedName(name), escapedName(oneLineOf(reason))));
    showProgress();
}

void ConvertRun::warn(const QString& name, const QString& warning)
{
    if (m_progressShown)
        printText(m_messages, QStringLiteral("\r\x1b[K"));
    printText(m_messages, QStringLiteral("brisolt-cli: uyarı: %1: %2\n")
                              .arg(escapedName(name), escapedName(oneLineOf(warning))));
    showProgress();
}

void ConvertRun::converted()
{
    ++m_converted;
    showProgress();
}

void ConvertRun::showProgress()
{
    if (!m_progress || m_total == 0)
        return;
    const int done = m_converted + m_failed + m_skipped;
    const double seconds = std::max<qint64>(m_clock.elapsed(), 1) / 1000.0;
    const double rate = done / seconds;
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    QString line = QStringLiteral("\r\x1b[K%1/%2 belge, saniyede %3")
                       .arg(done)
                       .arg(m_total)
                       .arg(turkish.toString(rate, 'f', 1));
    if (rate > 0 && done < m_total)
        line += QStringLiteral(", yaklaşık %1 sn kaldı").arg(qRound((m_total - done) / rate));
    printText(m_messages, line);
    m_progressShown = true;
}

bool ConvertRun::takenInOutDir(const QString& name) const
{
    // Only the files this run would write count: an HTML page of an earlier run does not move
    // the PDF aside. A link counts as a file, a dangling one too: writing there must not reach
    // the link's target.
    const QDir out(m_request.outDir);
    const std::pair<bool, const char*> outputs[] = {
        {m_request.pdf, ".pdf"}, {m_request.png, ".png"}, {m_request.html, ".html"}};
    for (const auto& [asked, extension] : outputs) {
        if (asked && pathTaken(out.filePath(name + QLatin1String(extension))))
            return true;
    }
    return false;
}

bool ConvertRun::writeOutputs(const Job& job, const PageExportResult& web)
{
    // A document's outputs are written all or none, each through a temporary file renamed into
    // place, so a killed run leaves no cut-off file under a final name.
    const QDir out(m_request.outDir);
    QList<FileBytes> files;
    if (m_request.pdf)
        files.append({out.filePath(job.name + QStringLiteral(".pdf")), web.pdf});
    if (m_request.png)
        files.append({out.filePath(job.name + QStringLiteral(".png")), web.png});
    if (m_request.html) {
        // The saved page keeps the preview's policy: opened in a browser, it reaches nothing.
        const bool html = job.page.mimeType == QByteArrayLiteral("text/html");
        files.append(
            {out.filePath(job.name + QStringLiteral(".html")),
             html ? PreviewWebView::withContentSecurityPolicy(job.page.html) : job.page.html});
    }
    QString error;
    if (!writeFilesAtomically(files).report(&error))
        return fail(job.displayName, error), false;
    return true;
}

bool ConvertRun::takeNextDocument(LoadedDocument* document)
{
    while (m_pending.isEmpty()) {
        if (m_next >= m_inputs.documents.size() || stopping())
            return false;
        const InputDocument& input = m_inputs.documents.at(m_next++);
        LoadedInput loaded = loadInput(input);
        if (loaded.status == Status::Skipped) {
            skip(input.displayName, loaded.reason);
            continue;
        }
        if (loaded.status == Status::Failed) {
            fail(input.displayName, loaded.reason);
            continue;
        }
        // An envelope counts as the documents it holds.
        m_total += int(loaded.documents.size()) - 1;
        for (LoadedDocument& d : loaded.documents)
            m_pending.enqueue(std::move(d));
    }
    *document = m_pending.dequeue();
    return true;
}

std::unique_ptr<Job> ConvertRun::nextJob()
{
    LoadedDocument loaded;
    while (!stopping() && takeNextDocument(&loaded)) {
        const InputDocument& input = loaded.input;
        PreparedDocument prepared = prepareLoadedDocument(loaded, m_request.stylesheet);
        loaded.bytes.clear();
        // The Turkish lead first, the library's own words after it.
        if (prepared.status == Status::Skipped) {
            skip(input.displayName, problemText(prepared.lead, prepared.reason));
            continue;
        }
        if (prepared.status == Status::Failed) {
            fail(input.displayName, problemText(prepared.lead, prepared.reason));
            continue;
        }
        if (!prepared.stylesheetNote.isEmpty())
            warn(input.displayName, prepared.stylesheetNote);
        auto job = std::make_unique<Job>();
        job->displayName = input.displayName;
        job->name = m_namer.nameFor(prepared.summary.number, input.stem);
        if (m_namer.movedAside())
            ++m_movedAside;
        job->page = std::move(prepared.page);
        if (!m_request.needsWebEngine()) {
            if (writeOutputs(*job, PageExportResult()))
                converted();
            continue;
        }
        return job;
    }
    return nullptr;
}

void ConvertRun::startNext(Slot& slot)
{
    slot.job = nextJob();
    if (!slot.job) {
        checkDone();
        return;
    }
    const quint64 generation = ++slot.generation;
    Slot* s = &slot;
    exportRenderedPage(slot.browser.get(), slot.job->page, QString(),
                       {.pdf = m_request.pdf, .png = m_request.png},
                       [this, s, generation](const PageExportResult& result) {
                           exported(*s, generation, result);
                       });
}

void ConvertRun::exported(Slot& slot, quint64 generation, const PageExportResult& result)
{
    // The export step answers once per job; a job is finished here once.
    if (!slot.job || slot.generation != generation)
        return;
    const std::unique_ptr<Job> job = std::move(slot.job);
    if (!result.ok) {
        QString text = result.error;
        if (!result.scriptErrors.isEmpty())
            text += QStringLiteral(" (sayfanın betiği hata verdi. Ayrıntı: %1)")
                        .arg(result.scriptErrors.first());
        fail(job->displayName, text);
    } else if (writeOutputs(*job, result)) {
        const QString warning = exportWarningText(result);
        if (!warning.isEmpty())
            warn(job->displayName, warning);
        converted();
    }
    // Later work starts from the event loop, not inside the export's callback.
    QTimer::singleShot(0, slot.browser.get(), [this, s = &slot] { startNext(*s); });
}

void ConvertRun::checkDone()
{
    for (const auto& slot : m_slots) {
        if (slot->job)
            return;
    }
    if (m_loop)
        m_loop->quit();
}

int ConvertRun::run()
{
    m_clock.start();
    if (!QDir().mkpath(m_request.outDir)) {
        printText(m_messages, QStringLiteral("brisolt-cli: %1: çıktı klasörü oluşturulamadı\n")
                                  .arg(QDir::toNativeSeparators(m_request.outDir)));
        return kExitError;
    }
    if (!m_request.overwrite)
        m_namer.setTakenElsewhere([this](const QString& name) { return takenInOutDir(name); });
    m_inputs = collectInputs(m_request.inputs);
    m_total = int(m_inputs.documents.size() + m_inputs.failures.size() + m_inputs.skipped.size());
    for (const InputProblem& problem : m_inputs.failures)
        fail(problem.displayName, problem.reason);
    for (const InputProblem& problem : m_inputs.skipped)
        skip(problem.displayName, problem.reason);

    if (!m_request.needsWebEngine()) {
        while (nextJob()) {
        }
    } else if (!stopping()) {
        int jobs = m_request.jobs > 0 ? m_request.jobs : std::max(1, QThread::idealThreadCount());
        // Pictures are taken one page at a time: the picture waits with local event loops.
        if (m_request.png)
            jobs = 1;
        jobs = std::max(1, int(std::min<qsizetype>(jobs, m_inputs.documents.size())));
        for (int i = 0; i < jobs; ++i) {
            auto slot = std::make_unique<Slot>();
            slot->browser = std::make_unique<PreviewWebView>();
            exportBrowserSetup(slot->browser.get());
            m_slots.push_back(std::move(slot));
        }
        QEventLoop loop;
        m_loop = &loop;
        for (const auto& slot : m_slots)
            QTimer::singleShot(0, slot->browser.get(), [this, s = slot.get()] { startNext(*s); });
        loop.exec();
        m_loop = nullptr;
    }

    if (m_progressShown)
        printText(m_messages, QStringLiteral("\r\x1b[K"));
    const double seconds = m_clock.elapsed() / 1000.0;
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    QString summary = QStringLiteral("%1 belgeden %2 tanesi %3 sn içinde dönüştürüldü")
                          .arg(m_total)
                          .arg(m_converted)
                          .arg(turkish.toString(seconds, 'f', 1));
    if (m_converted > 0 && seconds > 0)
        summary += QStringLiteral(" (saniyede %1 belge)")
                       .arg(turkish.toString(m_converted / seconds, 'f', 1));
    QStringList notes;
    if (m_movedAside > 0)
        notes << QStringLiteral(
                     "%1 tanesi çıktı klasöründe aynı adlı dosya olduğu için -2, -3, ... "
                     "ekiyle adlandırıldı (--overwrite onların yerine yazar)")
                     .arg(m_movedAside);
    if (m_failed > 0)
        notes << QStringLiteral("%1 başarısız").arg(m_failed);
    if (m_skipped > 0)
        notes << QStringLiteral("%1 atlandı").arg(m_skipped);
    const int notStarted = m_total - m_converted - m_failed - m_skipped;
    if (notStarted > 0)
        notes << QStringLiteral(
                     "%1 tanesi hatadan sonra başlatılmadı (--keep-going ile hepsi denenir)")
                     .arg(notStarted);
    if (!notes.isEmpty())
        summary += QStringLiteral("; ") + notes.join(QStringLiteral(", "));
    summary += QStringLiteral(".\n");
    printText(stdout, summary);
    // The browsers go before the application object.
    m_slots.clear();
    return m_failed > 0 ? kExitError : kExitOk;
}

} // namespace

void prepareConvertEngine()
{
    // Every page of the run gets an origin of its own, and Chromium starts a renderer process
    // for each: most of a page's time in a batch. One renderer process serves all the run's
    // pages instead; they are documents of the same batch, shown without storage or network.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.contains("--renderer-process-limit"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --renderer-process-limit=1").trimmed());
}

int runConvert(const ConvertRequest& request, FILE* messages)
{
    ConvertRun run(request, messages);
    return run.run();
}

} // namespace brisolt::cli
