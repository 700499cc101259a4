#include "documents/DocumentNumber.h"

#include "xml/SafeXml.h"
#include "xml/UblTree.h"

#include <libxml/tree.h>

namespace brisolt {

QString documentNumber(const QByteArray& documentBytes)
{
    QString error;
    // Entities expanded within the budget: the number's text never walks into repeated entities.
    const XmlDoc doc = parseXmlSafely(documentBytes, QString(), receivedDocumentOptions(), &error);
    if (!doc)
        return QString();
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root)
        return QString();
    // Only the root's own cbc:ID: parties, lines and references carry IDs of their own.
    return ubl::content(ubl::child(root, ubl::kCbc, "ID"));
}

QString fileNameForNumber(const QString& number, const QString& fallback, const QString& extension)
{
    QString name = number;
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?' ||
            c == u'"' || c == u'<' || c == u'>' || c == u'|' || c.unicode() == 0x7F)
            c = u'_';
    }
    // A name of dots alone would mean this or the parent folder.
    if (name.isEmpty() || name.count(u'.') == name.size())
        name = fallback;
    return name + extension;
}

} // namespace brisolt
