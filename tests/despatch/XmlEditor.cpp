/*
 * Wraps a libxml2 document parsed from bytes, which the editor owns and frees on destruction. Each
 * query or edit first runs an XPath 1.0 expression through select, with the n1, cac, cbc and ext
 * prefixes registered, and then acts on the nodes it returns. Queries read names or contents.
 * Edits unlink nodes, replace content or attributes, copy the first match, or parse a fragment in
 * the first match's context and move the parsed nodes into place. If parsing failed, the document
 * pointer is null, select yields nothing and every edit returns 0. bytes serializes the tree back
 * to UTF-8 without the declaration.
 */
#include "XmlEditor.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <QList>

namespace brisolt::test {

namespace {

// m_doc is kept as void*; this cast turns it back into the libxml type wherever a libxml call
// needs it.
xmlDocPtr asDoc(void* doc)
{
    return static_cast<xmlDocPtr>(doc);
}

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

// The pointer lives only as long as `bytes`, so callers keep the QByteArray in a named local
// (expression, value, n, v) for the whole libxml call.
const xmlChar* xml(const QByteArray& bytes)
{
    return reinterpret_cast<const xmlChar*>(bytes.constData());
}

// The returned pointers are borrowed from the document. A result that is not a node set, such as a
// count or a string, yields an empty list.
QList<xmlNodePtr> select(void* doc, const QString& xpath)
{
    QList<xmlNodePtr> nodes;
    if (!doc)
        return nodes;
    xmlXPathContextPtr context = xmlXPathNewContext(asDoc(doc));
    const struct {
        const char* prefix;
        const char* uri;
    } namespaces[] = {
        {"n1", "urn:oasis:names:specification:ubl:schema:xsd:DespatchAdvice-2"},
        {"cac", "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"},
        {"cbc", "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"},
        {"ext", "urn:oasis:names:specification:ubl:schema:xsd:CommonExtensionComponents-2"},
    };
    for (const auto& ns : namespaces)
        xmlXPathRegisterNs(context, reinterpret_cast<const xmlChar*>(ns.prefix),
                           reinterpret_cast<const xmlChar*>(ns.uri));
    const QByteArray expression = utf8(xpath);
    xmlXPathObjectPtr result = xmlXPathEvalExpression(xml(expression), context);
    // An expression that evaluates to a number or string gives no nodes and no warning; only a
    // failed evaluation is reported.
    if (result && result->type == XPATH_NODESET && result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i)
            nodes.append(result->nodesetval->nodeTab[i]);
    } else if (!result) {
        qWarning("Invalid XPath expression: %s", expression.constData());
    }
    // Freeing the XPath object releases the node set, not the nodes it points to, so the pointers
    // in `nodes` stay usable.
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return nodes;
}

// Parses a fragment as children of `context`; returns the first node of the list or null.
xmlNodePtr parseIn(xmlNodePtr context, const QByteArray& fragment)
{
    xmlNodePtr list = nullptr;
    // The context node supplies the in-scope namespace bindings, so a fragment can use cbc: or
    // cac: without declaring them. On a parse error the partial list is freed, so insertBefore and
    // append then insert nothing and return 0.
    const xmlParserErrors rc = xmlParseInNodeContext(context, fragment.constData(),
                                                     int(fragment.size()), XML_PARSE_NONET, &list);
    if (rc != XML_ERR_OK) {
        xmlFreeNodeList(list);
        return nullptr;
    }
    return list;
}

} // namespace

XmlEditor::XmlEditor(const QByteArray& text)
{
    // xmlReadMemory returns null for malformed input, which isValid reports. The encoding is
    // forced to UTF-8 whatever the bytes declare.
    m_doc = xmlReadMemory(text.constData(), int(text.size()), nullptr, "UTF-8", XML_PARSE_NONET);
}

XmlEditor::~XmlEditor()
{
    xmlFreeDoc(asDoc(m_doc));
}

QStringList XmlEditor::names(const QString& xpath) const
{
    QStringList out;
    // node->name is the local name without its prefix, so cbc:ID is listed as "ID".
    for (xmlNodePtr node : select(m_doc, xpath))
        out.append(QString::fromUtf8(reinterpret_cast<const char*>(node->name)));
    return out;
}

