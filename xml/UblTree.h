#pragma once

#include <QString>

#include <libxml/tree.h>

#include <initializer_list>

namespace brisolt::ubl {

// Small readers of a parsed UBL tree, by namespace and local name. Linear in what they walk.

inline constexpr char kCbc[] =
    "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2";
inline constexpr char kCac[] =
    "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2";
inline constexpr char kExt[] =
    "urn:oasis:names:specification:ubl:schema:xsd:CommonExtensionComponents-2";
// User-account messages (HR-XML, with an OAGIS application area).
inline constexpr char kHrXml[] = "http://www.hr-xml.org/3";
inline constexpr char kOagis[] = "http://www.openapplications.org/oagis/9";
// A root element's namespace is this prefix, the root's name and "-2".
inline constexpr char kDocumentPrefix[] = "urn:oasis:names:specification:ubl:schema:xsd:";

inline QString text(const xmlChar* s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}

// An element in namespace `ns` of that local name; of any name when `name` is null.
inline bool isElement(const xmlNode* n, const char* ns, const char* name = nullptr)
{
    return n && n->type == XML_ELEMENT_NODE && n->ns &&
           xmlStrEqual(n->ns->href, reinterpret_cast<const xmlChar*>(ns)) &&
           (!name || xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(name)));
}

// An element of that local name, in whatever namespace (or none).
inline bool hasLocalName(const xmlNode* n, const char* name)
{
    return n && n->type == XML_ELEMENT_NODE &&
           xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(name));
}

inline QString namespaceOf(const xmlNode* n)
{
    return n && n->ns ? text(n->ns->href) : QString();
}

// The first child element of that name, or null.
inline xmlNode* child(const xmlNode* parent, const char* ns, const char* name)
{
    if (!parent)
        return nullptr;
    for (xmlNode* n = parent->children; n; n = n->next) {
        if (isElement(n, ns, name))
            return n;
    }
    return nullptr;
}

// The first child element of any name, or null.
inline xmlNode* firstElementChild(const xmlNode* parent)
{
    for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE)
            return n;
    }
    return nullptr;
}

// Whether the element is the root of a UBL document: its namespace is the document prefix, its
// own local name and "-2" ("...:xsd:Invoice-2" for Invoice). Elements of the component
// vocabularies (cbc:, cac:) are not documents.
inline bool isUblDocument(const xmlNode* n)
{
    return n && n->type == XML_ELEMENT_NODE &&
           namespaceOf(n) == QLatin1String(kDocumentPrefix) + text(n->name) + QLatin1String("-2");
}

// Follows a path of cac steps ending in one cbc step; null when any step is missing.
inline xmlNode* path(const xmlNode* from, std::initializer_list<const char*> cacSteps,
                     const char* cbcName)
{
    const xmlNode* n = from;
    for (const char* step : cacSteps) {
        n = child(n, kCac, step);
        if (!n)
            return nullptr;
    }
    return cbcName ? child(n, kCbc, cbcName) : const_cast<xmlNode*>(n);
}

// The text content of an element, white space at both ends removed; empty for null.
inline QString content(const xmlNode* n)
{
    if (!n)
        return QString();
    xmlChar* c = xmlNodeGetContent(n);
    QString s = text(c).trimmed();
    xmlFree(c);
    return s;
}

inline QString attribute(const xmlNode* n, const char* name)
{
    if (!n)
        return QString();
    xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    QString s = text(v);
    xmlFree(v);
    return s;
}

} // namespace brisolt::ubl
