#include "engine/TemplateSource.h"

#include "engine/Base64Text.h"
#include "engine/DesignSession.h"

#include <QFileInfo>

namespace brisolt {

bool loadCurrentTemplate(DesignSession& session, DocumentKind kind, QString* error)
{
    TemplateBuffer& buffer = session.buffer(kind);
    const QString templateFile = templateFilePath(session.designFolders(), kind);
    const QFileInfo info(templateFile);
    if (info.exists() && info.isFile()) {
        if (!buffer.loadFromFile(templateFile, error))
            return false;
        QString base64;
        if (!fileToBase64(templateFile, &base64, error))
            return false;
        session.setBuiltinCopy(kind, base64);
        if (kind == DocumentKind::Despatch)
            buffer.setText(base64ToText(session.builtinCopy(kind)));
        return true;
    }
    buffer.setText(base64ToText(session.builtinCopy(kind)));
    return true;
}

} // namespace brisolt