QStringList XmlEditor::texts(const QString& xpath) const
{
    QStringList out;
    for (xmlNodePtr node : select(m_doc, xpath)) {
        // For an element, this joins the text of all descendants. The buffer belongs to the
        // caller, hence the xmlFree.
        xmlChar* content = xmlNodeGetContent(node);
        out.append(QString::fromUtf8(reinterpret_cast<const char*>(content)));
        xmlFree(content);
    }
    return out;
}

int XmlEditor::remove(const QString& xpath)
{
    const QList<xmlNodePtr> nodes = select(m_doc, xpath);
    for (xmlNodePtr node : nodes) {
        // Unlinking first detaches the node from its parent's child list before its memory is
        // released.
        xmlUnlinkNode(node);
        xmlFreeNode(node);
    }
    return int(nodes.size());
}

int XmlEditor::setText(const QString& xpath, const QString& text)
{
    const QList<xmlNodePtr> nodes = select(m_doc, xpath);
    const QByteArray value = utf8(text);
    for (xmlNodePtr node : nodes) {
        // xmlNodeSetContent takes entity-encoded text; encode the special characters first.
        xmlChar* encoded = xmlEncodeSpecialChars(asDoc(m_doc), xml(value));
        xmlNodeSetContent(node, encoded);
        xmlFree(encoded);
    }
    return int(nodes.size());
}

int XmlEditor::setAttribute(const QString& xpath, const QString& name, const QString& value)
{
    const QList<xmlNodePtr> nodes = select(m_doc, xpath);
    const QByteArray n = utf8(name);
    const QByteArray v = utf8(value);
    for (xmlNodePtr node : nodes)
        xmlSetProp(node, xml(n), xml(v));
    return int(nodes.size());
}

int XmlEditor::duplicate(const QString& xpath, int copies)
{
    const QList<xmlNodePtr> nodes = select(m_doc, xpath);
    if (nodes.isEmpty())
        return 0;
    xmlNodePtr original = nodes.first();
    for (int i = 0; i < copies; ++i)
        xmlAddNextSibling(original, xmlDocCopyNode(original, asDoc(m_doc), 1));
    return copies;
}

int XmlEditor::insertBefore(const QString& xpath, const QByteArray& fragment)
{
    const QList<xmlNodePtr> nodes = select(m_doc, xpath);
    if (nodes.isEmpty())
        return 0;
    xmlNodePtr list = parseIn(nodes.first(), fragment);
    int inserted = 0;
    while (list) {
        // next is saved before unlinking because unlinking clears the sibling links. Inserting
        // each node before the same anchor keeps the fragment order: for "<a/><b/>", a is placed
        // first and then b lands between a and the anchor.
        xmlNodePtr next = list->next;
        xmlUnlinkNode(list);
        xmlAddPrevSibling(nodes.first(), list);
        list = next;
        ++inserted;
    }
    return inserted;
}

int XmlEditor::append(const QString& xpath, const QByteArray& fragment)
{
    const QList<xmlNodePtr> nodes = select(m_doc, xpath);
    if (nodes.isEmpty())
        return 0;
    xmlNodePtr list = parseIn(nodes.first(), fragment);
    int appended = 0;
    while (list) {
        xmlNodePtr next = list->next;
        xmlUnlinkNode(list);
        // xmlAddChild appends at the end, so the fragment's order is kept.
        xmlAddChild(nodes.first(), list);
        list = next;
        ++appended;
    }
    return appended;
}

QByteArray XmlEditor::bytes() const
{
    if (!m_doc)
        return QByteArray();
    xmlChar* text = nullptr;
    int size = 0;
    // Format flag 0 adds no indentation, so the sample's own whitespace is written back unchanged.
    xmlDocDumpFormatMemoryEnc(asDoc(m_doc), &text, &size, "UTF-8", 0);
    QByteArray out(reinterpret_cast<const char*>(text), size);
    xmlFree(text);
    // The sample has no declaration; keep variants in the same form.
    if (out.startsWith("<?xml")) {
        // Everything through "?>" is cut, along with the line breaks after it, so output begins at
        // the root element's tag.
        const qsizetype end = out.indexOf("?>");
        out.remove(0, end + 2);
        while (out.startsWith('\n') || out.startsWith('\r'))
            out.remove(0, 1);
    }
    return out;
}

} // namespace brisolt::test
