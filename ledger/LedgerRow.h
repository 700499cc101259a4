#pragma once

#include "documents/DocumentAmounts.h"
#include "documents/ReceivedDocument.h"

#include <QList>
#include <QString>

#include <optional>

namespace brisolt {

// A party of a document as the list names it.
struct LedgerParty {
    QString name;
    QString id; // its VKN or TCKN
};

// One received document as the accountant's list holds it: what it is, who sent it to whom, and
// its amounts as numbers. Built from the parsed document (ledgerRowOf()), or by hand.
struct LedgerRow {
    QString input;     // the input's name (file, archive and member, envelope and document)
    QString kind;      // "e-Fatura", "e-Arşiv", "e-İrsaliye", "e-SMM", "Müstahsil", ...
    QString profile;   // cbc:ProfileID
    QString typeCode;  // cbc:InvoiceTypeCode, cbc:DespatchAdviceTypeCode, ...
    QString id;        // cbc:ID
    QString uuid;      // cbc:UUID (ETTN)
    QString issueDate; // cbc:IssueDate as written ("2024-03-15")
    LedgerParty sender;
    LedgerParty receiver;
    DocumentAmounts amounts;
    // With the checks run: the verdict in Turkish (DocumentValidation::verdict) and whether the
    // document passed them; empty and none without.
    QString verdict;
    std::optional<bool> passes;
};

// The kind as the list names it: by the document's kind and its profile ("e-Arşiv" for an
// invoice of an e-Arşiv profile).
QString ledgerKind(ReceivedKind kind, const QString& rootName, const QString& profile);

// The row of a received document, named `input`. Linear in the document's size.
LedgerRow ledgerRowOf(const ReceivedDocument& document, const QString& input);

} // namespace brisolt
