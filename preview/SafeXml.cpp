/*
 * Routes libxml2 and libxslt messages into per-thread collecting scopes. While a sandbox is
 * active, it keeps the libraries from loading external entities or other documents, and it parses
 * untrusted XML. initialiseXmlLibraries runs once and replaces the process-wide entity and
 * document loaders. The replacements refuse while this thread's sandbox depth is above zero and
 * defer to the saved defaults otherwise. XmlMessageScope objects form a per-thread stack through
 * t_scope, and the process-wide handlers forward to the innermost one. parseXmlSafely combines
 * both: it parses without network access or substitution, then can copy internal entity content
 * into the tree under a character budget.
 */
#include "preview/SafeXml.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <libexslt/exslt.h>
#include <libxml/catalog.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/uri.h>
#include <libxml/xmlerror.h>
#include <libxslt/documents.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>
#include <limits>
#include <mutex>
#include <vector>

namespace brisolt {

void XmlDocFree::operator()(_xmlDoc* doc) const
{
    xmlFreeDoc(doc);
}

// Holds one scope's collected messages, its link to the enclosing scope on the same thread, and
// the library handlers installed before it, which the destructor puts back.
struct XmlMessageScope::State {
    struct Message {
        QString text;
        bool isError;
        int line = 0; // the line of the XML text it is about; 0 when unknown
    };
    std::vector<Message> messages;
    QByteArray pendingGeneric; // libxslt writes one message in several pieces
    State* outer = nullptr;

    xmlStructuredErrorFunc previousStructured = nullptr;
    void* previousStructuredContext = nullptr;
    xmlGenericErrorFunc previousGeneric = nullptr;
    void* previousGenericContext = nullptr;
    xmlGenericErrorFunc previousXslt = nullptr;
    void* previousXsltContext = nullptr;

    // Messages are stored trimmed; an empty or whitespace-only message is dropped.
    void add(const QString& text, bool isError, int line = 0)
    {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty())
            messages.push_back({trimmed, isError, line});
    }
    // Turns a partial line still waiting for its newline into a message of its own. It is never an
    // error, like every generic message.
    void flushGeneric()
    {
        if (!pendingGeneric.isEmpty())
            add(QString::fromUtf8(pendingGeneric), false);
        pendingGeneric.clear();
    }
};

namespace {

// Points to the innermost live scope of this thread. The handlers are set process-wide, but each
// thread routes what they receive to its own scope, or to standard error when it has none.
thread_local XmlMessageScope::State* t_scope = nullptr;

void collectGeneric(void*, const char* format, ...) LIBXML_ATTR_FORMAT(2, 3);

// Formats into a fixed 2048-byte buffer, so a longer piece is cut at 2047 characters. Pieces are
// joined until a newline: a piece 'error: ' followed by a piece 'bad' plus newline becomes the
// single message 'error: bad'.
void collectGeneric(void*, const char* format, ...)
{
    char buffer[2048];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (written < 0)
        return;
    XmlMessageScope::State* scope = t_scope;
    if (!scope) {
        // Another thread's libxslt message while this thread's handler is installed.
        std::fputs(buffer, stderr);
        return;
    }
    scope->pendingGeneric.append(buffer);
    // One line per message: complete lines leave the buffer, a partial one waits for the rest.
    qsizetype newline;
    while ((newline = scope->pendingGeneric.indexOf('\n')) >= 0) {
        scope->add(QString::fromUtf8(scope->pendingGeneric.left(newline)), false);
        scope->pendingGeneric.remove(0, newline + 1);
    }
}

// A file URL is shown as a native local path. Other names libxml2 reports are shown as they are,
// and a missing name gives an empty string.
QString displayName(const char* file)
{
    if (!file || !*file)
        return QString();
    const QString url = QString::fromUtf8(file);
    const QString path = localPathFromLibxmlUrl(url);
    return path.isEmpty() ? url : QDir::toNativeSeparators(path);
}

void collectStructured(void*, xmlErrorPtr error)
{
    if (!error)
        return;
    // Errors and fatal errors count as errors; warnings are kept only as messages.
    const bool isError = error->level >= XML_ERR_ERROR;
    QString text;
    const QString file = displayName(error->file);
    if (!file.isEmpty())
        text += file + QLatin1Char(':') + QString::number(error->line) + QStringLiteral(": ");
    if (error->level == XML_ERR_WARNING)
        text += QStringLiteral("warning: ");
    text += QString::fromUtf8(error->message ? error->message : "").trimmed();
    XmlMessageScope::State* scope = t_scope;
    if (!scope) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return;
    }
    scope->add(text, isError, error->line);
}

