#pragma once

#include "base/Result.h"
#include "settings/DocumentKind.h"

#include <QByteArray>
#include <QString>

namespace brisolt {

struct ActiveFolders;
class DesignSession;
class FileDialogs;
class MessageBoxes;

// Saves the kind's template buffer, as the last preview left it, to the ticked targets: a file of
// the user's choice, the host application's preview stylesheet and its sending stylesheet; logs
// each target and shows the closing message. A design that is not usable (checkDesignUsable: a
// lone "&" or broken markup the user typed, a template that does not render the sample) goes to
// none of the targets, the user's own file included, so no broken stylesheet is ever written.
// Succeeds when the save ran to its end (the caller then hides both save panels); fails with the
// text for the error box when the design was refused or a write failed (panels stay open). Blocks
// while the render worker checks the design; the window uses the two halves below instead.
Result<void> saveDesign(DesignSession& session, DocumentKind kind, FileDialogs& dialogs,
                        MessageBoxes& messages);

// The second half of a save, for a caller that ran the design check itself (asynchronously):
// writes `bytes`, which passed the check, to the kind's ticked targets as saveDesign does.
Result<void> writeCheckedDesign(DesignSession& session, DocumentKind kind, const QByteArray& bytes,
                                FileDialogs& dialogs, MessageBoxes& messages);

// The error a save refused by the design check reports, `problem` being the check's text.
QString refusedDesignMessage(const QString& problem);

// The host application's preview stylesheet of a kind (`dir_Skin` + "e-fatura/efatura-temp.XSLT"
// or "e-fatura/eirsaliye-temp.XSLT"): what a save to the preview target writes, and what the
// document viewer offers as "Kendi tasarımım".
QString previewStylesheetPath(const ActiveFolders& folders, DocumentKind kind);

} // namespace brisolt
