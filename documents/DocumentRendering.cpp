#include "documents/DocumentRendering.h"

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

} // namespace brisolt
