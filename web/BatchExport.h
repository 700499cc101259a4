#pragma once

#include "documents/DocumentRendering.h"
#include "documents/OutputNames.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brisolt {

class PreviewWebView;
struct PageExportResult;

// One document of a batch: an input still to be read (an envelope gives each of its business
// documents), or a document the viewer's list read already.
struct BatchItem {
    InputDocument input;
    // The stylesheet the document is shown with.
    StylesheetRequest stylesheet;
    // Set for a document read already: a document that is not Ready is reported from it without
    // reading it again, and a Ready one is named by its number before the batch starts.
    std::optional<ListedDocument> listed;
};

// What the batch writes for each document, named by the document: <name>.pdf, .png, .html.
struct BatchFormats {
    bool pdf = false;
    bool png = false;
    bool html = false; // the rendered page with its Content-Security-Policy (savedPageBytes())
    bool needsWebEngine() const { return pdf || png; }
};

// What happens when an output's name is taken in the output folder already (a file, a link, a
// dangling link: each counts as taken, and is never followed).
enum class ExistingOutputs {
    Overwrite,    // the document's outputs replace the files there
    Skip,         // the document is skipped and the files kept
    NextFreeName, // the document is named with the next free "-2", "-3", ... (OutputNamer)
};

// A document that was not written, and why.
struct BatchProblem {
    enum class Step {
        Input,    // the input could not be read, or holds no business document
        Document, // the document could not be read, is no UBL-TR document, or was not rendered
        Export,   // the page could not be made into a PDF or a picture
        Write,    // the outputs could not be written
        Existing, // an output of its name is in the folder and was kept (ExistingOutputs::Skip)
    };
    QString displayName;
    Step step = Step::Document;
    // Document, Input: a Turkish line, the library's own words after "\nAyrıntı: " (problemText());
    // Export: the export's reason, a failing script's message after it; Write: the file's error;
    // Existing: the file names kept, ", " between them.
    QString reason;
};

// The time the documents of a batch spent in each step, summed over the documents, in
// milliseconds of wall-clock time; documents worked on side by side count each.
struct BatchTimes {
    qint64 prepare = 0; // reading, choosing the stylesheet and transforming in the render worker
    qint64 load = 0;    // the page's load in the browser (PageExportTimes)
    qint64 qrWait = 0;
    qint64 printPrepare = 0; // print rules and QR redraw (PageExportTimes::prepare)
    qint64 print = 0;
    qint64 picture = 0;
    qint64 write = 0; // writing the outputs
    int exported = 0; // documents whose page was exported
};

struct BatchSummary {
    int total = 0;      // documents of the batch (an envelope counts as the documents it holds)
    int written = 0;    // documents whose outputs were written
    int movedAside = 0; // of those, named with "-2", "-3", ... (ExistingOutputs::NextFreeName)
    QList<BatchProblem> skipped;
    QList<BatchProblem> failed;
    bool cancelled = false;
    qint64 elapsedMs = 0;
    BatchTimes times;
    // Documents never started: after cancel(), or after a failure when the batch stops at one.
    int notStarted() const { return total - written - int(skipped.size()) - int(failed.size()); }
};

// The one batch export of the tool, behind `brisolt-cli convert` and the viewer's "Tümünü PDF
// olarak kaydet": takes the documents in order, reads and renders each
// (prepareLoadedDocumentAsync() for an input, prepareDocumentAsync() for a listed document; both
// off the event loop, the transformation in the render worker), names it (OutputNamer, in the order
// of the documents, so the names do not depend on which finishes first), exports its page through
// PageExport on a preview browser of its own and writes its outputs all or none, each through a
// temporary file renamed into place. Reports every document as it ends, progress and, at the end,
// the summary; the callers only show them.
//
// Runs from the event loop: start() returns at once and finished() comes later, always. Without
// PDF or PNG no browser (no widget) is made, so a batch of HTML pages runs under a
// QCoreApplication. With them, setBrowsers() browsers export pages at the same time (one for a
// picture: PageExport grabs it with local event loops).
class BatchExport : public QObject
{
    Q_OBJECT

public:
    explicit BatchExport(QObject* parent = nullptr);
    ~BatchExport() override;

