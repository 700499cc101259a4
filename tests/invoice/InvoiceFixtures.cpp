/*
 * Turns a marker name into its open and close tags, for example total into <total> and </total>,
 * and hands them with the content to replaceMarkedBlock over the stylesheet decoded from UTF-8,
 * encoding the result back.
 */
#include "InvoiceFixtures.h"

#include "engine/BlockReplace.h"

namespace brisolt::test {

QByteArray withMarkerContent(const QByteArray& stylesheet, const QString& marker,
                             const QString& content)
{
    const QString open = QLatin1Char('<') + marker + QLatin1Char('>');
    const QString close = QStringLiteral("</") + marker + QLatin1Char('>');
    return replaceMarkedBlock(QString::fromUtf8(stylesheet), open, close, content).toUtf8();
}

} // namespace brisolt::test
