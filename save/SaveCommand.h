#pragma once

#include "settings/DocumentKind.h"

#include <QString>

namespace brisolt {

struct ActiveFolders;
class DesignSession;
class FileDialogs;
class MessageBoxes;

// Saves the kind's template buffer, as the last preview left it, to the ticked targets: a file of
// the user's choice, the host application's preview stylesheet and its sending stylesheet; logs
// each target and shows the closing message. Returns true when the save ran to its end (the caller
// then hides both save panels); false with `error` set when a write failed (panels stay open).
bool saveDesign(DesignSession& session, DocumentKind kind, FileDialogs& dialogs,
                MessageBoxes& messages, QString* error);

// The host application's preview stylesheet of a kind (`dir_Skin` + "e-fatura/efatura-temp.XSLT"
// or "e-fatura/eirsaliye-temp.XSLT"): what a save to the preview target writes, and what the
// document viewer offers as "Kendi tasarımım".
QString previewStylesheetPath(const ActiveFolders& folders, DocumentKind kind);

} // namespace brisolt
