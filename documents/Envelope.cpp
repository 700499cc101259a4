/*
 * Finds the business documents inside a parsed StandardBusinessDocument envelope and copies each
 * one out as XML of its own. mayBeEnvelope is a cheap byte scan done before parsing, and
 * isEnvelope checks the parsed root. envelopeElements walks Package/Elements/ElementList and
 * collects every element child. openEnvelope reads the header's Type, keeps the UBL documents, and
 * copies them with standaloneXml. When no business document remains, skipReasonFor turns the
 * envelope's type and its other root names into a Turkish reason.
 */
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

// Order matters: SYSTEMENVELOPE wins first. A USERENVELOPE type, or a root whose name contains
// UserAccount, names only the first such root in the list. With type USERENVELOPE but no other
// roots, the loop never runs and the result is the empty-envelope reason.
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

QList<xmlNode*> envelopeElements(_xmlDoc* tree)
{
    QList<xmlNode*> found;
    const xmlNode* root = tree ? xmlDocGetRootElement(tree) : nullptr;
    for (const xmlNode* package = root ? root->children : nullptr; package;
         package = package->next) {
        // The package must carry the package namespace, whereas Elements and ElementList below are
        // matched by local name only.
        if (!isElement(package, kPackageNamespace, "Package"))
            continue;
        for (const xmlNode* elements = package->children; elements; elements = elements->next) {
            if (!hasLocalName(elements, "Elements"))
                continue;
            for (const xmlNode* list = elements->children; list; list = list->next) {
                if (!hasLocalName(list, "ElementList"))
                    continue;
                for (xmlNode* n = list->children; n; n = n->next) {
                    // Text and comment children of an ElementList are passed over; only elements
                    // are collected.
                    if (n->type == XML_ELEMENT_NODE)
                        found.append(n);
                }
            }
        }
    }
    return found;
}

// libxml2's copy declares on the copy's root every namespace that an element or attribute of it
// uses and that was declared above it.
QByteArray standaloneXml(const _xmlNode* element)
{
    xmlDoc* single = xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0"));
    if (!single)
        return QByteArray();
    // From here the new document is held by XmlDoc, so every return below releases it together
    // with the copy attached to it.
    XmlDoc owner(single);
    // The last argument 1 makes a recursive copy: attributes, children and the namespace
    // declarations the copy needs.
    xmlNode* copy = xmlDocCopyNode(const_cast<xmlNode*>(element), single, 1);
    if (!copy)
        return QByteArray();
    xmlDocSetRootElement(single, copy);
    xmlChar* memory = nullptr;
    int size = 0;
    xmlDocDumpMemoryEnc(single, &memory, &size, "UTF-8");
    if (!memory)
        return QByteArray();
    // The dumped buffer belongs to libxml2; it is copied into the QByteArray and then freed with
    // xmlFree.
    QByteArray xml(reinterpret_cast<const char*>(memory), size);
    xmlFree(memory);
    return xml;
}

bool isEnvelope(_xmlDoc* tree)
{
    const xmlNode* root = tree ? xmlDocGetRootElement(tree) : nullptr;
    return isElement(root, kEnvelopeNamespace, kRootName);
}

bool mayBeEnvelope(const QByteArray& bytes)
{
    const QByteArray head = bytes.left(kSniffedBytes);
    const QByteArray name(kRootName);
    // A plain byte search: the name may also match in a comment or in text, so a true result only
    // means the bytes could be an envelope.
    if (head.contains(name))
        return true;
    QByteArray le, be;
    // Builds the UTF-16 forms of the ASCII name: "S" becomes "S\0" in little-endian and "\0S" in
    // big-endian. The terminating NUL is not part of `name`.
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
    for (const xmlNode* n : envelopeElements(tree)) {
        // In a system response every element counts as an "other root"; the names are kept once
        // each, in the order they are first met.
        if (systemResponse || !isUblDocument(n)) {
            if (!otherRoots.contains(text(n->name)))
                otherRoots << text(n->name);
            continue;
        }
        EnvelopedDocument document;
        // Counts only business documents, so skipped elements leave no gaps: for elements
        // [UserAccount, Invoice], the Invoice gets index 0.
        document.index = int(contents.documents.size());
        document.id = content(child(n, kCbc, "ID"));
        document.rootName = text(n->name);
        // With `onlyIndex` set, the other documents are still listed with their index, ID and root
        // name but without the cost of copying their XML.
        if (onlyIndex < 0 || onlyIndex == document.index)
            document.xml = standaloneXml(n);
        contents.documents.append(std::move(document));
    }
    // A skip reason is set only when the envelope yields no business document.
    if (contents.documents.isEmpty())
        contents.skipReason = skipReasonFor(contents.type, otherRoots);
    return contents;
}

} // namespace brisolt
