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
    // Only a regular file counts: a folder of that name is no template, and a pipe or device
    // would block or never end.
    if (info.exists() && info.isFile()) {
        // The file is read once, so the buffer and the new built-in copy come from the same bytes,
        // and a file that cannot be read leaves both as they were.
        QByteArray bytes;
        if (!readWholeFile(templateFile, &bytes, error))
            return false;
        buffer.setText(textFromFileBytes(bytes));
        session.setBuiltinCopy(kind, fileBytesToBase64(bytes));
        // The despatch kind takes its text through the cleaned base64 form, which drops every
        // U+FEFF that stands at a three-byte boundary of the file.
        if (kind == DocumentKind::Despatch)
            buffer.setText(base64ToText(session.builtinCopy(kind)));
        return true;
    }
    buffer.setText(base64ToText(session.builtinCopy(kind)));
    return true;
}

} // namespace brisolt