// The loaders below refuse while the current thread parses or transforms untrusted XML; outside
// that they leave other users of the libraries as they were.
thread_local int t_sandboxDepth = 0;
// Compared byte for byte with the URL libxslt asks for, which is why fileUrlForLibxml builds it
// through libxml2. When it is empty, no document load is let through silently.
thread_local QByteArray t_ownStylesheetUrl;
// These are the loaders that were installed before the refusing ones. initialiseXmlLibraries saves
// them once, and they are called outside any sandbox.
xmlExternalEntityLoader g_defaultEntityLoader = nullptr;
xsltDocLoaderFunc g_defaultDocLoader = nullptr;

bool sandboxAllowsSilently(const xmlChar* uri)
{
    return uri && !t_ownStylesheetUrl.isEmpty() &&
           t_ownStylesheetUrl == reinterpret_cast<const char*>(uri);
}

// Inside a sandbox every external entity is refused with no input returned, and the refusal is
// noted as a warning rather than an error.
xmlParserInputPtr refusingEntityLoader(const char* url, const char* id, xmlParserCtxtPtr ctxt)
{
    if (t_sandboxDepth > 0) {
        XmlMessageScope::addToCurrent(QStringLiteral("External entity not loaded: %1")
                                          .arg(QString::fromUtf8(url ? url : (id ? id : ""))),
                                      false);
        return nullptr;
    }
    return g_defaultEntityLoader(url, id, ctxt);
}

xmlDocPtr refusingDocLoader(const xmlChar* uri, xmlDictPtr dict, int options, void* ctxt,
                            xsltLoadType type)
{
    if (t_sandboxDepth > 0) {
        // document('') and document() of the stylesheet's own URL fall back to the stylesheet
        // already in memory when the load gives nothing, so the own file needs no second read.
        // Everything else (other files, includes, imports) stays out.
        if (type != XSLT_LOAD_DOCUMENT || !sandboxAllowsSilently(uri))
            XmlMessageScope::addToCurrent(
                QStringLiteral("Loading refused: %1")
                    .arg(QString::fromUtf8(reinterpret_cast<const char*>(uri))),
                true);
        return nullptr;
    }
    return g_defaultDocLoader(uri, dict, options, ctxt, type);
}

} // namespace

// initialiseXmlLibraries runs first, so the refusing loaders are in place before any parse under
// this scope. The handlers found are saved, and this scope becomes the thread's current one.
XmlMessageScope::XmlMessageScope() : m_state(std::make_unique<State>())
{
    initialiseXmlLibraries();
    State& s = *m_state;
    s.outer = t_scope;
    s.previousStructured = xmlStructuredError;
    s.previousStructuredContext = xmlStructuredErrorContext;
    s.previousGeneric = xmlGenericError;
    s.previousGenericContext = xmlGenericErrorContext;
    s.previousXslt = xsltGenericError;
    s.previousXsltContext = xsltGenericErrorContext;
    xmlSetStructuredErrorFunc(nullptr, &collectStructured);
    xmlSetGenericErrorFunc(nullptr, &collectGeneric);
    xsltSetGenericErrorFunc(nullptr, &collectGeneric);
    t_scope = &s;
}

