/*
 * Turns one input into either entries for the viewer's list or a PreparedDocument with its
 * rendered page. Preparation has two halves. prepareLoadedPage loads nothing itself: it parses the
 * bytes with ReceivedDocument::read, chooses a stylesheet, and either builds the readable page on
 * the spot or leaves a RenderJob. finishPage then folds the render worker's result into the
 * outcome. completePage joins the halves on the calling thread, while preparationAsync runs the
 * first in documentPool() and the second through RenderService::renderAsync. Status fields start
 * as Failed, so every early return that sets no status reports a failure.
 */
#include "documents/DocumentRendering.h"

#include "base/WorkThreads.h"
#include "documents/DocumentInputs.h"
#include "documents/ReadablePage.h"
#include "documents/ReceivedDocument.h"
#include "documents/StylesheetChoice.h"
#include "worker/RenderService.h"

#include <QFutureWatcher>
#include <QPromise>

namespace brisolt {

namespace {

// Every stylesheet of a received document is untrusted; this is the one place it is applied: in
// the render worker, under its memory and time caps, so that a hostile stylesheet can neither take
// the program's memory nor crash or hang it.
RenderResult hardenedTransform(const RenderJob& job)
{
    // Waits for the shared render service's result of the job; renderReceivedDocument and
    // completePage reach the worker through here, while preparationAsync calls renderAsync
    // directly.
    return RenderService::shared().render(job);
}

} // namespace

RenderResult renderReceivedDocument(const ReceivedDocument& document,
                                    const ChosenStylesheet& chosen)
{
    // The readable page needs no stylesheet: it is built in this process from the parsed document,
    // never goes to the worker, and is reported like a successful transformation.
    if (chosen.source == ChosenStylesheet::Source::ReadablePage) {
        RenderResult r;
        r.ok = true;
        r.kind = RenderKind::Transformed;
        r.html = readablePage(document);
        return r;
    }
    // The worker gets the document's raw bytes, not the parsed tree, together with the stylesheet
    // and its path.
    return hardenedTransform(
        RenderJob::bytes(document.bytes(), chosen.stylesheet, chosen.stylesheetPath));
}

QString problemText(const QString& lead, const QString& detail)
{
    // Examples: ("Dosya okunamadı", "  x  ") gives "Dosya okunamadı\nAyrıntı: x"; a detail equal
    // to the lead after trimming gives the lead alone; an empty lead gives the trimmed detail,
    // which may itself be empty.
    const QString trimmed = detail.trimmed();
    if (lead.isEmpty())
        return trimmed;
    if (trimmed.isEmpty() || trimmed == lead)
        return lead;
    return lead + QStringLiteral("\nAyrıntı: ") + trimmed;
}

namespace {

// The list entry of one loaded document.
ListedDocument listLoaded(const LoadedDocument& loaded)
{
    ListedDocument entry;
    entry.input = loaded.input;
    // Only a NotUblTr outcome turns a failed read into Skipped; any other outcome leaves the entry
    // at its default Failed status.
    ReceivedDocument::Outcome outcome = ReceivedDocument::Outcome::Broken;
    // On failure the reader fills the entry's reason and lead through the pointers, so they need
    // no copying here.
    const std::unique_ptr<ReceivedDocument> document = ReceivedDocument::read(
        loaded.bytes, loaded.input.filePath, &outcome, &entry.reason, &entry.lead);
    if (document) {
        entry.status = Status::Done;
        entry.summary = document->summary();
    } else if (outcome == ReceivedDocument::Outcome::NotUblTr) {
        entry.status = Status::Skipped;
    }
    return entry;
}

} // namespace

QList<ListedDocument> listInput(const InputDocument& input, const InputLimits& limits)
{
    const LoadedInput loaded = loadInput(input, limits);
    // A failed load yields one entry for the whole input. Skipped keeps the loader's reason with
    // no lead; any other status becomes Failed with a fixed lead.
    if (loaded.status != Status::Done) {
        ListedDocument entry;
        entry.input = input;
        entry.reason = loaded.reason;
        if (loaded.status == Status::Skipped) {
            entry.status = Status::Skipped;
        } else {
            entry.status = Status::Failed;
            entry.lead = QStringLiteral("Dosya okunamadı");
        }
        return {entry};
    }
    QList<ListedDocument> listed;
    // One entry per loaded document, in the loader's order, so an input carrying several documents
    // gives several rows.
    for (const LoadedDocument& document : loaded.documents)
        listed.append(listLoaded(document));
    return listed;
}

QList<ListedDocument> listProblems(const InputCollection& inputs)
{
    QList<ListedDocument> listed;
    // Failures come before skipped members. Failures keep the default Failed status, and only the
    // display name of each input is filled.
    for (const InputProblem& problem : inputs.failures) {
        ListedDocument entry;
        entry.input.displayName = problem.displayName;
        entry.reason = problem.reason;
        entry.lead = QStringLiteral("Dosya açılamadı");
        listed.append(entry);
    }
    for (const InputProblem& problem : inputs.skipped) {
        ListedDocument entry;
        entry.input.displayName = problem.displayName;
        entry.status = Status::Skipped;
        entry.reason = problem.reason;
        entry.lead = QStringLiteral("XML belgesi değil, atlandı");
        listed.append(entry);
    }
    return listed;
}

namespace {

QString choiceLead(const StylesheetRequest& request)
{
    // Auto and Builtin fall through to the generic lead, as would any mode value the switch does
    // not name.
    switch (request.mode) {
    case StylesheetMode::File:
        return QStringLiteral("Tasarım dosyası okunamadı");
    case StylesheetMode::Embedded:
        return QStringLiteral("Belgede gömülü tasarım yok");
    case StylesheetMode::Auto:
    case StylesheetMode::Builtin:
        break;
    }
    return QStringLiteral("Belgenin tasarımı hazırlanamadı");
}

PagePreparation prepareLoadedPage(const LoadedDocument& loaded, const StylesheetRequest& request,
                                  PagePurpose purpose)
{
    PagePreparation preparation;
    PreparedDocument& prepared = preparation.prepared;
    // Starts as Broken so that only an explicit NotUblTr from the reader yields Skipped below;
    // everything else is Failed.
    ReceivedDocument::Outcome outcome = ReceivedDocument::Outcome::Broken;
    const std::unique_ptr<ReceivedDocument> document = ReceivedDocument::read(
        loaded.bytes, loaded.input.filePath, &outcome, &prepared.reason, &prepared.lead);
    if (!document) {
        prepared.status =
            outcome == ReceivedDocument::Outcome::NotUblTr ? Status::Skipped : Status::Failed;
        return preparation;
    }
    // Filled before the stylesheet is chosen, so a document that was read but could not be styled
    // still shows its summary.
    prepared.summary = document->summary();
    const Result<ChosenStylesheet> choice = chooseStylesheet(*document, request);
    // The status stays at its default Failed; the library's error becomes the reason, and the lead
    // depends on which mode was asked for.
    if (!choice) {
        prepared.reason = choice.error();
        prepared.lead = choiceLead(request);
        return preparation;
    }
    const ChosenStylesheet& chosen = choice.value();
    prepared.stylesheetLabel = chosen.label;
    prepared.stylesheetNote = chosen.note;
    // The readable page is made right here, with no worker involved, so this path is finished and
    // carries no job.
    if (chosen.source == ChosenStylesheet::Source::ReadablePage) {
        prepared.page = renderReceivedDocument(*document, chosen);
        prepared.status = Status::Done;
        return preparation;
    }
    // With a job set, the status stays Failed until finishPage sees a successful render result.
    preparation.job = RenderJob::bytes(document->bytes(), chosen.stylesheet, chosen.stylesheetPath);
    // Only a page meant for printing gets the QR code as a picture; a page to be shown keeps what
    // RenderJob::bytes set.
    if (purpose == PagePurpose::Print)
        preparation.job->qrPicture = chosen.qrPicture;
    return preparation;
}

} // namespace

PagePreparation preparePage(const InputDocument& input, const StylesheetRequest& request,
                            const InputLimits& limits, PagePurpose purpose)
{
    LoadedDocument loaded;
    loaded.input = input;
    Result<QByteArray> bytes = loadInputDocument(input, limits);
    // A load failure returns before any parsing: status Failed, no summary, no job.
    if (!bytes) {
        PagePreparation preparation;
        preparation.prepared.reason = bytes.error();
        preparation.prepared.lead = QStringLiteral("Dosya okunamadı");
        return preparation;
    }
    loaded.bytes = std::move(bytes).value();
    return prepareLoadedPage(loaded, request, purpose);
}

PreparedDocument finishPage(PagePreparation preparation, const RenderResult& page)
{
    PreparedDocument prepared = std::move(preparation.prepared);
    // The page is kept even when it failed, so the readable error page can still be shown
    // alongside the reason.
    prepared.page = page;
    if (!page.ok) {
        prepared.reason = page.error;
        prepared.lead = QStringLiteral("Tasarım uygulanamadı");
        return prepared;
    }
    prepared.status = Status::Done;
    return prepared;
}

namespace {

PreparedDocument completePage(PagePreparation preparation)
{
    // Without a job the first half is already final (skipped, failed or readable page), so no
    // render is needed.
    if (!preparation.job)
        return std::move(preparation.prepared);
    const RenderResult page = hardenedTransform(*preparation.job);
    return finishPage(std::move(preparation), page);
}

} // namespace

PreparedDocument prepareLoadedDocument(const LoadedDocument& loaded,
                                       const StylesheetRequest& request, PagePurpose purpose)
{
    // Blocks the caller until the worker has transformed the document, when a job is needed.
    return completePage(prepareLoadedPage(loaded, request, purpose));
}

namespace {

// Runs `prepare` in a pool thread and its transformation in the worker; `done` as above.
void preparationAsync(std::function<PagePreparation()> prepare, QObject* context,
                      std::function<void(const PreparedDocument&)> done)
{
    // The watcher lives with `context` in this thread; the pool's thread only fulfils the
    // promise, so nothing of `context` is touched there, and a context destroyed meanwhile takes
    // the watcher and with it the delivery.
    auto promise = std::make_shared<QPromise<PagePreparation>>();
    // Parented to `context`, so destroying the context also destroys the watcher and its
    // connection, and `done` is then never called.
    auto* watcher = new QFutureWatcher<PagePreparation>(context);
    // Using the watcher as the connection's context makes the lambda run in the watcher's thread,
    // not in the pool thread that fulfils the promise.
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, context, done = std::move(done)] {
                         // Deletion is only scheduled, so the watcher and its future stay usable
                         // for the rest of this lambda.
                         watcher->deleteLater();
                         // A promise finished without a result delivers nothing: `done` is not
                         // called.
                         if (watcher->future().resultCount() == 0)
                             return;
                         PagePreparation preparation = watcher->future().result();
                         if (!preparation.job) {
                             done(preparation.prepared);
                             return;
                         }
                         // Copied out before the reset, so the preparation captured by the
                         // callback no longer holds the document's bytes.
                         const RenderJob job = *preparation.job;
                         // The job's bytes go to the worker; the preparation keeps none.
                         preparation.job.reset();
                         RenderService::shared().renderAsync(
                             job, context,
                             [preparation = std::move(preparation), done](const RenderResult& r) {
                                 done(finishPage(preparation, r));
                             });
                     });
    watcher->setFuture(promise->future());
    // The watcher is attached and the promise started before the task is queued, so the pool task
    // only has to add the result and finish.
    promise->start();
    // The task holds the promise through the shared pointer, so the promise stays alive after this
    // function returns.
    documentPool().start([promise, prepare = std::move(prepare)] {
        // Finishing after the result is added raises the watcher's finished signal with exactly
        // one result available.
        promise->addResult(prepare());
        promise->finish();
    });
}

} // namespace

void prepareDocumentAsync(const InputDocument& input, const StylesheetRequest& request,
                          QObject* context, std::function<void(const PreparedDocument&)> done,
                          const InputLimits& limits, PagePurpose purpose)
{
    // Input, request and limits are copied into the task, so it does not depend on how long the
    // caller's objects live.
    preparationAsync(
        [input, request, limits, purpose] { return preparePage(input, request, limits, purpose); },
        context, std::move(done));
}

void prepareLoadedDocumentAsync(LoadedDocument document, const StylesheetRequest& request,
                                QObject* context, std::function<void(const PreparedDocument&)> done,
                                PagePurpose purpose)
{
    // The loaded document is moved into the task, which then owns its bytes until the preparation
    // runs.
    preparationAsync([document = std::move(document), request,
                      purpose] { return prepareLoadedPage(document, request, purpose); },
                     context, std::move(done));
}

} // namespace brisolt
