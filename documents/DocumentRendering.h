#pragma once

#include "preview/Renderer.h"

namespace brisolt {

class ReceivedDocument;
struct ChosenStylesheet;

// Renders a received document with the stylesheet chosen for it: the readable page of our own,
// or the document transformed by the chosen stylesheet through the hardened renderer (no
// network, no file reads but the stylesheet's own, no writes, operation limits). A stylesheet that
// tries to read another file fails with an error page; nothing of that file reaches the result.
RenderResult renderReceivedDocument(const ReceivedDocument& document,
                                    const ChosenStylesheet& chosen);

} // namespace brisolt
