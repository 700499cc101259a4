#pragma once

#include "settings/DocumentKind.h"

#include <QString>

namespace brisolt {

class DesignSession;
class FileDialogs;
class MessageBoxes;
class PreviewBrowser;

// How a command ended.
enum class CommandResult {
    Done,      // ran to its end
    Cancelled, // the user cancelled a dialog; nothing happened
    Failed,    // an error ended it; `error` holds the text for the general error box
};

// The preview of one kind: designs the stylesheet (ApplyDesign), loads the sample document file or
// the built-in sample, shows the style message (invoice only), inserts the xml-stylesheet
// instruction, writes the temporary document and navigates `browser` to it. On Done the caller
// enables the kind's save button.
CommandResult runPreview(DesignSession& session, DocumentKind kind, MessageBoxes& messages,
                         PreviewBrowser& browser, QString* error);

// The own-file command: asks for an XML file, copies it over the kind's sample document file and
// runs the kind's preview.
CommandResult runOwnFilePreview(DesignSession& session, DocumentKind kind, FileDialogs& dialogs,
                                MessageBoxes& messages, PreviewBrowser& browser, QString* error);

} // namespace brisolt