// Scopes on a thread must end in reverse order of creation. t_scope goes back to the outer scope,
// and the handlers go back to those this scope saw at its start. Messages are copied outward after
// both pending partial lines are flushed, so the outer list keeps its order.
XmlMessageScope::~XmlMessageScope()
{
    State& s = *m_state;
    s.flushGeneric();
    // An enclosing scope sees what was collected here as well.
    if (s.outer) {
        s.outer->flushGeneric();
        s.outer->messages.insert(s.outer->messages.end(), s.messages.begin(), s.messages.end());
    }
    t_scope = s.outer;
    xmlSetStructuredErrorFunc(s.previousStructuredContext, s.previousStructured);
    xmlSetGenericErrorFunc(s.previousGenericContext, s.previousGeneric);
    xsltSetGenericErrorFunc(s.previousXsltContext, s.previousXslt);
}

// Flushes a waiting partial line first, so a message without a final newline is not lost. errors()
// does not flush and loses nothing, since a pending generic message is never an error.
QStringList XmlMessageScope::messages() const
{
    m_state->flushGeneric();
    QStringList list;
    for (const State::Message& m : m_state->messages)
        list << m.text;
    return list;
}

QStringList XmlMessageScope::errors() const
{
    QStringList list;
    for (const State::Message& m : m_state->messages) {
        if (m.isError)
            list << m.text;
    }
    return list;
}

// Returns 0 when no error carried a line number, even if there were errors.
int XmlMessageScope::firstErrorLine() const
{
    for (const State::Message& m : m_state->messages) {
        if (m.isError && m.line > 0)
            return m.line;
    }
    return 0;
}

// The waiting generic text is flushed first, so this message lands after it. With no scope on the
// thread, the message is dropped.
void XmlMessageScope::addToCurrent(const QString& message, bool isError)
{
    if (t_scope) {
        t_scope->flushGeneric();
        t_scope->add(message, isError);
    }
}

// Sandboxes nest by depth. An empty URL leaves the enclosing sandbox's own stylesheet in force,
// and the destructor restores the previous URL whatever was given.
XmlSandbox::XmlSandbox(const QString& ownStylesheetUrl) : m_previousOwnUrl(t_ownStylesheetUrl)
{
    initialiseXmlLibraries();
    ++t_sandboxDepth;
    if (!ownStylesheetUrl.isEmpty())
        t_ownStylesheetUrl = ownStylesheetUrl.toUtf8();
}

XmlSandbox::~XmlSandbox()
{
    --t_sandboxDepth;
    t_ownStylesheetUrl = m_previousOwnUrl;
}

// The body runs once per process, on whichever thread calls first. Every scope and sandbox calls
// this, so the loaders are installed before the first sandboxed parse.
void initialiseXmlLibraries()
{
    static std::once_flag once;
    std::call_once(once, [] {
        xmlInitParser();
        xsltInit();
        exsltRegisterAll();
        // Catalogs could map public identifiers to local files; nothing here needs them.
        xmlCatalogSetDefaults(XML_CATA_ALLOW_NONE);
        g_defaultEntityLoader = xmlGetExternalEntityLoader();
        xmlSetExternalEntityLoader(&refusingEntityLoader);
        g_defaultDocLoader = xsltDocDefaultLoader;
        xsltSetLoaderFunc(&refusingDocLoader);
    });
}

