#include "xml/StylesheetLink.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <libxml/tree.h>

namespace brisolt {

namespace {

// The ';' that ends a reference starting with the '&' at `ampersand`, or -1. A name holds no
// '&', so the search stops at the next one: every character is looked at once, and a value full
// of '&' costs linear time instead of a search to its end for each of them.
qsizetype referenceEnd(const QString& value, qsizetype ampersand)
{
    for (qsizetype i = ampersand + 1; i < value.size(); ++i) {
        if (value.at(i) == QLatin1Char(';'))
            return i;
        if (value.at(i) == QLatin1Char('&'))
            return -1;
    }
    return -1;
}

QString decodeReferences(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        const qsizetype semicolon = c == QLatin1Char('&') ? referenceEnd(value, i) : -1;
        if (semicolon < 0) {
            out += c;
            continue;
        }
        const QString name = value.mid(i + 1, semicolon - i - 1);
        QString replacement;
        if (name == QLatin1String("amp"))
            replacement = QStringLiteral("&");
        else if (name == QLatin1String("lt"))
            replacement = QStringLiteral("<");
        else if (name == QLatin1String("gt"))
            replacement = QStringLiteral(">");
        else if (name == QLatin1String("quot"))
            replacement = QStringLiteral("\"");
        else if (name == QLatin1String("apos"))
            replacement = QStringLiteral("'");
        else if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive)
                                  ? name.mid(2).toUInt(&ok, 16)
                                  : name.mid(1).toUInt(&ok, 10);
            if (ok && code > 0 && code <= 0x10FFFF) {
                const char32_t ch = char32_t(code);
                replacement = QString::fromUcs4(&ch, 1);
            }
        }
        if (replacement.isEmpty()) {
            out += c;
            continue;
        }
        out += replacement;
        i = semicolon;
    }
    return out;
}

bool hasDriveLetter(const QString& path)
{
    return path.size() >= 2 && path.at(0).isLetter() && path.at(0).unicode() < 128 &&
           path.at(1) == QLatin1Char(':') &&
           (path.size() == 2 || path.at(2) == QLatin1Char('\\') || path.at(2) == QLatin1Char('/'));
}

// Turns a path written with either separator into this platform's absolute form, or returns
// an empty string when it is relative.
QString absoluteLocalPath(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
#ifndef Q_OS_WIN
    if (hasDriveLetter(path))
        path = path.mid(2);
#endif
    if (path.startsWith(QLatin1String("//")) || QDir::isAbsolutePath(path))
        return QDir::cleanPath(path);
    return QString();
}

// A path that names another computer: "//host/share/x", "\\\\host\\share\\x" and the Windows
// device and long-path forms ("\\\\?\\UNC\\...", "\\\\.\\pipe\\..."), whichever separators.
// Windows would open them over the network (authenticating to the host); they are refused on
// every platform, so a document behaves the same everywhere.
bool isNetworkPath(const QString& path)
{
    const auto separator = [&](qsizetype i) {
        return i < path.size() &&
               (path.at(i) == QLatin1Char('/') || path.at(i) == QLatin1Char('\\'));
    };
    return separator(0) && separator(1);
}

QString networkShare(const QString& href)
{
    return QStringLiteral("The stylesheet address \"%1\" names a network share or another "
                          "computer; only stylesheets on this computer are used.")
        .arg(href);
}

} // namespace

bool parsePseudoAttributes(const QString& data, QHash<QString, QString>* attributes)
{
    static const QRegularExpression pair(
        QStringLiteral(R"re(\G\s*([^\s=]+)\s*=\s*(?:"([^"]*)"|'([^']*)'))re"));
    attributes->clear();
    qsizetype position = 0;
    while (true) {
        const QRegularExpressionMatch m = pair.match(data, position);
        if (!m.hasMatch())
            break;
        const QString value = m.capturedStart(2) >= 0 ? m.captured(2) : m.captured(3);
        attributes->insert(m.captured(1), decodeReferences(value));
        position = m.capturedEnd(0);
    }
    return data.mid(position).trimmed().isEmpty();
}

bool isXslStylesheetType(const QString& type)
{
    const QString mime = type.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    return mime == QLatin1String("text/xsl") || mime == QLatin1String("text/xml") ||
           mime == QLatin1String("application/xml") ||
           mime == QLatin1String("application/xslt+xml");
}

Result<QString> resolveStylesheetHref(const QString& hrefIn, const QString& documentPath)
{
    const auto fail = [](const QString& text) { return Result<QString>(Failure(text)); };
    const QString href = hrefIn.trimmed();
    if (href.isEmpty())
        return fail(QStringLiteral("The xml-stylesheet instruction has an empty href."));
    if (href.startsWith(QLatin1Char('#')))
        return fail(QStringLiteral("A stylesheet inside the document (href \"%1\") is not "
                                   "supported.")
                        .arg(href));

    if (href.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        QString rest = href.mid(5);
        if (rest.startsWith(QLatin1String("//")) || rest.startsWith(QLatin1String("\\\\"))) {
            rest = rest.mid(2);
            if (rest.startsWith(QLatin1String("localhost/"), Qt::CaseInsensitive))
                rest = rest.mid(9);
            else if (!rest.startsWith(QLatin1Char('/')) && !hasDriveLetter(rest))
                return fail(networkShare(href)); // file://host/...
        }
        rest = QUrl::fromPercentEncoding(rest.toUtf8());
        if (rest.startsWith(QLatin1Char('/')) && hasDriveLetter(rest.mid(1)))
            rest = rest.mid(1);
        if (isNetworkPath(rest))
            return fail(networkShare(href)); // file:////host/share/...
        const QString path = absoluteLocalPath(rest);
        if (path.isEmpty())
            return fail(
                QStringLiteral("The stylesheet address \"%1\" is not a local file.").arg(href));
        return QDir::toNativeSeparators(path);
    }

    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    if (!hasDriveLetter(href) && scheme.match(href).hasMatch())
        return fail(QStringLiteral("The stylesheet address \"%1\" is not a local file; only "
                                   "local stylesheets are used.")
                        .arg(href));

    if (isNetworkPath(href))
        return fail(networkShare(href));
    const QString absolute = absoluteLocalPath(href);
    if (!absolute.isEmpty())
        return QDir::toNativeSeparators(absolute);

    QString relative = QUrl::fromPercentEncoding(href.toUtf8());
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString folder = QFileInfo(documentPath).absolutePath();
    const QString resolved = QDir::cleanPath(folder + QLatin1Char('/') + relative);
    // A document that lies on a share itself does not make its neighbours local.
    if (isNetworkPath(resolved))
        return fail(networkShare(href));
    return QDir::toNativeSeparators(resolved);
}

std::optional<QString> stylesheetInstructionHref(_xmlDoc* doc)
{
    for (const xmlNode* n = doc->children; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE)
            break;
        if (n->type != XML_PI_NODE ||
            !xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>("xml-stylesheet")))
            continue;
        QHash<QString, QString> attributes;
        const QString data =
            QString::fromUtf8(n->content ? reinterpret_cast<const char*>(n->content) : "");
        if (!parsePseudoAttributes(data, &attributes) ||
            !isXslStylesheetType(attributes.value(QStringLiteral("type"))))
            continue;
        const auto href = attributes.constFind(QStringLiteral("href"));
        if (href != attributes.cend())
            return *href;
    }
    return std::nullopt;
}

} // namespace brisolt