    void setDocuments(QList<BatchItem> items);
    // The documents of collected inputs, for the stylesheet `request`: the inputs that could not
    // be read first, then the skipped archive members, then the documents (to be read).
    void setInputs(const InputCollection& inputs, const StylesheetRequest& request);
    // The folder is made when it is missing; finished() reports a failure when it cannot be.
    void setOutputFolder(const QString& folder) { m_folder = folder; }
    void setFormats(BatchFormats formats) { m_formats = formats; }
    void setExistingOutputs(ExistingOutputs policy) { m_existing = policy; }
    // Preview browsers that export at the same time (at least 1; at most one per document). The
    // default is one per processor core.
    void setBrowsers(int count) { m_browserCount = count; }
    // After the first failure no further document is started.
    void setStopAtFailure(bool stop) { m_stopAtFailure = stop; }
    // How a listed document that could not be rendered is described (the viewer names its
    // stylesheet choice); problemText(lead, reason) without one.
    void setDocumentProblemText(
        std::function<QString(const BatchItem& item, const PreparedDocument& prepared)> text)
    {
        m_problemText = std::move(text);
    }

    // The file names (with extension) of the listed documents' outputs that are taken in the
    // output folder already, in order, as Overwrite and Skip name them: what to ask the user about
    // before start().
    QStringList existingOutputs() const;

    // Starts the batch; returns at once. False when the output folder cannot be made or a batch
    // runs already (nothing is started then; the reason is in error()).
    bool start();
    // No further document starts; those under way end first, then finished() with `cancelled`.
    void cancel();
    // Asked before each document starts: true cancels the batch as cancel() does (a progress
    // dialog cancelled through its cancel() slot says so only when asked).
    void setCancelQuestion(std::function<bool()> cancelled)
    {
        m_cancelQuestion = std::move(cancelled);
    }
    bool isRunning() const { return m_running; }
    const QString& error() const { return m_error; }
    const BatchSummary& summary() const { return m_summary; }

signals:
    // A document's outputs were written: their paths.
    void written(const QString& displayName, const QStringList& files);
    void skipped(const BatchProblem& problem);
    void failed(const BatchProblem& problem);
    // A document was written with a warning (another stylesheet than the one asked for, a page
    // script's failure, a QR code not drawn), in one Turkish line.
    void warning(const QString& displayName, const QString& text);
    // After each document: how many ended, of how many, and the one that ended.
    void progress(int done, int total, const QString& displayName);
    void finished(const BatchSummary& summary);

private:
    struct Job;
    struct Slot;

    void startNext(Slot& slot);
    // The next document ready to export, or none when the batch is through; documents that end
    // before an export (skipped, failed, written without one) are finished here.
    bool takeNext(Slot& slot);
    void documentPrepared(Slot& slot, quint64 generation, const PreparedDocument& document);
    void exportInOrder();
    // Names the document (unless named already), checks its outputs against the policy and either
    // starts its export, writes it at once, or finishes it. True when the slot is busy with it.
    bool exportPrepared(Slot& slot, PreparedDocument prepared);
    void exported(Slot& slot, quint64 generation, const PageExportResult& result);
    bool writeOutputs(const Job& job, const QByteArray& pdf, const QByteArray& png);
    PagePurpose pagePurpose() const;
    // Names the listed Ready documents in order (empty for the others); returns how many were
    // moved aside from a name taken in the folder.
    int nameListed(OutputNamer& namer, QStringList* names) const;
    bool takenInFolder(const QString& name) const;
    QStringList takenOutputs(const QString& name) const;
    void fail(const QString& name, BatchProblem::Step step, const QString& reason);
    void skip(const QString& name, BatchProblem::Step step, const QString& reason);
    void ended(const QString& name);
    bool stopping() const;
    void checkDone();

    QList<BatchItem> m_items;
    QString m_folder;
    BatchFormats m_formats;
    ExistingOutputs m_existing = ExistingOutputs::Overwrite;
    int m_browserCount;
    bool m_stopAtFailure = false;
    std::function<QString(const BatchItem&, const PreparedDocument&)> m_problemText;
    std::function<bool()> m_cancelQuestion;

    bool m_running = false;
    bool m_cancelled = false;
    bool m_finishing = false;
    QString m_error;
    qsizetype m_next = 0;
    QStringList m_listedNames;        // per item: the name of a listed Ready document, else empty
    QQueue<LoadedDocument> m_pending; // documents of an envelope read and not yet exported
    int m_pendingItem = -1;           // the item they came from
    OutputNamer m_namer;
    qint64 m_nextOrder = 0; // Job::order of the next document of an input
    qint64 m_nameTurn = 0;  // Job::order of the next document to be named
    std::vector<std::unique_ptr<Slot>> m_slots;
    QElapsedTimer m_clock;
    BatchSummary m_summary;
};

} // namespace brisolt