namespace {

// Replacement of internal entity references by copies of their content. libxml2 keeps such
// references as nodes when it does not substitute, and computes their text again at every use
// (an XPath string value walks into them), so a small document can stand for gigabytes of text.
// Expanding once, here, under a budget, keeps that cost bounded and visible.
struct ExpansionBudget {
    // Counts the characters of expansion still allowed. It may go negative, and exceeded then
    // stays set: with 10 left, charging 12 leaves -2 and returns false.
    qint64 remaining;
    bool exceeded = false;
    bool tooDeep = false;
    bool charge(qint64 amount)
    {
        remaining -= amount;
        if (remaining < 0)
            exceeded = true;
        return !exceeded;
    }
};

// References nested deeper than kMaxEntityNesting make the document be refused. Each copied
// element, comment or processing instruction costs kNodeCost on top of its text, so a flood of
// empty elements also uses up the budget.
constexpr int kMaxEntityNesting = 40;
constexpr qint64 kNodeCost = 32;

bool appendEntity(xmlDocPtr doc, xmlNodePtr parent, const xmlChar* name, int depth,
                  ExpansionBudget& budget);
bool expandAttributes(xmlDocPtr doc, xmlNodePtr element, ExpansionBudget& budget);

void noteExternalEntity(const xmlChar* name)
{
    XmlMessageScope::addToCurrent(QStringLiteral("External entity not loaded: %1")
                                      .arg(QString::fromUtf8(reinterpret_cast<const char*>(name))),
                                  false);
}

// Copies an entity's parsed content under parent, resolving nested references one level deeper.
// Elements are copied with attributes and namespaces but without children; this function appends
// the children itself so that references inside them are expanded too. Other node types are
// skipped. A false return leaves a partial copy, and the caller then refuses the document.
bool appendExpandedCopies(xmlDocPtr doc, xmlNodePtr parent, xmlNodePtr list, int depth,
                          ExpansionBudget& budget)
{
    for (xmlNodePtr n = list; n; n = n->next) {
        switch (n->type) {
        case XML_ENTITY_REF_NODE:
            if (!appendEntity(doc, parent, n->name, depth + 1, budget))
                return false;
            break;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE: {
            const int length = xmlStrlen(n->content);
            if (!budget.charge(length))
                return false;
            xmlAddChild(parent, xmlNewDocTextLen(doc, n->content, length));
            break;
        }
        case XML_ELEMENT_NODE: {
            if (!budget.charge(kNodeCost))
                return false;
            xmlNodePtr copy = xmlDocCopyNode(n, doc, 2); // with attributes and namespaces
            if (!copy)
                return false;
            xmlAddChild(parent, copy);
            if (!expandAttributes(doc, copy, budget) ||
                !appendExpandedCopies(doc, copy, n->children, depth, budget))
                return false;
            break;
        }
        case XML_COMMENT_NODE:
        case XML_PI_NODE:
            if (!budget.charge(kNodeCost + xmlStrlen(n->content)))
                return false;
            xmlAddChild(parent, xmlDocCopyNode(n, doc, 1));
            break;
        default:
            break;
        }
    }
    return true;
}

// An undeclared entity adds nothing. An external one is noted and adds nothing. An internal one
// adds its parsed nodes when it has them, otherwise its raw content as one text node.
bool appendEntity(xmlDocPtr doc, xmlNodePtr parent, const xmlChar* name, int depth,
                  ExpansionBudget& budget)
{
    if (depth > kMaxEntityNesting) {
        budget.tooDeep = true;
        return false;
    }
    xmlEntityPtr entity = xmlGetDocEntity(doc, name);
    if (!entity)
        return true;
    if (entity->etype != XML_INTERNAL_GENERAL_ENTITY) {
        noteExternalEntity(name);
        return true;
    }
    if (entity->children)
        return appendExpandedCopies(doc, parent, entity->children, depth, budget);
    const int length = xmlStrlen(entity->content);
    if (!budget.charge(length))
        return false;
    if (length > 0)
        xmlAddChild(parent, xmlNewDocTextLen(doc, entity->content, length));
    return true;
}

// Flattens nodes to text for an attribute value. Text and CDATA are taken as they are, references
// are resolved to their text, and elements contribute only the text they contain. It uses the same
// budget and depth limit as the node copies.
bool appendText(xmlDocPtr doc, xmlNodePtr list, int depth, ExpansionBudget& budget, QByteArray* out)
{
    for (xmlNodePtr n = list; n; n = n->next) {
        if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            const int length = xmlStrlen(n->content);
            if (!budget.charge(length))
                return false;
            out->append(reinterpret_cast<const char*>(n->content), length);
        } else if (n->type == XML_ENTITY_REF_NODE) {
            if (depth + 1 > kMaxEntityNesting) {
                budget.tooDeep = true;
                return false;
            }
            xmlEntityPtr entity = xmlGetDocEntity(doc, n->name);
            if (!entity)
                continue;
            if (entity->etype != XML_INTERNAL_GENERAL_ENTITY) {
                noteExternalEntity(n->name);
                continue;
            }
            if (entity->children) {
                if (!appendText(doc, entity->children, depth + 1, budget, out))
                    return false;
            } else {
                const int length = xmlStrlen(entity->content);
                if (!budget.charge(length))
                    return false;
                out->append(reinterpret_cast<const char*>(entity->content), length);
            }
        } else if (n->type == XML_ELEMENT_NODE) {
            if (!appendText(doc, n->children, depth, budget, out))
                return false;
        }
    }
    return true;
}

