#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace brisolt::test {

// A rendered page parsed with libxml2's HTML parser (as lenient as a browser about unclosed and
// unknown elements), queried with XPath 1.0. Element names are lower-cased by the parser, so the
// marker <pnlImza> is found as `pnlimza`.
class HtmlPage
{
public:
    explicit HtmlPage(const QByteArray& html);
    ~HtmlPage();
    HtmlPage(const HtmlPage&) = delete;
    HtmlPage& operator=(const HtmlPage&) = delete;

    bool isValid() const { return m_doc != nullptr; }

    // The text content of every node the expression selects, in document order; a string,
    // number or boolean result gives one entry. An invalid expression gives an empty list and a
    // warning.
    QStringList texts(const QString& xpath) const;
    // The first of `texts`, or a null string when nothing is selected.
    QString text(const QString& xpath) const;
    // The names of the selected nodes (element names in lower case), in document order.
    QStringList names(const QString& xpath) const;
    // The number of nodes the expression selects.
    int count(const QString& xpath) const;

private:
    void* m_doc = nullptr; // htmlDocPtr, kept out of the header so tests need no libxml2 includes
};

} // namespace brisolt::test
