/*
 * Reads the built-in stylesheet, sample document and customer fragment of a document kind from the
 * compiled-in Qt resources. Each public function picks one of two resource paths by whether the
 * kind is Invoice, so every other kind gets the despatch files. readResource returns a whole
 * resource file, or empty bytes when it cannot be opened.
 */
#include "engine/BuiltinResources.h"

#include <QFile>

namespace brisolt {

namespace {

QByteArray readResource(const QString& path)
{
    QFile file(path);
    // Resources are compiled in; a missing one is a build fault, not a user error.
    const bool opened = file.open(QIODevice::ReadOnly);
    Q_ASSERT_X(opened, "readResource", qPrintable(path));
    // In release builds the assertion is compiled out, so a missing resource gives empty bytes and
    // callers get empty text.
    return opened ? file.readAll() : QByteArray();
}

bool isInvoice(DocumentKind kind)
{
    return kind == DocumentKind::Invoice;
}

} // namespace

QByteArray builtinStylesheet(DocumentKind kind)
{
    return readResource(isInvoice(kind) ? QStringLiteral(":/builtin/stylesheets/efatura.xslt")
                                        : QStringLiteral(":/builtin/stylesheets/eirsaliye.xslt"));
}

QString builtinSample(DocumentKind kind)
{
    // The sample and the fragment are decoded as UTF-8, while the stylesheet stays raw bytes.
    return QString::fromUtf8(readResource(isInvoice(kind)
                                              ? QStringLiteral(":/builtin/samples/efatura.xml")
                                              : QStringLiteral(":/builtin/samples/eirsaliye.xml")));
}

QString customerFragment(DocumentKind kind)
{
    return QString::fromUtf8(
        readResource(isInvoice(kind) ? QStringLiteral(":/builtin/fragments/efatura-alici.xslt")
                                     : QStringLiteral(":/builtin/fragments/eirsaliye-alici.xslt")));
}

} // namespace brisolt
