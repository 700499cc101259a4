#include "xml/SafeXml.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <libexslt/exslt.h>
#include <libxml/catalog.h>
#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/uri.h>
#include <libxml/xmlerror.h>
#include <libxslt/documents.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace brisolt {

void XmlDocFree::operator()(_xmlDoc* doc) const
{
    xmlFreeDoc(doc);
}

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

    void add(const QString& text, bool isError, int line = 0)
    {
        const QString trimmed = text.trimmed();
        if (!trimmed.isEmpty())
            messages.push_back({trimmed, isError, line});
    }
    void flushGeneric()
    {
        if (!pendingGeneric.isEmpty())
            add(QString::fromUtf8(pendingGeneric), false);
        pendingGeneric.clear();
    }
};

namespace {

thread_local XmlMessageScope::State* t_scope = nullptr;

void collectGeneric(void*, const char* format, ...) LIBXML_ATTR_FORMAT(2, 3);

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
thread_local QByteArray t_ownStylesheetUrl;
xmlExternalEntityLoader g_defaultEntityLoader = nullptr;
xsltDocLoaderFunc g_defaultDocLoader = nullptr;

bool sandboxAllowsSilently(const xmlChar* uri)
{
    return uri && !t_ownStylesheetUrl.isEmpty() &&
           t_ownStylesheetUrl == reinterpret_cast<const char*>(uri);
}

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

int XmlMessageScope::firstErrorLine() const
{
    for (const State::Message& m : m_state->messages) {
        if (m.isError && m.line > 0)
            return m.line;
    }
    return 0;
}

void XmlMessageScope::addToCurrent(const QString& message, bool isError)
{
    if (t_scope) {
        t_scope->flushGeneric();
        t_scope->add(message, isError);
    }
}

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

bool hasEntityReference(xmlNodePtr list)
{
    for (xmlNodePtr n = list; n; n = n->next) {
        if (n->type == XML_ENTITY_REF_NODE)
            return true;
    }
    return false;
}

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

bool expandElement(xmlDocPtr doc, xmlNodePtr element, ExpansionBudget& budget)
{
    if (!expandAttributes(doc, element, budget))
        return false;
    if (hasEntityReference(element->children)) {
        xmlNodePtr list = element->children;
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

// ---- what is refused before the parser sees it -------------------------------------------------

// libxml2 checks each attribute of a start tag against all the ones before it, and its handling of
// attribute declarations in a document type declaration grows the same way: an input of a megabyte
// can keep it busy for minutes. Both are counted here first, in one pass over the text.
constexpr int kMaxDoctypeWords = 4 * kMaxXmlAttributesPerElement;

struct CrowdedMarkup {
    enum Kind { None, StartTag, EntityValue, Doctype } kind = None;
    qsizetype offset = 0;
};

// Looks for a start tag with more than kMaxXmlAttributesPerElement attributes in `text`, UTF-8 or
// another encoding whose markup characters are the ASCII bytes. An attribute is counted by its '='
// outside quotes; comments, CDATA sections, processing instructions and end tags hold none. In the
// document type declaration an entity's value may hold elements of its own: there the '=' and the
// character references ("&#", which can stand for '=') of each quoted value are counted, and the
// words outside quoted values (names, types, keywords of declarations) are limited as a whole.
CrowdedMarkup findCrowdedMarkup(std::string_view text)
{
    const qsizetype size = qsizetype(text.size());
    auto startsWith = [&](qsizetype at, std::string_view s) {
        return text.substr(size_t(at)).starts_with(s);
    };
    // The offset just after the next `s` from `at`, or the end of the text.
    auto skipPast = [&](qsizetype at, std::string_view s) {
        const size_t found = text.find(s, size_t(at));
        return found == std::string_view::npos ? size : qsizetype(found + s.size());
    };
    auto closingQuote = [&](qsizetype at) {
        const size_t found = text.find(text[size_t(at)], size_t(at) + 1);
        return found == std::string_view::npos ? size : qsizetype(found);
    };
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };

    qsizetype p = 0;
    while (p < size) {
        const size_t lt = text.find('<', size_t(p));
        if (lt == std::string_view::npos)
            break;
        const qsizetype tag = qsizetype(lt);
        p = tag + 1;
        if (startsWith(p, "!--")) {
            p = skipPast(p + 3, "-->");
        } else if (startsWith(p, "![CDATA[")) {
            p = skipPast(p + 8, "]]>");
        } else if (startsWith(p, "?")) {
            p = skipPast(p + 1, "?>");
        } else if (startsWith(p, "/")) {
            p = skipPast(p, ">");
        } else if (startsWith(p, "!")) {
            // The document type declaration, with its internal subset in brackets.
            int depth = 0;
            int words = 0;
            bool inWord = false;
            for (++p; p < size; ++p) {
                const char c = text[size_t(p)];
                if (c == '"' || c == '\'') {
                    const qsizetype close = closingQuote(p);
                    int count = 0;
                    for (qsizetype r = p + 1; r < close; ++r) {
                        const char v = text[size_t(r)];
                        if (v == '=' || (v == '&' && r + 1 < close && text[size_t(r + 1)] == '#'))
                            ++count;
                    }
                    if (count > kMaxXmlAttributesPerElement)
                        return {CrowdedMarkup::EntityValue, p};
                    p = close;
                    inWord = false;
                    continue;
                }
                if (startsWith(p, "<!--")) {
                    p = skipPast(p + 4, "-->") - 1;
                    inWord = false;
                    continue;
                }
                if (startsWith(p, "<?")) {
                    p = skipPast(p + 2, "?>") - 1;
                    inWord = false;
                    continue;
                }
                if (isSpace(c) || c == '<' || c == '>' || c == '[' || c == ']' || c == '(' ||
                    c == ')' || c == '|' || c == ',') {
                    inWord = false;
                } else if (!inWord) {
                    inWord = true;
                    if (++words > kMaxDoctypeWords)
                        return {CrowdedMarkup::Doctype, tag};
                }
                if (c == '[')
                    ++depth;
                else if (c == ']')
                    --depth;
                else if (c == '>' && depth <= 0)
                    break;
            }
            ++p;
        } else {
            int count = 0;
            for (; p < size; ++p) {
                const char c = text[size_t(p)];
                if (c == '"' || c == '\'') {
                    p = closingQuote(p);
                } else if (c == '=') {
                    if (++count > kMaxXmlAttributesPerElement)
                        return {CrowdedMarkup::StartTag, tag};
                } else if (c == '>') {
                    break;
                }
            }
            ++p;
        }
    }
    return {};
}

// The encoding the XML declaration at the very start of `text` names (after a UTF-8 byte-order
// mark); empty when there is none.
std::string declaredEncoding(std::string_view text)
{
    std::string_view head = text.substr(0, 1024);
    if (head.starts_with("\xEF\xBB\xBF"))
        head.remove_prefix(3);
    if (!head.starts_with("<?xml"))
        return std::string();
    head = head.substr(0, head.find("?>"));
    const size_t key = head.find("encoding");
    if (key == std::string_view::npos)
        return std::string();
    const size_t open = head.find_first_of("\"'", key);
    if (open == std::string_view::npos)
        return std::string();
    const size_t close = head.find(head[open], open + 1);
    if (close == std::string_view::npos)
        return std::string();
    return std::string(head.substr(open + 1, close - open - 1));
}

// The encoding libxml2 would decode `bytes` with, when that is not UTF-8 (or another encoding whose
// markup is plain ASCII bytes): found from the first bytes (UTF-16, UCS-4, EBCDIC) or from the
// encoding the XML declaration names. Null when the bytes can be checked as they are.
xmlCharEncodingHandlerPtr foreignEncoding(const QByteArray& bytes)
{
    const auto* start = reinterpret_cast<const unsigned char*>(bytes.constData());
    const xmlCharEncoding detected =
        bytes.size() >= 4 ? xmlDetectCharEncoding(start, 4) : XML_CHAR_ENCODING_NONE;
    if (detected != XML_CHAR_ENCODING_NONE && detected != XML_CHAR_ENCODING_UTF8)
        return xmlGetCharEncodingHandler(detected);
    const std::string name =
        declaredEncoding(std::string_view(bytes.constData(), size_t(bytes.size())));
    if (name.empty())
        return nullptr;
    // As libxml2 does: UTF-8 is its own text, and a "UTF-16" label on bytes that did not start as
    // UTF-16 is an error it reports while reading on as UTF-8.
    for (const char* own : {"UTF-8", "UTF8", "UTF-16", "UTF16"}) {
        if (qstricmp(name.c_str(), own) == 0)
            return nullptr;
    }
    return xmlFindCharEncodingHandler(name.c_str());
}

// `bytes` decoded with `handler` into UTF-8, as far as they decode. Never a null array: text that
// cannot be decoded at all (or no memory to do it in) is parsed as nothing, never as it came.
QByteArray decodedToUtf8(const QByteArray& bytes, xmlCharEncodingHandlerPtr handler)
{
    xmlBufferPtr in = xmlBufferCreateSize(size_t(bytes.size()) + 1);
    xmlBufferPtr out = xmlBufferCreateSize(size_t(bytes.size()) * 2 + 16);
    QByteArray result("");
    if (in && out &&
        xmlBufferAdd(in, reinterpret_cast<const xmlChar*>(bytes.constData()), int(bytes.size())) ==
            0) {
        // The decoder stops when its output is full; each call goes on where the last stopped.
        while (xmlBufferLength(in) > 0) {
            const int before = xmlBufferLength(in);
            const int ret = xmlCharEncInFunc(handler, out, in);
            if (ret == -2 || xmlBufferLength(in) == before)
                break;
        }
        if (xmlBufferLength(out) > 0)
            result = QByteArray(reinterpret_cast<const char*>(xmlBufferContent(out)),
                                xmlBufferLength(out));
    }
    if (in)
        xmlBufferFree(in);
    if (out)
        xmlBufferFree(out);
    return result;
}

qsizetype lineAt(std::string_view text, qsizetype offset)
{
    return 1 + qsizetype(std::count(text.begin(), text.begin() + offset, '\n'));
}

bool declaresEntities(xmlDocPtr doc)
{
    return doc->intSubset && doc->intSubset->entities;
}

QString joinedErrors(const XmlMessageScope& scope)
{
    QStringList errors = scope.errors();
    if (errors.isEmpty())
        errors = scope.messages();
    return errors.join(QLatin1Char('\n'));
}

} // namespace

namespace {

// `bytes` as UTF-8 when libxml2 would decode them from another encoding; a null array when they
// are read as they are.
QByteArray decodedForScan(const QByteArray& bytes)
{
    QByteArray decoded;
    if (xmlCharEncodingHandlerPtr handler = foreignEncoding(bytes)) {
        decoded = decodedToUtf8(bytes, handler);
        xmlCharEncCloseFunc(handler);
    }
    return decoded;
}

// The refusal of crowdedMarkupRefusal() for text that is UTF-8 already.
QString crowdedMarkupRefusalOf(const QByteArray& text, int* line)
{
    const std::string_view view(text.constData(), size_t(text.size()));
    const CrowdedMarkup crowded = findCrowdedMarkup(view);
    if (crowded.kind == CrowdedMarkup::None)
        return QString();
    if (line)
        *line = int(qMin<qsizetype>(lineAt(view, crowded.offset), std::numeric_limits<int>::max()));
    switch (crowded.kind) {
    case CrowdedMarkup::StartTag:
        return QStringLiteral("bir öğenin nitelik (attribute) sayısı %1 sınırını aşıyor")
            .arg(kMaxXmlAttributesPerElement);
    case CrowdedMarkup::EntityValue:
        return QStringLiteral("bir varlık (entity) değerindeki nitelik (attribute) sayısı %1 "
                              "sınırını aşıyor")
            .arg(kMaxXmlAttributesPerElement);
    case CrowdedMarkup::Doctype:
        return QStringLiteral("belge türü bildirimi (DOCTYPE) %1 sözcük sınırını aşıyor")
            .arg(kMaxDoctypeWords);
    case CrowdedMarkup::None:
        break;
    }
    return QString();
}

} // namespace

QString crowdedMarkupRefusal(const QByteArray& bytes, int* line)
{
    initialiseXmlLibraries();
    const QByteArray decoded = decodedForScan(bytes);
    return crowdedMarkupRefusalOf(decoded.isNull() ? bytes : decoded, line);
}

SafeParseOptions receivedDocumentOptions()
{
    SafeParseOptions options;
    options.mergeCdata = true;
    options.expandInternalEntities = true;
    return options;
}

XmlDoc parseXmlSafely(const QByteArray& bytes, const QString& documentUrl,
                      const SafeParseOptions& options, QString* error, int* errorLine,
                      bool* refusedByCap)
{
    XmlSandbox sandbox;
    XmlMessageScope scope;
    if (refusedByCap)
        *refusedByCap = false;
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        if (errorLine)
            *errorLine = scope.firstErrorLine();
        return XmlDoc();
    };
    const QByteArray url = documentUrl.toUtf8();
    const QString name = displayName(url.constData());
    auto refuse = [&](const QString& reason, int line = 0) {
        if (refusedByCap)
            *refusedByCap = true;
        const QString place = line > 0 ? QStringLiteral("%1:%2").arg(name).arg(line) : name;
        XmlDoc none = fail((place.isEmpty() ? QString() : place + QStringLiteral(": ")) +
                           QStringLiteral("Belge okunamadı: ") + reason);
        if (errorLine && line > 0)
            *errorLine = line;
        return none;
    };
    if (bytes.size() > std::numeric_limits<int>::max() / 4)
        return refuse(QStringLiteral("dosya XML olarak okunamayacak kadar büyük"));

