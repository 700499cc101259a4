/*
 * Parses HTML bytes into a libxml2 document and answers XPath queries over it. The constructor
 * parses leniently, and the destructor frees the document. Each query method passes its expression
 * to evaluate, which builds a fresh XPath context, hands the result object to a lambda that copies
 * texts, names or a count into Qt values, and then frees both. The document is held as void* and
 * cast back by asDoc. When the document is null, texts and names return empty lists, text returns
 * a null string and count returns 0.
 */
#include "HtmlPage.h"

#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include <QtGlobal>

namespace brisolt::test {

namespace {

xmlDocPtr asDoc(void* doc)
{
    return static_cast<xmlDocPtr>(doc);
}

QString fromXml(const xmlChar* text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

// Evaluates the expression and hands the result to `use`; the result is freed afterwards.
template <typename Use> void evaluate(void* doc, const QString& xpath, Use use)
{
    // Null when parsing failed; the callers then return their empty defaults untouched.
    if (!doc)
        return;
    xmlXPathContextPtr context = xmlXPathNewContext(asDoc(doc));
    const QByteArray expression = xpath.toUtf8();
    xmlXPathObjectPtr result =
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.constData()), context);
    if (result)
        use(result);
    else
        qWarning("Invalid XPath expression: %s", expression.constData());
    // The result and context are freed only after `use` returns, so the lambda must copy out
    // everything it needs from the result.
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
}

} // namespace

HtmlPage::HtmlPage(const QByteArray& html)
{
    // No network; the page is ours, but keep the parser quiet about HTML it does not know.
    m_doc = htmlReadMemory(html.constData(), int(html.size()), nullptr, "UTF-8",
                           HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                               HTML_PARSE_RECOVER);
}

HtmlPage::~HtmlPage()
{
    xmlFreeDoc(asDoc(m_doc));
}

QStringList HtmlPage::texts(const QString& xpath) const
{
    QStringList out;
    evaluate(m_doc, xpath, [&out](xmlXPathObjectPtr result) {
        // A node set gives one entry per node; any other result type is cast to a single string,
        // so an expression like count(//p) yields one entry such as "3".
        if (result->type == XPATH_NODESET) {
            const xmlNodeSetPtr nodes = result->nodesetval;
            // An empty node set may have a null nodesetval, which is treated here as zero nodes.
            const int n = nodes ? nodes->nodeNr : 0;
            for (int i = 0; i < n; ++i) {
                // xmlNodeGetContent returns a string the caller owns, hence the xmlFree once it
                // has been converted.
                xmlChar* content = xmlNodeGetContent(nodes->nodeTab[i]);
                out.append(fromXml(content));
                xmlFree(content);
            }
        } else {
            xmlChar* value = xmlXPathCastToString(result);
            out.append(fromXml(value));
            xmlFree(value);
        }
    });
    return out;
}

QString HtmlPage::text(const QString& xpath) const
{
    const QStringList all = texts(xpath);
    // A null QString rather than an empty one, so a caller can tell "nothing selected" from
    // "selected but empty".
    return all.isEmpty() ? QString() : all.first();
}

QStringList HtmlPage::names(const QString& xpath) const
{
    QStringList out;
    evaluate(m_doc, xpath, [&out](xmlXPathObjectPtr result) {
        // String, number and boolean results have no node names and leave the list empty.
        if (result->type != XPATH_NODESET || !result->nodesetval)
            return;
        for (int i = 0; i < result->nodesetval->nodeNr; ++i)
            out.append(fromXml(result->nodesetval->nodeTab[i]->name));
    });
    return out;
}

int HtmlPage::count(const QString& xpath) const
{
    int n = 0;
    evaluate(m_doc, xpath, [&n](xmlXPathObjectPtr result) {
        // Only node sets are counted; a string or number result leaves n at 0.
        if (result->type == XPATH_NODESET && result->nodesetval)
            n = result->nodesetval->nodeNr;
    });
    return n;
}

} // namespace brisolt::test
