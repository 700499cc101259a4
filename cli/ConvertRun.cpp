#include "cli/ConvertRun.h"

#include "base/FileIo.h"
#include "cli/PageExport.h"
#include "documents/DocumentInputs.h"
#include "documents/DocumentRendering.h"
#include "documents/OutputNames.h"
#include "preview/web/PagePrinting.h"
#include "preview/web/PreviewWebView.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QQueue>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineSettings>

#include <algorithm>
#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace brisolt::cli {

namespace {

constexpr int kLoadTimeoutMs = PageExport::kLoadTimeoutMs;
constexpr int kQrTimeoutMs = PageExport::kQrTimeoutMs;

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

bool isTerminal(FILE* stream)
{
#ifdef Q_OS_UNIX
    return ::isatty(::fileno(stream)) == 1;
#else
    Q_UNUSED(stream);
    return false;
#endif
}

// One document on its way through the run.
struct Job {
    QString displayName;
    QString name; // output file name without extension
    QByteArray html;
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
        QTimer timeout;
        quint64 generation = 0; // tells late callbacks of an earlier job apart
    };

    void startNext(Slot& slot);
    // Takes the next document that has a page to show; documents without one are finished here.
    std::unique_ptr<Job> nextJob();
    // The next document of the inputs: an input read, or the next document of an envelope read
    // before. Inputs that give none are finished here. False when there is no more.
    bool takeNextDocument(LoadedDocument* document);
    void pageLoaded(Slot& slot, bool ok);
    void printed(Slot& slot, quint64 generation, const QByteArray& pdf);
    void finishJob(Slot& slot, const QByteArray& pdf, const QByteArray& png);
    void failJob(Slot& slot, const QString& reason);
    bool writeOutputs(const Job& job, const QByteArray& pdf, const QByteArray& png);
    void fail(const QString& name, const QString& reason);
    void skip(const QString& name, const QString& reason);
    void converted();
    void showProgress();
    bool stopping() const { return m_failed > 0 && !m_request.keepGoing; }
    void checkDone();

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
    bool m_progressShown = false;
};

void ConvertRun::fail(const QString& name, const QString& reason)
{
    ++m_failed;
    if (m_progressShown)
        printText(m_messages, QStringLiteral("\r\x1b[K"));
    printText(m_messages, QStringLiteral("brisolt-cli: %1: %2\n").arg(name, oneLineOf(reason)));
    showProgress();
}

void ConvertRun::skip(const QString& name, const QString& reason)
{
    ++m_skipped;
    if (m_progressShown)
        printText(m_messages, QStringLiteral("\r\x1b[K"));
    printText(m_messages,
              QStringLiteral("brisolt-cli: skipped %1: %2\n").arg(name, oneLineOf(reason)));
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
    QString line =
        QStringLiteral("\r\x1b[K%1/%2 documents, %3/s").arg(done).arg(m_total).arg(rate, 0, 'f', 1);
    if (rate > 0 && done < m_total)
        line += QStringLiteral(", about %1 s left").arg(qRound((m_total - done) / rate));
    printText(m_messages, line);
    m_progressShown = true;
}

