#include "documents/DefaultDesign.h"

#include "engine/DesignApplication.h"
#include "engine/DesignSession.h"
#include "engine/Interaction.h"
#include "engine/TemplateBuffer.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTemporaryDir>

namespace brisolt {

namespace {

// The default settings name no pictures, so nothing is refused; a message would be dropped.
class SilentMessages : public MessageBoxes
{
public:
    void showMessage(const QString&) override {}
    void showError(const QString&) override {}
};

QByteArray design(DocumentKind kind, QString* error)
{
    // The design step writes into a program folder; a temporary one keeps the user's untouched.
    QTemporaryDir temporary;
    if (!temporary.isValid()) {
        *error =
            QStringLiteral("cannot create a temporary folder: %1").arg(temporary.errorString());
        return QByteArray();
    }
    const std::unique_ptr<DesignSession> session =
        DesignSession::start(temporary.filePath(QStringLiteral("program")),
                             temporary.filePath(QStringLiteral("backup")));
    SilentMessages messages;
    if (!ApplyDesign(*session, kind, messages, error))
        return QByteArray();
    QByteArray designed;
    if (!readWholeFile(temporaryStylesheetPath(session->designFolders(), kind), &designed, error))
        return QByteArray();
    return designed;
}

} // namespace

QByteArray defaultDesignedStylesheet(DocumentKind kind, QString* error)
{
    static QMutex mutex;
    static QByteArray designed[2];
    QMutexLocker lock(&mutex);
    QByteArray& cached = designed[kind == DocumentKind::Invoice ? 0 : 1];
    if (cached.isEmpty())
        cached = design(kind, error);
    return cached;
}

} // namespace brisolt
