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
        ListedDocument entry;
        entry.input = input;
        QByteArray bytes;
        if (!loadInputDocument(input, &bytes, &entry.reason, limits)) {
            listed.append(entry);
            continue;
        }
        ReceivedDocument::Outcome outcome = ReceivedDocument::Outcome::Broken;
        const std::unique_ptr<ReceivedDocument> document =
            ReceivedDocument::read(bytes, input.filePath, &outcome, &entry.reason);
        if (document) {
            entry.status = PreparedDocument::Status::Ready;
            entry.summary = document->summary();
        } else if (outcome == ReceivedDocument::Outcome::NotUblTr) {
            entry.status = PreparedDocument::Status::Skipped;
        }
        listed.append(entry);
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
    PreparedDocument prepared;
    QByteArray bytes;
    if (!loadInputDocument(input, &bytes, &prepared.reason, limits))
        return prepared;
    ReceivedDocument::Outcome outcome = ReceivedDocument::Outcome::Broken;
    const std::unique_ptr<ReceivedDocument> document =
        ReceivedDocument::read(bytes, input.filePath, &outcome, &prepared.reason);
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
    prepared.page = renderReceivedDocument(*document, chosen);
    if (!prepared.page.ok) {
        prepared.reason = prepared.page.error;
        return prepared;
    }
    prepared.status = PreparedDocument::Status::Ready;
    return prepared;
}

} // namespace brisolt
