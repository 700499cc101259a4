#pragma once

#include "base/Result.h"
#include "settings/DocumentKind.h"

#include <QString>

namespace brisolt {

class DesignSession;
class FileDialogs;
class MessageBoxes;
class PreviewBrowser;

// How a command that asks the user first ended, when no error ended it. An error gives the
// command's failure instead, with the text for the general error box.
enum class CommandResult {
    Done,      // ran to its end
    Cancelled, // the user cancelled a dialog; nothing happened
};

// The preview of one kind: designs the stylesheet (ApplyDesign), loads the sample document file or
// the built-in sample, shows the style message (invoice only), inserts the xml-stylesheet
// instruction, writes the temporary document and navigates `browser` to it. When it succeeds the
// caller enables the kind's save button; a failure holds the text for the general error box.
Result<void> runPreview(DesignSession& session, DocumentKind kind, MessageBoxes& messages,
                        PreviewBrowser& browser);

// The own-file command: asks for an XML file, copies it over the kind's sample document file and
// runs the kind's preview.
Result<CommandResult> runOwnFilePreview(DesignSession& session, DocumentKind kind,
                                        FileDialogs& dialogs, MessageBoxes& messages,
                                        PreviewBrowser& browser);

} // namespace brisolt
