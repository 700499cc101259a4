#include "documents/DocumentNumber.h"

#include "xml/SafeXml.h"

#include <libxml/tree.h>

namespace brisolt {

namespace {

const char* const kBasicComponents =
    "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2";

bool isBasicId(const xmlNode* node)
{
    return node->type == XML_ELEMENT_NODE && node->ns && node->ns->href &&
           xmlStrEqual(node->name, reinterpret_cast<const xmlChar*>("ID")) &&
           xmlStrEqual(node->ns->href, reinterpret_cast<const xmlChar*>(kBasicComponents));
}

} // namespace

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
    // Only the root's own children: parties, lines and references carry IDs of their own.
    for (const xmlNode* child = root->children; child; child = child->next) {
        if (!isBasicId(child))
            continue;
        xmlChar* content = xmlNodeGetContent(child);
        QString number = QString::fromUtf8(reinterpret_cast<const char*>(content)).trimmed();
        xmlFree(content);
        return number;
    }
    return QString();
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