bool ConvertRun::writeOutputs(const Job& job, const QByteArray& pdf, const QByteArray& png)
{
    const QDir out(m_request.outDir);
    QString error;
    if (m_request.pdf &&
        !writeFileAtomically(out.filePath(job.name + QStringLiteral(".pdf")), pdf).report(&error))
        return fail(job.displayName, error), false;
    if (m_request.png &&
        !writeFileAtomically(out.filePath(job.name + QStringLiteral(".png")), png).report(&error))
        return fail(job.displayName, error), false;
    if (m_request.html &&
        !writeFileAtomically(out.filePath(job.name + QStringLiteral(".html")), job.page.html)
             .report(&error))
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
        if (loaded.status == LoadedInput::Status::Skipped) {
            skip(input.displayName, loaded.reason);
            continue;
        }
        if (loaded.status == LoadedInput::Status::Failed) {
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
        if (prepared.status == PreparedDocument::Status::Skipped) {
            skip(input.displayName, prepared.reason);
            continue;
        }
        if (prepared.status == PreparedDocument::Status::Failed) {
            fail(input.displayName, prepared.reason);
            continue;
        }
        auto job = std::make_unique<Job>();
        job->displayName = input.displayName;
        job->name = m_namer.nameFor(prepared.summary.number, input.stem);
        job->page = std::move(prepared.page);
        if (!m_request.needsWebEngine()) {
            if (writeOutputs(*job, QByteArray(), QByteArray()))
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
    ++slot.generation;
    slot.timeout.start(kLoadTimeoutMs + kQrTimeoutMs);
    slot.browser->showRendered(slot.job->page);
}

void ConvertRun::pageLoaded(Slot& slot, bool ok)
{
    if (!slot.job)
        return;
    if (!ok) {
        failJob(slot, QStringLiteral("the rendered page could not be loaded"));
        return;
    }
    const quint64 generation = slot.generation;
    Slot* s = &slot;
    whenQrCodeDrawn(slot.browser->page(), kQrTimeoutMs, [this, s, generation](bool drawn) {
        if (!s->job || s->generation != generation)
            return;
        if (!drawn) {
            failJob(*s, QStringLiteral("the page's QR code was not drawn within %1 seconds")
                            .arg(kQrTimeoutMs / 1000));
            return;
        }
        if (m_request.png) {
            // The picture is taken with local event loops; the run keeps one browser then.
            QByteArray png;
            QString error;
            if (!screenshotPage(*s->browser, &png, &error)) {
                failJob(*s, error);
                return;
            }
            if (!m_request.pdf) {
                finishJob(*s, QByteArray(), png);
                return;
            }
            s->job->html = png; // kept for the PDF's callback
        }
        if (m_request.pdf) {
            printPageToPdf(s->browser->page(), [this, s, generation](const QByteArray& pdf) {
                printed(*s, generation, pdf);
            });
        }
    });
}

void ConvertRun::printed(Slot& slot, quint64 generation, const QByteArray& pdf)
{
    if (!slot.job || slot.generation != generation)
        return;
    if (pdf.isEmpty()) {
        failJob(slot, QStringLiteral("the page could not be printed to PDF"));
        return;
    }
    finishJob(slot, pdf, slot.job->html);
}

void ConvertRun::finishJob(Slot& slot, const QByteArray& pdf, const QByteArray& png)
{
    slot.timeout.stop();
    const std::unique_ptr<Job> job = std::move(slot.job);
    if (writeOutputs(*job, pdf, png))
        converted();
    // Later work starts from the event loop, not inside the engine's callback.
    QTimer::singleShot(0, slot.browser.get(), [this, s = &slot] { startNext(*s); });
}

void ConvertRun::failJob(Slot& slot, const QString& reason)
{
    slot.timeout.stop();
    const std::unique_ptr<Job> job = std::move(slot.job);
    QString text = reason;
    if (!slot.browser->consoleMessages().isEmpty())
        text += QStringLiteral(" (page script: %1)").arg(slot.browser->consoleMessages().first());
    fail(job->displayName, text);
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
        printText(m_messages, QStringLiteral("brisolt-cli: %1: the output folder cannot be "
                                             "created\n")
                                  .arg(QDir::toNativeSeparators(m_request.outDir)));
        return kExitError;
    }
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
        // Pictures are taken one page at a time (see pageLoaded).
        if (m_request.png)
            jobs = 1;
        jobs = std::max(1, int(std::min<qsizetype>(jobs, m_inputs.documents.size())));
        for (int i = 0; i < jobs; ++i) {
            auto slot = std::make_unique<Slot>();
            slot->browser = std::make_unique<PreviewWebView>();
            PreviewWebView* browser = slot->browser.get();
            browser->setAttribute(Qt::WA_DontShowOnScreen);
            browser->page()->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
            browser->resize(PageExport::kMinimumScreenshotWidth, 600);
            browser->show();
            Slot* s = slot.get();
            QObject::connect(browser, &PreviewWebView::pageLoaded, browser,
                             [this, s](bool ok) { pageLoaded(*s, ok); });
            slot->timeout.setSingleShot(true);
            QObject::connect(&slot->timeout, &QTimer::timeout, browser, [this, s] {
                if (s->job)
                    failJob(*s, QStringLiteral("the page was not ready within %1 seconds")
                                    .arg((kLoadTimeoutMs + kQrTimeoutMs) / 1000));
            });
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
    QString summary = QStringLiteral("Converted %1 of %2 documents in %3 s")
                          .arg(m_converted)
                          .arg(m_total)
                          .arg(seconds, 0, 'f', 1);
    if (m_converted > 0 && seconds > 0)
        summary += QStringLiteral(" (%1 per second)").arg(m_converted / seconds, 0, 'f', 1);
    QStringList notes;
    if (m_failed > 0)
        notes << QStringLiteral("%1 failed").arg(m_failed);
    if (m_skipped > 0)
        notes << QStringLiteral("%1 skipped").arg(m_skipped);
    const int notStarted = m_total - m_converted - m_failed - m_skipped;
    if (notStarted > 0)
        notes << QStringLiteral("%1 not started after the failure (use --keep-going)")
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
