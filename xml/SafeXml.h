#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

struct _xmlDoc;

namespace brisolt {

// Owning handle of a libxml2 document.
struct XmlDocFree {
    void operator()(_xmlDoc* doc) const;
};
using XmlDoc = std::unique_ptr<_xmlDoc, XmlDocFree>;

// Prepares libxml2/libxslt once per process: parser initialised, EXSLT registered, catalogs off,
// and the external-entity and document loaders that refuse every file and network access while
// a parse or transform of this module runs. Called by every function here; safe to call again.
void initialiseXmlLibraries();

// Collects the messages that libxml2 and libxslt report on the current thread while the object
// lives. Their error handlers are process-wide or per-thread settings, so the object installs
// its own for its lifetime and restores the previous ones when it ends. Scopes nest; the inner
// one collects.
class XmlMessageScope
{
public:
    XmlMessageScope();
    ~XmlMessageScope();
    XmlMessageScope(const XmlMessageScope&) = delete;
    XmlMessageScope& operator=(const XmlMessageScope&) = delete;

    // Every message in order, one line each (warnings and errors alike).
    QStringList messages() const;
    // The messages reported at error level or above (libxml2 structured errors only; libxslt
    // reports everything as plain text and appears in messages() alone).
    QStringList errors() const;
    // The line of the first error that names one (libxml2 structured errors); 0 when none does.
    int firstErrorLine() const;

    // Adds a message of this program's own (a refusal) to the collection of the current scope.
    static void addToCurrent(const QString& message, bool isError);

    struct State;

private:
    std::unique_ptr<State> m_state;
};

// While alive, loads of external entities (libxml2) and of documents, includes and imports
// (libxslt) are refused on the current thread and reported as messages. document() of
// `ownStylesheetUrl` is refused silently: libxslt then uses the stylesheet it holds in memory.
class XmlSandbox
{
public:
    explicit XmlSandbox(const QString& ownStylesheetUrl = QString());
    ~XmlSandbox();
    XmlSandbox(const XmlSandbox&) = delete;
    XmlSandbox& operator=(const XmlSandbox&) = delete;

private:
    QByteArray m_previousOwnUrl;
};

// The most attributes one start tag may carry, namespace declarations included. Real documents
// carry a dozen; the parser's check for repeated attributes costs the square of their number, so a
// tag with more is refused before the parser sees it. One figure for every reader of untrusted XML.
constexpr int kMaxXmlAttributesPerElement = 1000;

struct SafeParseOptions {
    // Merge CDATA sections into text (what a transform wants); false keeps them as written.
    bool mergeCdata = false;
    // Replace references to internal entities by their content, within a budget of expanded
    // characters; a document over the budget is refused. External entities are never loaded:
    // their references are dropped. Without this, references stay as reference nodes.
    bool expandInternalEntities = false;
    // Characters (and elements, counted as 32 each) that entity expansion may add.
    qint64 expansionBudget = qint64(16) * 1024 * 1024;
};

// How a document from outside is read wherever it is shown or checked (rendering, the viewer's
// list, validation, signatures): CDATA merged into text, internal entities expanded within the
// budget.
SafeParseOptions receivedDocumentOptions();

// Why `bytes` are refused before any parse: a start tag with more than
// kMaxXmlAttributesPerElement attributes, or a document type declaration past its limits (a
// Turkish clause, "bir öğenin nitelik (attribute) sayısı 1000 sınırını aşıyor"); empty when
// nothing is. `line`, when given, receives the line it is about. parseXmlSafely() checks this
// itself; other parsers of untrusted text ask first.
QString crowdedMarkupRefusal(const QByteArray& bytes, int* line = nullptr);

// Parses untrusted XML bytes: no network, no DTD loading, no default attributes from a DTD, no
// validation, no XInclude, no entity substitution by the parser, the library's size limits in
// force, every external entity refused, and at most kMaxXmlAttributesPerElement attributes in a
// start tag. A document in another encoding than UTF-8 is decoded first and parsed as the UTF-8
// text it stands for, so that the check of attributes sees what the parser sees. `documentUrl`
// becomes the document's URL (base of relative references and name in messages). Returns null on
// failure with `error` set to the library's text ("<file>:<line>: <message>" lines) or to this
// parser's own Turkish refusal, `errorLine`, when given, to the line of the first error (0 when
// the failure names no line), and `refusedByCap`, when given, to whether one of this parser's
// caps (entity expansion, nesting, attributes, size) refused a document the library could read.
XmlDoc parseXmlSafely(const QByteArray& bytes, const QString& documentUrl,
                      const SafeParseOptions& options, QString* error, int* errorLine = nullptr,
                      bool* refusedByCap = nullptr);

// The URL libxml2 uses for a local file: a "file:" URL in the library's own escaping, so that
// URLs the library builds from it compare equal.
QString fileUrlForLibxml(const QString& localPath);

// The local path of a "file:" URL or a plain path given to a loader; empty for other schemes.
QString localPathFromLibxmlUrl(const QString& url);

} // namespace brisolt