// Looks only at direct children, which for an attribute are the nodes of its value.
bool hasEntityReference(xmlNodePtr list)
{
    for (xmlNodePtr n = list; n; n = n->next) {
        if (n->type == XML_ENTITY_REF_NODE)
            return true;
    }
    return false;
}

// Attributes without references are left as they are; the others are replaced by their flattened
// text.
bool expandAttributes(xmlDocPtr doc, xmlNodePtr element, ExpansionBudget& budget)
{
    for (xmlAttrPtr attr = element->properties; attr; attr = attr->next) {
        if (!hasEntityReference(attr->children))
            continue;
        QByteArray value;
        if (!appendText(doc, attr->children, 0, budget, &value))
            return false;
        // xmlSetNsProp stores the value as one text node, without looking for references again.
        xmlSetNsProp(element, attr->ns, attr->name,
                     reinterpret_cast<const xmlChar*>(value.constData()));
    }
    return true;
}

// Detaches the children, then puts them back one by one, replacing each reference with copies of
// its entity's content; after the first failure the remaining nodes are freed. It then recurses
// into the element children, including copied ones, which by then hold no references.
bool expandElement(xmlDocPtr doc, xmlNodePtr element, ExpansionBudget& budget)
{
    if (!expandAttributes(doc, element, budget))
        return false;
    if (hasEntityReference(element->children)) {
        xmlNodePtr list = element->children;
        // The list is taken off the element, so the xmlAddChild calls below append to an empty
        // child list. Each node is unlinked by hand before it is added back.
        element->children = nullptr;
        element->last = nullptr;
        bool ok = true;
        while (list) {
            xmlNodePtr n = list;
            list = list->next;
            n->prev = n->next = nullptr;
            n->parent = nullptr;
            if (!ok) {
                xmlFreeNode(n);
            } else if (n->type == XML_ENTITY_REF_NODE) {
                // Depth starts at 1 for a reference found in the document itself.
                ok = appendEntity(doc, element, n->name, 1, budget);
                xmlFreeNode(n);
            } else {
                xmlAddChild(element, n); // may merge text into its neighbour and free n
            }
        }
        if (!ok)
            return false;
    }
    for (xmlNodePtr n = element->children; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && !expandElement(doc, n, budget))
            return false;
    }
    return true;
}

// Expansion runs only when the internal subset declares entities; without declarations there is
// nothing to copy in.
bool declaresEntities(xmlDocPtr doc)
{
    return doc->intSubset && doc->intSubset->entities;
}

// Prefers the error-level messages; when there are none, all the messages are used as the reason.
QString joinedErrors(const XmlMessageScope& scope)
{
    QStringList errors = scope.errors();
    if (errors.isEmpty())
        errors = scope.messages();
    return errors.join(QLatin1Char('\n'));
}

} // namespace

