#pragma once

#include "base/Status.h"
#include "documents/DocumentInputs.h"
#include "documents/InputLimits.h"
#include "documents/ReceivedDocument.h"
#include "documents/StylesheetChoice.h"
#include "render/Renderer.h"
#include "worker/RenderService.h"

#include <QObject>

#include <functional>
#include <optional>

namespace brisolt {

// Renders a received document with the stylesheet chosen for it: the readable page of our own,
// or the document transformed by the chosen stylesheet through the hardened renderer (no
// network, no file reads but the stylesheet's own, no writes, operation limits). A stylesheet that
// tries to read another file fails with an error page; nothing of that file reaches the result.
// The transformation runs in the render worker (RenderService::shared()), so call this, and
// prepareLoadedDocument() below, from the main thread; they block it while the worker transforms.
// The window uses prepareDocumentAsync() instead.
RenderResult renderReceivedDocument(const ReceivedDocument& document,
                                    const ChosenStylesheet& chosen);

// One received document made ready to show or convert: read, summarised, its stylesheet chosen
// and its page rendered.
struct PreparedDocument {
    // Done: `page` holds the rendered page; Skipped: well-formed XML that is no UBL-TR document,
    // `reason` says what it is; Failed: unreadable, not well-formed, no stylesheet to be had, or
    // the rendering failed.
    Status status = Status::Failed;
    QString reason;          // why it was skipped or failed, in the library's words
    QString lead;            // the same in one Turkish line, for the user to read first
    DocumentSummary summary; // for Done and for failures after the document was read
    QString stylesheetLabel; // ChosenStylesheet::label, once chosen
    QString stylesheetNote;  // ChosenStylesheet::note: why another stylesheet was used
    RenderResult page;       // for Done; a readable error page for a failed rendering
};

// What a document's page is made for: to be shown or saved as the stylesheet makes it, or only to
// be printed (a PDF), where the built-in designs' QR code comes as a picture drawn at transform
// time and the page runs no script (ChosenStylesheet::qrPicture, RenderResult::qrPicture).
enum class PagePurpose { Show, Print };

// A document of the viewer's list: summarised, not rendered yet.
struct ListedDocument {
    InputDocument input;
    // Done: a UBL-TR document (`summary` filled); Skipped: no UBL-TR document; Failed: an input
    // that could not be read (then `input` names it and holds nothing else).
    Status status = Status::Failed;
    QString reason; // in the library's words
    QString lead;   // in one Turkish line
    DocumentSummary summary;
};

// A problem as the user reads it: the Turkish line, then the library's text after "Ayrıntı:" on a
// line of its own (left out when there is none or it says the same).
QString problemText(const QString& lead, const QString& detail);

// The list entries of one input: an envelope gives its business documents, each under its own
// name (loadInput()), and one without any is listed as skipped with the reason.
QList<ListedDocument> listInput(const InputDocument& input, const InputLimits& limits = {});
// The list entries of the inputs that gave no document: the failures, then the skipped members.
QList<ListedDocument> listProblems(const InputCollection& inputs);

// Reads, chooses and renders one document whose bytes are already loaded (a document of
// loadInput()); a pure step apart from reading the stylesheet files it names. Blocks until the
// render worker is done.
PreparedDocument prepareLoadedDocument(const LoadedDocument& document,
                                       const StylesheetRequest& request,
                                       PagePurpose purpose = PagePurpose::Show);

// A document read and its stylesheet chosen: everything of preparing it but the transformation,
// which only the render worker runs.
struct PagePreparation {
    PreparedDocument prepared;    // the outcome, unless `job` is set
    std::optional<RenderJob> job; // the transformation still to run
};
// The first half of preparing a document from its input (loading it included); safe on any
// thread (it reads files and parses, nothing else).
PagePreparation preparePage(const InputDocument& input, const StylesheetRequest& request,
                            const InputLimits& limits = {},
                            PagePurpose purpose = PagePurpose::Show);
// The second half: the preparation completed with the worker's result of its job.
PreparedDocument finishPage(PagePreparation preparation, const RenderResult& page);

// Loads, reads, chooses and renders one document without waiting: reading, parsing and choosing
// (preparePage()) run in a thread of documentPool() (base/WorkThreads.h) and the transformation
// in the render worker (RenderService::shared().renderAsync()), so the calling thread, the main
// thread, never waits. `done` is called from its event loop, unless `context` was destroyed
// before.
void prepareDocumentAsync(const InputDocument& input, const StylesheetRequest& request,
                          QObject* context, std::function<void(const PreparedDocument&)> done,
                          const InputLimits& limits = {}, PagePurpose purpose = PagePurpose::Show);
// The same for a document whose bytes are loaded already (a document of loadInput()): read and
// chosen in a pool thread, transformed in the worker, `done` from the event loop.
void prepareLoadedDocumentAsync(LoadedDocument document, const StylesheetRequest& request,
                                QObject* context, std::function<void(const PreparedDocument&)> done,
                                PagePurpose purpose = PagePurpose::Show);

} // namespace brisolt
