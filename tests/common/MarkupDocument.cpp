/*
 * Parses an HTML or XML byte buffer with libxml2 and answers XPath queries against the resulting
 * tree. Each query calls run(), which builds a new context with the xsl prefix bound, evaluates
 * the expression and returns an XPathResult that frees the libxml2 handles when it goes out of
 * scope. nodeSet() and fromXmlChar() turn those results into Qt values and release any text
 * libxml2 allocated. A document that failed to parse answers every query as an invalid expression
 * would, but no warning is printed.
 */
#include "tests/common/MarkupDocument.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <QtGlobal>

#include <memory>

namespace brisolt::test {

namespace {

// Owns the two libxml2 handles of one query. The destructor frees the object before its context,
// and either handle may be null when run() stops early.
struct XPathResult {
    xmlXPathContextPtr context = nullptr;
    xmlXPathObjectPtr object = nullptr;
    ~XPathResult()
    {
        if (object)
            xmlXPathFreeObject(object);
        if (context)
            xmlXPathFreeContext(context);
    }
};

// With a null document it returns a result whose handles are both null, so each caller falls into
// its invalid-expression branch.
std::unique_ptr<XPathResult> run(void* doc, const QString& expression)
{
    auto result = std::make_unique<XPathResult>();
    if (!doc)
        return result;
    result->context = xmlXPathNewContext(static_cast<xmlDocPtr>(doc));
    // The binding lives on the context, so it is registered for every query; without it, an
    // expression using "xsl:" fails on an undefined prefix.
    xmlXPathRegisterNs(result->context, reinterpret_cast<const xmlChar*>("xsl"),
                       reinterpret_cast<const xmlChar*>("http://www.w3.org/1999/XSL/Transform"));
    const QByteArray utf8 = expression.toUtf8();
    result->object =
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(utf8.constData()), result->context);
    if (!result->object)
        qWarning("Invalid XPath expression: %s", utf8.constData());
    return result;
}

// The node-set of a result, or null when the result is none.
xmlNodeSetPtr nodeSet(const XPathResult& result)
{
    if (!result.object || result.object->type != XPATH_NODESET)
        return nullptr;
    return result.object->nodesetval;
}

// Takes ownership of a libxml2-allocated string, copies it into a QString and then frees it; null
// input gives a null QString.
QString fromXmlChar(xmlChar* text)
{
    if (!text)
        return QString();
    QString value = QString::fromUtf8(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return value;
}

} // namespace

MarkupDocument::MarkupDocument(const QByteArray& text, Syntax syntax)
{
    if (syntax == Syntax::Html) {
        // RECOVER lets the HTML parser build a tree even from unclosed or misnested markup, so a
        // rendered page rarely leaves m_doc null.
        m_doc = htmlReadMemory(text.constData(), int(text.size()), nullptr, "UTF-8",
                               HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                   HTML_PARSE_RECOVER);
    } else {
        // XML mode has no recovery flag, so text that is not well formed leaves m_doc null and
        // isValid() false.
        m_doc = xmlReadMemory(text.constData(), int(text.size()), nullptr, "UTF-8",
                              XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    }
}

MarkupDocument::~MarkupDocument()
{
    if (m_doc)
        xmlFreeDoc(static_cast<xmlDocPtr>(m_doc));
}

QString MarkupDocument::evaluate(const QString& expression) const
{
    const auto result = run(m_doc, expression);
    if (!result->object)
        return QStringLiteral("<invalid XPath: %1>").arg(expression);
    return fromXmlChar(xmlXPathCastToString(result->object));
}

QStringList MarkupDocument::texts(const QString& expression) const
{
    QStringList values;
    const auto result = run(m_doc, expression);
    if (!result->object)
        return values;
    // Results such as count(...) or string(...) are not node-sets; they are cast to a single
    // string entry.
    if (result->object->type != XPATH_NODESET) {
        values.append(fromXmlChar(xmlXPathCastToString(result->object)));
        return values;
    }
    if (const xmlNodeSetPtr nodes = nodeSet(*result)) {
        for (int i = 0; i < nodes->nodeNr; ++i)
            values.append(fromXmlChar(xmlNodeGetContent(nodes->nodeTab[i])));
    }
    return values;
}

QString MarkupDocument::text(const QString& expression) const
{
    const QStringList all = texts(expression);
    return all.isEmpty() ? QString() : all.first();
}

QStringList MarkupDocument::names(const QString& expression) const
{
    QStringList values;
    const auto result = run(m_doc, expression);
    if (const xmlNodeSetPtr nodes = nodeSet(*result)) {
        for (int i = 0; i < nodes->nodeNr; ++i)
            values.append(
                QString::fromUtf8(reinterpret_cast<const char*>(nodes->nodeTab[i]->name)));
    }
    return values;
}

int MarkupDocument::count(const QString& expression) const
{
    const auto result = run(m_doc, expression);
    if (!result->object || result->object->type != XPATH_NODESET)
        return -1;
    const xmlNodeSetPtr nodes = nodeSet(*result);
    // An empty node-set can carry a null nodesetval, which counts as 0 rather than -1.
    return nodes ? nodes->nodeNr : 0;
}

} // namespace brisolt::test
