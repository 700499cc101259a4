#include "render/PagePolicy.h"

#include <QChar>

namespace brisolt {

const char kPageContentSecurityPolicy[] =
    "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data:; "
    "base-uri 'none'; form-action 'none'; frame-src 'none'; child-src 'none'; worker-src 'none'; "
    "connect-src 'none'; object-src 'none'; media-src 'none'; font-src 'none'; "
    "manifest-src 'none'";

// Qt 6.4 gives a scheme handler no way to send response headers, so the policy goes into the
// markup: the HTML parser puts a <meta> that comes before <html> into the head, ahead of anything
// of the page, and the policy holds from there on. A document type declaration stays first
// (moving it would change the rendering mode).
QByteArray withContentSecurityPolicy(const QByteArray& page)
{
    const QByteArray meta =
        QByteArrayLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"") +
        kPageContentSecurityPolicy + QByteArrayLiteral("\">");
    qsizetype at = 0;
    if (page.startsWith("\xEF\xBB\xBF"))
        at = 3;
    while (at < page.size() && QChar::isSpace(uchar(page.at(at))))
        ++at;
    if (page.mid(at, 9).compare("<!doctype", Qt::CaseInsensitive) == 0) {
        const qsizetype end = page.indexOf('>', at);
        if (end > 0)
            at = end + 1;
    } else {
        at = 0;
    }
    QByteArray out = page;
    out.insert(at, meta);
    return out;
}

QByteArray savedPageBytes(const RenderResult& page)
{
    return page.mimeType == QByteArrayLiteral("text/html") ? withContentSecurityPolicy(page.html)
                                                           : page.html;
}

} // namespace brisolt