XmlDoc parseXmlSafely(const QByteArray& bytes, const QString& documentUrl,
                      const SafeParseOptions& options, QString* error, int* errorLine)
{
    // The sandbox is built first and so outlives the scope: the loaders refuse for the whole
    // parse, and the scope's handlers are restored before the sandbox ends.
    XmlSandbox sandbox;
    XmlMessageScope scope;
    // Every failure goes through fail, which fills the optional outputs and returns an empty
    // document. errorLine comes from the scope's first error that has a line.
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        if (errorLine)
            *errorLine = scope.firstErrorLine();
        return XmlDoc();
    };
    // xmlCtxtReadMemory takes an int length, so larger input is refused before parsing.
    if (bytes.size() > std::numeric_limits<int>::max())
        return fail(QStringLiteral("%1: the file is too large to read as XML")
                        .arg(displayName(documentUrl.toUtf8().constData())));

    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        return fail(QStringLiteral("out of memory"));
    // Never XML_PARSE_NOENT, DTDLOAD, DTDATTR, DTDVALID, XINCLUDE or HUGE: no substitution by
    // the parser, no file besides this one, and the library's limits on sizes and depth.
    // BIG_LINES keeps line numbers past 65,535 (xmlGetLineNo reads them), for the messages.
    const int parseOptions =
        XML_PARSE_NONET | XML_PARSE_BIG_LINES | (options.mergeCdata ? XML_PARSE_NOCDATA : 0);
    const QByteArray url = documentUrl.toUtf8();
    xmlDocPtr raw =
        xmlCtxtReadMemory(ctxt, bytes.constData(), int(bytes.size()),
                          url.isEmpty() ? nullptr : url.constData(), nullptr, parseOptions);
    // Read before the context is freed. A document returned from a parse that was not well-formed
    // is refused too.
    const bool wellFormed = ctxt->wellFormed;
    xmlFreeParserCtxt(ctxt);
    XmlDoc doc(raw);
    if (!doc || !wellFormed) {
        // The library's own errors are the message when there are any; otherwise a generic message
        // names the file.
        const QString text = joinedErrors(scope);
        return fail(text.isEmpty() ? QStringLiteral("%1: the document is not well-formed XML")
                                         .arg(displayName(url.constData()))
                                   : text);
    }

    // The loop stops at the first failure. tooDeep is checked before exceeded, so a document that
    // hits both limits is reported for its nesting.
    if (options.expandInternalEntities && declaresEntities(doc.get())) {
        ExpansionBudget budget{options.expansionBudget};
        for (xmlNodePtr n = doc->children; n; n = n->next) {
            if (n->type == XML_ELEMENT_NODE && !expandElement(doc.get(), n, budget))
                break;
        }
        if (budget.tooDeep)
            return fail(QStringLiteral("%1: entity references are nested more than %2 deep; "
                                       "the document is refused")
                            .arg(displayName(url.constData()))
                            .arg(kMaxEntityNesting));
        if (budget.exceeded)
            return fail(QStringLiteral("%1: entity expansion exceeds %2 characters; the "
                                       "document is refused")
                            .arg(displayName(url.constData()))
                            .arg(options.expansionBudget));
    }
    return doc;
}

QString fileUrlForLibxml(const QString& localPath)
{
    // The path is made absolute before encoding. When libxml2 cannot parse or save the URL, Qt's
    // encoded form is returned instead.
    const QByteArray encoded =
        QUrl::fromLocalFile(QFileInfo(localPath).absoluteFilePath()).toEncoded();
    // Round-trip through libxml2 so that URLs it builds from this one (xmlBuildURI) compare equal.
    xmlURIPtr uri = xmlParseURI(encoded.constData());
    if (!uri)
        return QString::fromUtf8(encoded);
    xmlChar* saved = xmlSaveUri(uri);
    xmlFreeURI(uri);
    QString result = saved ? QString::fromUtf8(reinterpret_cast<const char*>(saved))
                           : QString::fromUtf8(encoded);
    xmlFree(saved);
    return result;
}

QString localPathFromLibxmlUrl(const QString& url)
{
    if (url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return QUrl::fromEncoded(url.toUtf8()).toLocalFile();
#ifdef Q_OS_WIN
    // libxslt hands the path part of a file URL to its checks: "/C:/dir/file".
    if (url.size() > 3 && url.at(0) == QLatin1Char('/') && url.at(2) == QLatin1Char(':'))
        return url.mid(1);
#endif
    // A plain path: no scheme, or a drive letter that looks like a one-letter scheme.
    const qsizetype colon = url.indexOf(QLatin1Char(':'));
    const qsizetype slash = url.indexOf(QLatin1Char('/'));
    if (colon < 0 || colon == 1 || (slash >= 0 && slash < colon))
        return url;
    return QString();
}

} // namespace brisolt
