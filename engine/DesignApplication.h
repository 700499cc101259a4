#pragma once

#include "base/Result.h"
#include "settings/DocumentKind.h"

#include <QString>

namespace brisolt {

class DesignSession;
class MessageBoxes;

// Designs the kind's stylesheet from the session's settings: reloads the template
// (loadCurrentTemplate), writes the logo, signature, bottom-notes, QR and customer blocks into
// their marker places (designStylesheet, with the picture files) and writes the kind's temporary
// stylesheet. Refused pictures are reported through `messages` and the run goes
// on. Fails when a step fails (unreadable template, damaged picture, unwritable temporary
// stylesheet); the buffer then holds the text as far as it was rewritten.
Result<void> ApplyDesign(DesignSession& session, DocumentKind kind, MessageBoxes& messages);

} // namespace brisolt
