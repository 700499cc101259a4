#include "engine/DesignApplication.h"

#include "engine/BuiltinResources.h"
#include "engine/DesignSession.h"
#include "engine/StylesheetDesign.h"
#include "engine/TemplateSource.h"

namespace brisolt {

bool ApplyDesign(DesignSession& session, DocumentKind kind, MessageBoxes& messages, QString* error)
{
    if (!loadCurrentTemplate(session, kind, error))
        return false;
    TemplateBuffer& buffer = session.buffer(kind);
    PictureFiles pictures(messages);
    QString progress;
    const Result<QString> designed = designStylesheet(buffer.text(), customerFragment(kind),
                                                      session.settings, kind, pictures, &progress);
    if (!designed) {
        buffer.setText(progress);
        return fail(error, designed.error());
    }
    buffer.setText(designed.value());
    return buffer.saveToFile(temporaryStylesheetPath(session.designFolders(), kind), error);
}

} // namespace brisolt
