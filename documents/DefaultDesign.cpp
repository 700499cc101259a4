#include "documents/DefaultDesign.h"

#include "engine/StylesheetDesign.h"

#include <QMutex>
#include <QMutexLocker>

namespace brisolt {

QByteArray defaultDesignedStylesheet(DocumentKind kind, QString* error)
{
    static QMutex mutex;
    static QByteArray designed[2];
    QMutexLocker lock(&mutex);
    QByteArray& cached = designed[kind == DocumentKind::Invoice ? 0 : 1];
    if (cached.isEmpty())
        cached = builtinDesignedStylesheet(kind);
    if (cached.isEmpty() && error)
        *error = QStringLiteral("the built-in stylesheet could not be designed");
    return cached;
}

} // namespace brisolt
