#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct _xmlDoc;
struct _xmlNode;

namespace brisolt {

// An envelope ("zarf") is how documents travel between mailboxes: a sh:StandardBusinessDocument
// whose header names sender and receiver and whose ef:Package holds one or more Elements, each
// with an ElementList of documents (invoices, application responses, despatch advices, ... or,
// in other envelopes, system responses and user-account messages).

inline constexpr char kEnvelopeNamespace[] =
    "http://www.unece.org/cefact/namespaces/StandardBusinessDocumentHeader";
// The namespace of the envelope's ef:Package; its Elements and ElementList are unqualified.
inline constexpr char kPackageNamespace[] = "http://www.efatura.gov.tr/package-namespace";

// One business document of an envelope, taken out as a document of its own.
struct EnvelopedDocument {
    int index = 0;    // position among the envelope's business documents, from 0
    QString id;       // cbc:ID of the document's root; empty when it has none
    QString rootName; // local name of the document's root ("Invoice")
    // The document alone, as UTF-8 XML: the element copied into a document of its own with the
    // namespace declarations it uses (those it inherited from the envelope added to its root).
    QByteArray xml;
};

struct EnvelopeContents {
    QString type; // sh:DocumentIdentification/sh:Type: SENDERENVELOPE, SYSTEMENVELOPE, ...
    // The business documents (UBL documents) in the order of the envelope.
    QList<EnvelopedDocument> documents;
    // When there is none: why, in Turkish ("Sistem yanıtı zarfı; iş belgesi taşımıyor").
    QString skipReason;
};

// Whether the parsed document's root is sh:StandardBusinessDocument.
bool isEnvelope(_xmlDoc* tree);

// A cheap test on raw bytes before parsing: false when the first 64 KiB cannot hold the root of
// an envelope (the element's name appears nowhere in them, in UTF-8 or UTF-16). A true result
// still needs isEnvelope() on the parsed tree.
bool mayBeEnvelope(const QByteArray& bytes);

// Every element an envelope carries, in the envelope's order: the element children of each
// ef:Package/Elements/ElementList under the root, of any kind (UBL documents, user-account
// messages, the authority's system responses). The package must be in the package namespace;
// Elements and ElementList are matched by their local name, as writers qualify them differently.
// The nodes belong to the tree. Linear in the envelope's size.
QList<_xmlNode*> envelopeElements(_xmlDoc* tree);

// An element as a document of its own, as UTF-8 XML: the element copied into a new document with
// the namespace declarations it uses (those it inherited from its ancestors added to the copy's
// root). Empty when the copy cannot be made.
QByteArray standaloneXml(const _xmlNode* element);

// The business documents of an envelope (isEnvelope() must hold). A system response envelope
// (SYSTEMENVELOPE) carries the authority's answers to an envelope sent, not documents of trade:
// it gives none. Other elements than UBL documents (user-account messages) are passed over.
// Linear in the envelope's size. With `onlyIndex` >= 0, only the document of that index is
// copied out (the others are listed with an empty `xml`).
EnvelopeContents openEnvelope(_xmlDoc* tree, int onlyIndex = -1);

} // namespace brisolt
