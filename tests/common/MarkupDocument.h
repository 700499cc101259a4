#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace brisolt::test {

// A rendered HTML page (libxml2's HTML parser, as lenient as a browser about unclosed and unknown
// elements) or an XML text such as a stylesheet (libxml2's XML parser, no entities, no network),
// queried with XPath 1.0. The prefix "xsl" is bound to the XSLT namespace. The HTML parser lowers
// element names, so unknown elements such as the marker <pnlImza> are found as `pnlimza`.
// An invalid expression gives a warning and the empty answer of each query (count: -1).
class MarkupDocument
{
public:
    enum class Syntax { Html, Xml };
    explicit MarkupDocument(const QByteArray& text, Syntax syntax = Syntax::Html);
    ~MarkupDocument();
    MarkupDocument(const MarkupDocument&) = delete;
    MarkupDocument& operator=(const MarkupDocument&) = delete;

    bool isValid() const { return m_doc != nullptr; }
    // The value of any XPath expression as a string (node-sets: the first node's string-value).
    QString evaluate(const QString& expression) const;
    // The string-value of every node that the expression selects, in document order; a string,
    // number or boolean result gives one entry.
    QStringList texts(const QString& expression) const;
    // The first of `texts`, or a null string when nothing is selected.
    QString text(const QString& expression) const;
    // The names of the selected nodes (HTML element names in lower case), in document order.
    QStringList names(const QString& expression) const;
    // The number of nodes the expression selects; -1 when it does not give a node-set.
    int count(const QString& expression) const;

private:
    void* m_doc = nullptr; // xmlDocPtr; kept opaque so tests need no libxml2 headers
};

} // namespace brisolt::test
