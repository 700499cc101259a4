#pragma once

#include <QByteArray>
#include <QString>

namespace brisolt {

// Why a text is not a well-formed XML document.
struct XmlProblem {
    int line = 0; // 1-based line of the problem; 0 when the parser gave none
    QString
        description; // Turkish text for the user: what is wrong and, where known, how to mend it
};

// Checks that `bytes` form a well-formed, namespace-well-formed XML document, the way an XSLT
// processor reads a stylesheet. The text is treated as untrusted: no DTD is loaded, no entity is
// expanded and nothing is fetched from the network. Returns true when the document is well-formed;
// otherwise returns false and, when `problem` is given, fills it with the first problem found.
bool checkXmlWellFormed(const QByteArray& bytes, XmlProblem* problem);

} // namespace brisolt
