#pragma once

#include "base/Result.h"
#include "settings/DocumentKind.h"

#include <QByteArray>
#include <QString>

namespace brisolt {

class DesignSession;

// The text a design of `kind` starts from when there is no template file: the built-in copy of
// the kind's stylesheet, decoded.
QString builtinTemplateText(DocumentKind kind);

// The text a design of `kind` starts from when the template file holds `bytes`: the bytes decoded
// as a text file, and for the despatch kind taken through the cleaned base64 form, which drops
// every U+FEFF that stands at a three-byte boundary of the file.
QString templateTextOfFile(DocumentKind kind, const QByteArray& bytes);

// Fills the kind's template buffer with a fresh copy of its stylesheet. When the kind's template
// file exists it is loaded and becomes the kind's built-in copy for the rest of the run (the
// despatch kind then re-reads the buffer through that base64 form); otherwise the buffer gets the
// decoded built-in copy. Fails ("<file>: <reason>") when the template file cannot be read; the
// buffer then keeps its previous text.
Result<void> loadCurrentTemplate(DesignSession& session, DocumentKind kind);

} // namespace brisolt
