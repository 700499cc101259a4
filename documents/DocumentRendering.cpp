#include "documents/DocumentRendering.h"

#include "documents/DocumentInputs.h"
#include "documents/ReadablePage.h"
#include "documents/ReceivedDocument.h"
#include "documents/StylesheetChoice.h"

namespace brisolt {

namespace {

// Every stylesheet of a received document is untrusted; this is the one place it is applied.
RenderResult hardenedTransform(const QByteArray& xml, const QByteArray& stylesheet,
                               const QString& stylesheetPath)
{
    return transformBytes(xml, stylesheet, stylesheetPath);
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
