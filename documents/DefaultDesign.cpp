#include "documents/DefaultDesign.h"

#include "engine/StylesheetDesign.h"

#include <QMutex>
#include <QMutexLocker>

namespace brisolt {

QByteArray defaultDesignedStylesheet(DocumentKind kind, QString* error)
{
    // The design of the default settings names no picture and so cannot fail.
    Q_UNUSED(error);
    static QMutex mutex;
    static QByteArray designed[2];
    QMutexLocker lock(&mutex);
    QByteArray& cached = designed[kind == DocumentKind::Invoice ? 0 : 1];
    if (cached.isEmpty())
        cached = builtinDesignedStylesheet(kind);
    return cached;
}

} // namespace brisolt
