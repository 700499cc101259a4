#pragma once

#include "settings/DocumentKind.h"

#include <QString>

namespace brisolt {

class DesignSession;

// Fills the kind's template buffer with a fresh copy of its stylesheet. When the kind's template
// file exists it is loaded and becomes the kind's built-in copy for the rest of the run (the
// despatch kind then re-reads the buffer through that base64 form); otherwise the buffer gets the
// decoded built-in copy. Returns false with `error` set ("<file>: <reason>") when the template
// file cannot be read; the buffer then keeps its previous text.
bool loadCurrentTemplate(DesignSession& session, DocumentKind kind, QString* error);

} // namespace brisolt
