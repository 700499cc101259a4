/*
 * Reads the party that issues, or the party that receives, a document from its parsed root.
 * readIssuingParty and readReceivingParty choose a list of UBL role names by whether the root is a
 * ReceiptAdvice. readFirstRole then walks that list in order and hands the first role present to
 * readParty, which fills the name and the VKN/TCKN identifiers. Both sides go through the same
 * readParty, so names and identifiers are read the same way for sender and receiver.
 */
#include "documents/IssuingParty.h"

#include "xml/UblTree.h"

#include <QList>

#include <libxml/tree.h>

namespace brisolt {

namespace {

using namespace ubl;

bool isIdentificationScheme(const QString& scheme)
{
    // The comparison ignores case, so "vkn" or "Tckn" also count; a party identification with any
    // other schemeID is left out of identifiers.
    return scheme.compare(QLatin1String("VKN"), Qt::CaseInsensitive) == 0 ||
           scheme.compare(QLatin1String("TCKN"), Qt::CaseInsensitive) == 0;
}

// The cac:Party of a role (SenderParty is itself a party; the other roles hold one).
const xmlNode* partyOfRole(const xmlNode* root, const char* role)
{
    const xmlNode* holder = child(root, kCac, role);
    if (!holder)
        return nullptr;
    const xmlNode* party = child(holder, kCac, "Party");
    // A role element without a cac:Party child is read as the party itself, which is how
    // SenderParty is handled.
    return party ? party : holder;
}

IssuingParty readParty(const xmlNode* party)
{
    IssuingParty issuer;
    issuer.name = content(path(party, {"PartyName"}, "Name"));
    // Without a party name, the person's first and family names are joined; trimmed() drops the
    // joining space when one of them is empty, so "Ayşe" plus "" gives "Ayşe".
    if (issuer.name.isEmpty()) {
        const xmlNode* person = child(party, kCac, "Person");
        issuer.name = (content(child(person, kCbc, "FirstName")) + QLatin1Char(' ') +
                       content(child(person, kCbc, "FamilyName")))
                          .trimmed();
    }
    // Only direct children of the party are scanned, in document order, so taxNumber() returns the
    // first matching VKN or TCKN.
    for (const xmlNode* n = party->children; n; n = n->next) {
        if (!isElement(n, kCac, "PartyIdentification"))
            continue;
        const xmlNode* id = child(n, kCbc, "ID");
        if (isIdentificationScheme(attribute(id, "schemeID")))
            issuer.identifiers << content(id);
    }
    return issuer;
}

// The party of the first of `roles` the UBL root holds.
IssuingParty readFirstRole(const xmlNode* root, const QList<const char*>& roles)
{
    // The order of `roles` is the priority: an earlier role wins even if a later one is also
    // present.
    for (const char* role : roles) {
        if (const xmlNode* party = partyOfRole(root, role))
            return readParty(party);
    }
    return IssuingParty();
}

bool isReceipt(const xmlNode* root)
{
    // This compares the local name only; callers have already checked isUblDocument.
    return xmlStrEqual(root->name, reinterpret_cast<const xmlChar*>("ReceiptAdvice"));
}

} // namespace

IssuingParty readIssuingParty(const _xmlNode* root)
{
    // The HR-XML check comes before the UBL check; such a message yields no name, only the
    // sender's LogicalID when it has one.
    if (namespaceOf(root) == QLatin1String(kHrXml)) {
        IssuingParty issuer;
        const xmlNode* sender = child(child(root, kOagis, "ApplicationArea"), kOagis, "Sender");
        const QString id = content(child(sender, kOagis, "LogicalID"));
        if (!id.isEmpty())
            issuer.identifiers << id;
        return issuer;
    }
    if (!isUblDocument(root))
        return IssuingParty();
    static const QList<const char*> receiptRoles = {"DeliveryCustomerParty"};
    static const QList<const char*> otherRoles = {
        "AccountingSupplierParty", "DespatchSupplierParty", "SenderParty", "SellerSupplierParty"};
    return readFirstRole(root, isReceipt(root) ? receiptRoles : otherRoles);
}

IssuingParty readReceivingParty(const _xmlNode* root)
{
    if (!isUblDocument(root))
        return IssuingParty();
    static const QList<const char*> receiptRoles = {"DespatchSupplierParty"};
    static const QList<const char*> otherRoles = {
        "AccountingCustomerParty", "DeliveryCustomerParty", "ReceiverParty", "BuyerCustomerParty"};
    return readFirstRole(root, isReceipt(root) ? receiptRoles : otherRoles);
}

} // namespace brisolt
