#include "engine/TemplateSource.h"

#include "base/FileIo.h"
#include "engine/Base64Text.h"
#include "engine/BuiltinResources.h"
#include "engine/DesignSession.h"

#include <QFileInfo>

namespace brisolt {

QString builtinTemplateText(DocumentKind kind)
{
    return base64ToText(builtinCopyFromBytes(builtinStylesheet(kind)));
}

QString templateTextOfFile(DocumentKind kind, const QByteArray& bytes)
{
    if (kind == DocumentKind::Despatch)
        return base64ToText(fileBytesToBase64(bytes));
    return textFromFileBytes(bytes);
}

Result<void> loadCurrentTemplate(DesignSession& session, DocumentKind kind)
{
    TemplateBuffer& buffer = session.buffer(kind);
    const QString templateFile = templateFilePath(session.designFolders(), kind);
    const QFileInfo info(templateFile);
    // Only a regular file counts: a folder of that name is no template, and a pipe or device
    // would block or never end.
    if (info.exists() && info.isFile()) {
        // The file is read once, so the buffer and the new built-in copy come from the same bytes,
        // and a file that cannot be read leaves both as they were.
        const Result<QByteArray> bytes = readFile(templateFile, kMaxInputFileBytes);
        if (!bytes)
            return Failure(bytes.error());
        buffer.setText(templateTextOfFile(kind, bytes.value()));
        session.setBuiltinCopy(kind, fileBytesToBase64(bytes.value()));
        return {};
    }
    buffer.setText(base64ToText(session.builtinCopy(kind)));
    return {};
}

} // namespace brisolt
