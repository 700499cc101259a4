#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace brisolt::test {

// Queries and small edits of a UBL document, for checking a sample and building test variants
// from it. Paths are XPath 1.0
// with the prefixes n1 (DespatchAdvice), cac, cbc and ext bound. Every edit returns the number of
// nodes it changed, so a test can check that its path still matches the sample.
class XmlEditor
{
public:
    // Parses without network access and without expanding entities.
    explicit XmlEditor(const QByteArray& xml);
    ~XmlEditor();
    XmlEditor(const XmlEditor&) = delete;
    XmlEditor& operator=(const XmlEditor&) = delete;

    bool isValid() const { return m_doc != nullptr; }

    // The local names and the text contents of the selected nodes, in document order.
    QStringList names(const QString& xpath) const;
    QStringList texts(const QString& xpath) const;

    int remove(const QString& xpath);
    int setText(const QString& xpath, const QString& text);
    int setAttribute(const QString& xpath, const QString& name, const QString& value);
    // Inserts `copies` deep copies of the first selected node directly after it.
    int duplicate(const QString& xpath, int copies);
    // Parses `xml` in the context of the first selected node (so its prefixes resolve) and
    // inserts the nodes before that node.
    int insertBefore(const QString& xpath, const QByteArray& xml);
    // Appends the parsed `xml` as last children of the first selected node.
    int append(const QString& xpath, const QByteArray& xml);

    // The document as UTF-8 text, without an XML declaration.
    QByteArray bytes() const;

private:
    void* m_doc = nullptr; // xmlDocPtr
};

} // namespace brisolt::test
