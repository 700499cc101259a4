/*
 * Serves the embedded authority files to libxml2 and libxslt in place of the file system and the
 * network. A loader installed once for the whole process answers every external load. On a thread
 * with a live AuthorityLoadScope, it maps a scheme URL to an embedded file, records what it served
 * or refused, and names the input by its scheme URL so that relative references resolve to further
 * embedded files. On other threads it hands the request to the loader that was installed before
 * it.
 */
#include "authority/AuthorityFiles.h"

#include "xml/SafeXml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlIO.h>

#include <mutex>

namespace brisolt::validation {

namespace {

constexpr char kScheme[] = "brisolt-ubltr:/";
constexpr char kResourceRoot[] = ":/ubl-tr/";

// The relative path of an embedded file, or empty when the URL names none (another scheme, or a
// path that leads out of the folder).
QString relativePathOf(const QString& url)
{
    const QString scheme = QString::fromLatin1(kScheme);
    if (!url.startsWith(scheme))
        return QString();
    // cleanPath folds "." and ".." steps, so "brisolt-ubltr:/xsd/../../x" becomes "../x" and is
    // refused. An extra slash after the scheme leaves a path starting with "/", which is refused
    // too.
    QString path = QDir::cleanPath(url.mid(scheme.size()));
    if (path.isEmpty() || path.startsWith(QLatin1String("..")) || path.startsWith(u'/'))
        return QString();
    return path;
}

// The embedded file a URL stands for, with the path it is served under.
QByteArray resolve(const QString& url, QString* servedPath)
{
    const QString path = relativePathOf(url);
    if (path.isEmpty())
        return QByteArray();
    // A file found at its own path wins; the fallback below only applies to names missing from the
    // envelope folder.
    QByteArray bytes = authorityFile(path);
    if (!bytes.isNull()) {
        *servedPath = path;
        return bytes;
    }
    // Package_1_2.xsd imports "UBL-Invoice-2.1.xsd" and its siblings from its own folder.
    const QString envelopeFolder = QStringLiteral("envelope-xsd/Envelope/");
    const QString name = QFileInfo(path).fileName();
    // Only a file directly in that folder qualifies: "envelope-xsd/Envelope/UBL-Invoice-2.1.xsd"
    // is served as "xsd/maindoc/UBL-Invoice-2.1.xsd".
    if (path == envelopeFolder + name && name.startsWith(QLatin1String("UBL-"))) {
        const QString maindoc = QStringLiteral("xsd/maindoc/") + name;
        bytes = authorityFile(maindoc);
        if (!bytes.isNull()) {
            *servedPath = maindoc;
            return bytes;
        }
    }
    return QByteArray();
}

} // namespace

struct AuthorityLoadScope::State {
    QStringList refused;
    QStringList served;
};

namespace {

// Each thread has its own scope pointer, so a scope affects loads on its own thread only.
thread_local AuthorityLoadScope::State* t_scope = nullptr;
xmlExternalEntityLoader g_previousLoader = nullptr;

xmlParserInputPtr authorityLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt)
{
    AuthorityLoadScope::State* scope = t_scope;
    if (!scope)
        return g_previousLoader(url, id, ctxt);
    // Falls back to the id when there is no URL. With neither, the empty request is refused and
    // recorded.
    const QString requested = QString::fromUtf8(url ? url : (id ? id : ""));
    QString served;
    const QByteArray bytes = resolve(requested, &served);
    if (bytes.isNull()) {
        scope->refused.append(requested);
        // Returning null makes this load fail, so the include or import that asked for it does not
        // get the file.
        return nullptr;
    }
    scope->served.append(served);
    xmlParserInputBufferPtr buffer =
        xmlParserInputBufferCreateMem(bytes.constData(), int(bytes.size()), XML_CHAR_ENCODING_NONE);
    if (!buffer)
        return nullptr;
    xmlParserInputPtr input = xmlNewIOInputStream(ctxt, buffer, XML_CHAR_ENCODING_NONE);
    if (!input) {
        xmlFreeParserInputBuffer(buffer);
        return nullptr;
    }
    // The input's name becomes the document's URL, the base of its own relative references.
    input->filename = reinterpret_cast<const char*>(
        xmlStrdup(reinterpret_cast<const xmlChar*>(authorityUrl(served).toUtf8().constData())));
    return input;
}

void installLoader()
{
    // The previous loader is saved before the replacement. call_once keeps a later scope from
    // saving this loader as its own predecessor.
    static std::once_flag once;
    std::call_once(once, [] {
        initialiseXmlLibraries();
        g_previousLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(&authorityLoader);
    });
}

} // namespace

QString authorityUrl(const QString& relativePath)
{
    return QString::fromLatin1(kScheme) + relativePath;
}

QByteArray authorityFile(const QString& relativePath)
{
    // Qt's ":/" prefix reads from the program's compiled-in resources.
    QFile file(QString::fromLatin1(kResourceRoot) + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    QByteArray bytes = file.readAll();
    // Should the read give a null array, it becomes an empty non-null one, so isNull() means only
    // that no file opened.
    if (bytes.isNull())
        bytes = QByteArray("", 0);
    return bytes;
}

AuthorityLoadScope::AuthorityLoadScope() : m_state(std::make_unique<State>())
{
    // The loader is installed before the pointer is set, so the first load under this scope
    // already goes through it.
    installLoader();
    t_scope = m_state.get();
}

AuthorityLoadScope::~AuthorityLoadScope()
{
    // Resets to null rather than to any earlier scope, which is why scopes cannot nest.
    t_scope = nullptr;
}

QStringList AuthorityLoadScope::refused() const
{
    return m_state->refused;
}

QStringList AuthorityLoadScope::served() const
{
    return m_state->served;
}

} // namespace brisolt::validation
