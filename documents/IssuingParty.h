#pragma once

#include <QString>
#include <QStringList>

struct _xmlNode;

namespace brisolt {

// The party that issues a document: whom the document list names as its sender, and whom the
// signature's signer must be. One reader serves both, so that they never disagree on a document.
// The party a document is addressed to (readReceivingParty()) is read into the same shape.
struct IssuingParty {
    // Its name: cac:PartyName/cbc:Name, else the cac:Person's first and family name; empty for
    // a party without one and for a user-account message.
    QString name;
    // Its VKN and TCKN identifications in document order: the cbc:ID of each
    // cac:PartyIdentification whose schemeID is VKN or TCKN (in any case); for a user-account
    // message, the LogicalID of its oa:Sender.
    QStringList identifiers;

    // The VKN or TCKN the list shows: the first identification; empty without one.
    QString taxNumber() const { return identifiers.value(0); }
};

// Reads the issuing party of the document whose root is `root`. In a UBL document it is the
// DeliveryCustomerParty of a receipt advice; in any other kind the first of
// AccountingSupplierParty (invoices, credit notes), DespatchSupplierParty (despatch advices),
// SenderParty (application responses) and SellerSupplierParty (kinds whose issuer is the seller)
// that the root holds. In a user-account message (HR-XML) it is the oa:Sender. Empty for any
// other root and when the document names no such party. Linear in the party's size.
IssuingParty readIssuingParty(const _xmlNode* root);

// Reads the party a document is addressed to, with the same reader of names and identifications:
// in a receipt advice the DespatchSupplierParty (the receipt answers the despatch); in any other
// UBL kind the first of AccountingCustomerParty (invoices, credit notes), DeliveryCustomerParty
// (despatch advices), ReceiverParty (application responses) and BuyerCustomerParty that the root
// holds. Empty for other roots and when the document names no such party.
IssuingParty readReceivingParty(const _xmlNode* root);

} // namespace brisolt
