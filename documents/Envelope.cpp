#include "documents/Envelope.h"

#include "xml/SafeXml.h"
#include "xml/UblTree.h"

#include <QStringList>

#include <libxml/tree.h>

namespace brisolt {

namespace {

using namespace ubl;

constexpr char kRootName[] = "StandardBusinessDocument";
constexpr qsizetype kSniffedBytes = 64 * 1024;

bool hasLocalName(const xmlNode* n, const char* name)
{
    return n && n->type == XML_ELEMENT_NODE &&
           xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(name));
}

// The first child element of that local name, whatever its namespace: the package's Elements
// and ElementList are unqualified in the authority's schema, but writers differ.
xmlNode* childNamed(const xmlNode* parent, const char* name)
{
    for (xmlNode* n = parent ? parent->children : nullptr; n; n = n->next) {
        if (hasLocalName(n, name))
            return n;
    }
    return nullptr;
}

bool isUblDocument(const xmlNode* n)
{
    return n && n->type == XML_ELEMENT_NODE &&
           namespaceOf(n) == QLatin1String(kDocumentPrefix) + text(n->name) + QLatin1String("-2");
}

// The element as a document of its own. libxml2's copy declares on the copy's root every
// namespace that an element or attribute of it uses and that was declared above it.
QByteArray standaloneXml(const xmlNode* element)
{
    xmlDoc* single = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (!single)
        return QByteArray();
    XmlDoc owner(single);
    xmlNode* copy = xmlDocCopyNode(const_cast<xmlNode*>(element), single, 1);
    if (!copy)
        return QByteArray();
    xmlDocSetRootElement(single, copy);
    xmlChar* memory = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(single, &memory, &size, "UTF-8");
    if (!memory)
        return QByteArray();
    QByteArray xml(reinterpret_cast<const char*>(memory), size);
    xmlFree(memory);
    return xml;
}

QString skipReasonFor(const QString& type, const QStringList& otherRoots)
{
    if (type.compare(QLatin1String("SYSTEMENVELOPE"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Sistem yanıtı zarfı; fatura ya da başka bir iş belgesi taşımıyor");
    for (const QString& root : otherRoots) {
        if (root.contains(QLatin1String("UserAccount"), Qt::CaseInsensitive) ||
            type.compare(QLatin1String("USERENVELOPE"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("Kullanıcı hesabı zarfı (%1); iş belgesi taşımıyor").arg(root);
    }
    if (!otherRoots.isEmpty())
        return QStringLiteral("Zarf iş belgesi taşımıyor (%1)")
            .arg(otherRoots.join(QStringLiteral(", ")));
    return QStringLiteral("Zarfın içi boş; iş belgesi taşımıyor");
}

} // namespace

bool isEnvelope(_xmlDoc* tree)
{
    const xmlNode* root = tree ? xmlDocGetRootElement(tree) : nullptr;
    return isElement(root, kEnvelopeNamespace, kRootName);
}

bool mayBeEnvelope(const QByteArray& bytes)
{
    const QByteArray head = bytes.left(kSniffedBytes);
    const QByteArray name(kRootName);
    if (head.contains(name))
        return true;
    QByteArray le, be;
    for (char c : name) {
        le.append(c).append('\0');
        be.append('\0').append(c);
    }
    return head.contains(le) || head.contains(be);
}

EnvelopeContents openEnvelope(_xmlDoc* tree, int onlyIndex)
{
    EnvelopeContents contents;
    const xmlNode* root = xmlDocGetRootElement(tree);
    const xmlNode* header = child(root, kEnvelopeNamespace, "StandardBusinessDocumentHeader");
    contents.type = content(child(child(header, kEnvelopeNamespace, "DocumentIdentification"),
                                  kEnvelopeNamespace, "Type"));
    // The authority's answers about an envelope: status responses, not documents of trade.
    const bool systemResponse =
        contents.type.compare(QLatin1String("SYSTEMENVELOPE"), Qt::CaseInsensitive) == 0;
    QStringList otherRoots;
    const xmlNode* package = childNamed(root, "Package");
    for (const xmlNode* elements = package ? package->children : nullptr; elements;
         elements = elements->next) {
        if (!hasLocalName(elements, "Elements"))
            continue;
        const xmlNode* list = childNamed(elements, "ElementList");
        for (const xmlNode* n = list ? list->children : nullptr; n; n = n->next) {
            if (n->type != XML_ELEMENT_NODE)
                continue;
            if (systemResponse || !isUblDocument(n)) {
                if (!otherRoots.contains(text(n->name)))
                    otherRoots << text(n->name);
                continue;
            }
            EnvelopedDocument document;
            document.index = int(contents.documents.size());
            document.id = content(child(n, kCbc, "ID"));
            document.rootName = text(n->name);
            if (onlyIndex < 0 || onlyIndex == document.index)
                document.xml = standaloneXml(n);
            contents.documents.append(std::move(document));
        }
    }
    if (contents.documents.isEmpty())
        contents.skipReason = skipReasonFor(contents.type, otherRoots);
    return contents;
}

} // namespace brisolt
