#pragma once

#include "documents/DocumentInputs.h"
#include "documents/InputLimits.h"
#include "documents/ReceivedDocument.h"
#include "documents/StylesheetChoice.h"
#include "preview/Renderer.h"

namespace brisolt {

// Renders a received document with the stylesheet chosen for it: the readable page of our own,
// or the document transformed by the chosen stylesheet through the hardened renderer (no
// network, no file reads but the stylesheet's own, no writes, operation limits). A stylesheet that
// tries to read another file fails with an error page; nothing of that file reaches the result.
// The transformation runs in the render worker (RenderService::shared()), so call this, and
// prepareDocument() below, from the main thread.
RenderResult renderReceivedDocument(const ReceivedDocument& document,
                                    const ChosenStylesheet& chosen);

// One received document made ready to show or convert: read, summarised, its stylesheet chosen
// and its page rendered.
struct PreparedDocument {
    enum class Status {
        Ready,   // `page` holds the rendered page
        Skipped, // well-formed XML that is no UBL-TR document; `reason` says what it is
        Failed,  // unreadable, not well-formed, no stylesheet to be had, or the rendering failed
    };
    Status status = Status::Failed;
    QString reason;          // why it was skipped or failed, one line or a few
    DocumentSummary summary; // for Ready and for failures after the document was read
    QString stylesheetLabel; // ChosenStylesheet::label, once chosen
    QString stylesheetNote;  // ChosenStylesheet::note: why another stylesheet was used
    RenderResult page;       // for Ready; a readable error page for a failed rendering
};

// A document of the viewer's list: summarised, not rendered yet.
struct ListedDocument {
    InputDocument input;
    // Ready: a UBL-TR document (`summary` filled); Skipped: no UBL-TR document; Failed: an input
    // that could not be read (then `input` names it and holds nothing else).
    PreparedDocument::Status status = PreparedDocument::Status::Failed;
    QString reason;
    DocumentSummary summary;
};

// Reads and summarises every document of `inputs` (the archives' refused members and unreadable
// inputs included, as failures) in the order found. An envelope is listed as its business
// documents, each under its own name (loadInput()); an envelope without one is listed as skipped
// with the reason.
QList<ListedDocument> listDocuments(const InputCollection& inputs, const InputLimits& limits = {});

// Loads, reads, chooses and renders one document (a pure step apart from reading the document's
// file and the stylesheet files it names).
PreparedDocument prepareDocument(const InputDocument& input, const StylesheetRequest& request,
                                 const InputLimits& limits = {});
// The same for a document whose bytes are already loaded (a document of loadInput()).
PreparedDocument prepareLoadedDocument(const LoadedDocument& document,
                                       const StylesheetRequest& request);

} // namespace brisolt
