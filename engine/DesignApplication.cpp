/*
 * Runs the design command for one kind. It loads the template into the session buffer, rewrites it
 * from the settings with pictures that report refusals through the message boxes, and saves the
 * result to the kind's temporary stylesheet path.
 */
#include "engine/DesignApplication.h"

#include "engine/BuiltinResources.h"
#include "engine/DesignSession.h"
#include "engine/StylesheetDesign.h"
#include "engine/TemplateSource.h"

namespace brisolt {

Result<void> ApplyDesign(DesignSession& session, DocumentKind kind, MessageBoxes& messages)
{
    // A failed load is returned unchanged, and no design step runs.
    if (Result<void> loaded = loadCurrentTemplate(session, kind); !loaded)
        return loaded;
    TemplateBuffer& buffer = session.buffer(kind);
    PictureFiles pictures(messages);
    QString progress;
    const Result<QString> designed = designStylesheet(buffer.text(), customerFragment(kind),
                                                      session.settings, kind, pictures, &progress);
    if (!designed) {
        // The partly rewritten text stays in the buffer, and nothing is saved.
        buffer.setText(progress);
        return Failure(designed.error());
    }
    buffer.setText(designed.value());
    return buffer.saveToFile(temporaryStylesheetPath(session.designFolders(), kind));
}

} // namespace brisolt