    // A document in another encoding is decoded here and parsed as that UTF-8 text, so that what
    // is counted is exactly what the parser reads.
    const QByteArray decoded = decodedForScan(bytes);
    const QByteArray& text = decoded.isNull() ? bytes : decoded;
    int crowdedLine = 0;
    const QString crowded = crowdedMarkupRefusalOf(text, &crowdedLine);
    if (!crowded.isEmpty())
        return refuse(crowded, crowdedLine);

    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt)
        return fail(QStringLiteral("bellek yetmedi"));
    // Never XML_PARSE_NOENT, DTDLOAD, DTDATTR, DTDVALID, XINCLUDE or HUGE: no substitution by
    // the parser, no file besides this one, and the library's limits on sizes and depth.
    // BIG_LINES keeps line numbers past 65,535 (xmlGetLineNo reads them), for the messages.
    const int parseOptions =
        XML_PARSE_NONET | XML_PARSE_BIG_LINES | (options.mergeCdata ? XML_PARSE_NOCDATA : 0);
    // Decoded text is UTF-8 whatever its declaration says.
    const bool wasDecoded = !decoded.isNull();
    xmlDocPtr raw = xmlCtxtReadMemory(
        ctxt, text.constData(), int(text.size()), url.isEmpty() ? nullptr : url.constData(),
        wasDecoded ? "UTF-8" : nullptr, parseOptions | (wasDecoded ? XML_PARSE_IGNORE_ENC : 0));
    const bool wellFormed = ctxt->wellFormed;
    xmlFreeParserCtxt(ctxt);
    XmlDoc doc(raw);
    if (doc && wasDecoded) {
        // The document keeps the encoding it declares, as when the library decodes it itself:
        // a document written back goes out in that encoding.
        const std::string declared =
            declaredEncoding(std::string_view(text.constData(), size_t(text.size())));
        xmlFree(const_cast<xmlChar*>(doc->encoding));
        doc->encoding = declared.empty()
                            ? nullptr
                            : xmlStrdup(reinterpret_cast<const xmlChar*>(declared.c_str()));
    }
    if (!doc || !wellFormed) {
        const QString errors = joinedErrors(scope);
        return fail(errors.isEmpty()
                        ? QStringLiteral("%1: belge iyi biçimli bir XML değil").arg(name)
                        : errors);
    }

    if (options.expandInternalEntities && declaresEntities(doc.get())) {
        ExpansionBudget budget{options.expansionBudget};
        for (xmlNodePtr n = doc->children; n; n = n->next) {
            if (n->type == XML_ELEMENT_NODE && !expandElement(doc.get(), n, budget))
                break;
        }
        if (budget.tooDeep)
            return refuse(QStringLiteral("varlık (entity) başvuruları %1 düzeyden derin iç içe")
                              .arg(kMaxEntityNesting));
        if (budget.exceeded)
            return refuse(QStringLiteral("varlık (entity) genişletmesi %1 karakter sınırını aşıyor")
                              .arg(options.expansionBudget));
    }
    return doc;
}

QString fileUrlForLibxml(const QString& localPath)
{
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
