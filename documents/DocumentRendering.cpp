#include "documents/DocumentRendering.h"

#include "documents/DocumentInputs.h"
#include "documents/ReadablePage.h"
#include "documents/ReceivedDocument.h"
#include "documents/StylesheetChoice.h"
#include "preview/RenderService.h"

namespace brisolt {

namespace {

// Every stylesheet of a received document is untrusted; this is the one place it is applied: in
// the render worker, under its memory and time caps, so that a hostile stylesheet can neither take
// the program's memory nor crash or hang it.
RenderResult hardenedTransform(const QByteArray& xml, const QByteArray& stylesheet,
                               const QString& stylesheetPath)
{
    return RenderService::shared().render(RenderJob::bytes(xml, stylesheet, stylesheetPath));
}

} // namespace

RenderResult renderReceivedDocument(const ReceivedDocument& document,
                                    const ChosenStylesheet& chosen)
{
    if (chosen.source == ChosenStylesheet::Source::ReadablePage) {
        RenderResult r;
        r.ok = true;
        r.kind = RenderKind::Transformed;
        r.html = readablePage(document);
        return r;
    }
    return hardenedTransform(document.bytes(), chosen.stylesheet, chosen.stylesheetPath);
}

QList<ListedDocument> listDocuments(const InputCollection& inputs, const InputLimits& limits)
{
    QList<ListedDocument> listed;
    for (const InputDocument& input : inputs.documents) {
        const LoadedInput loaded = loadInput(input, limits);
        if (loaded.status != LoadedInput::Status::Loaded) {
            ListedDocument entry;
            entry.input = input;
            entry.status = loaded.status == LoadedInput::Status::Skipped
                               ? PreparedDocument::Status::Skipped
                               : PreparedDocument::Status::Failed;
            entry.reason = loaded.reason;
            listed.append(entry);
            continue;
        }
        for (const LoadedDocument& document : loaded.documents) {
            ListedDocument entry;
            entry.input = document.input;
            ReceivedDocument::Outcome outcome = ReceivedDocument::Outcome::Broken;
            const std::unique_ptr<ReceivedDocument> read = ReceivedDocument::read(
                document.bytes, document.input.filePath, &outcome, &entry.reason);
            if (read) {
                entry.status = PreparedDocument::Status::Ready;
                entry.summary = read->summary();
            } else if (outcome == ReceivedDocument::Outcome::NotUblTr) {
                entry.status = PreparedDocument::Status::Skipped;
            }
            listed.append(entry);
        }
    }
    for (const InputProblem& problem : inputs.failures) {
        ListedDocument entry;
        entry.input.displayName = problem.displayName;
        entry.reason = problem.reason;
        listed.append(entry);
    }
    for (const InputProblem& problem : inputs.skipped) {
        ListedDocument entry;
        entry.input.displayName = problem.displayName;
        entry.status = PreparedDocument::Status::Skipped;
        entry.reason = problem.reason;
        listed.append(entry);
    }
    return listed;
}

PreparedDocument prepareDocument(const InputDocument& input, const StylesheetRequest& request,
                                 const InputLimits& limits)
{
    LoadedDocument loaded;
    loaded.input = input;
    PreparedDocument failed;
    if (!loadInputDocument(input, &loaded.bytes, &failed.reason, limits))
        return failed;
    return prepareLoadedDocument(loaded, request);
}

PreparedDocument prepareLoadedDocument(const LoadedDocument& loaded,
                                       const StylesheetRequest& request)
{
    PreparedDocument prepared;
    ReceivedDocument::Outcome outcome = ReceivedDocument::Outcome::Broken;
    const std::unique_ptr<ReceivedDocument> document =
        ReceivedDocument::read(loaded.bytes, loaded.input.filePath, &outcome, &prepared.reason);
    if (!document) {
        prepared.status = outcome == ReceivedDocument::Outcome::NotUblTr
                              ? PreparedDocument::Status::Skipped
                              : PreparedDocument::Status::Failed;
        return prepared;
    }
    prepared.summary = document->summary();
    ChosenStylesheet chosen;
    if (!chooseStylesheet(*document, request, &chosen, &prepared.reason))
        return prepared;
    prepared.stylesheetLabel = chosen.label;
    prepared.stylesheetNote = chosen.note;
    prepared.page = renderReceivedDocument(*document, chosen);
    if (!prepared.page.ok) {
        prepared.reason = prepared.page.error;
        return prepared;
    }
    prepared.status = PreparedDocument::Status::Ready;
    return prepared;
}

} // namespace brisolt
