/*
 * Turns a parsed received document into the flat row the accountant's list holds. ledgerRowOf
 * takes the kind, number, date and sender from the summary the document already carries. It looks
 * up the rest under the root of the UBL tree: profile, type code, UUID, receiving party and
 * amounts. The profile is read before ledgerKind is called, because the kind label depends on it.
 * The verdict and pass flag are left unset here.
 */
#include "ledger/LedgerRow.h"

#include "documents/IssuingParty.h"
#include "xml/UblTree.h"

#include <libxml/tree.h>

namespace brisolt {

namespace {

using namespace ubl;

// Case-insensitive prefix test, so a profile starting with EARSIV in any case counts.
bool isArchiveProfile(const QString& profile)
{
    return profile.startsWith(QLatin1String("EARSIV"), Qt::CaseInsensitive);
}

LedgerParty partyOf(const IssuingParty& party)
{
    return LedgerParty{party.name, party.taxNumber()};
}

// The type code of a document: the root's child named after the root ("InvoiceTypeCode",
// "DespatchAdviceTypeCode", "CreditNoteTypeCode", ...); for an application response its answer
// (cac:DocumentResponse/cac:Response/cbc:ResponseCode: KABUL, RED).
QString typeCodeOf(const xmlNode* root)
{
    // An application response is checked first, since its code comes from a nested path and not
    // from a child named after the root.
    if (xmlStrEqual(root->name, reinterpret_cast<const xmlChar*>("ApplicationResponse")))
        return content(path(root, {"DocumentResponse", "Response"}, "ResponseCode"));
    const QByteArray name = QByteArray(reinterpret_cast<const char*>(root->name)) + "TypeCode";
    return content(child(root, kCbc, name.constData()));
}

} // namespace

QString ledgerKind(ReceivedKind kind, const QString& rootName, const QString& profile)
{
    switch (kind) {
    case ReceivedKind::Invoice:
        return isArchiveProfile(profile) ? QStringLiteral("e-Arşiv") : QStringLiteral("e-Fatura");
    case ReceivedKind::DespatchAdvice:
        return QStringLiteral("e-İrsaliye");
    case ReceivedKind::ReceiptAdvice:
        return QStringLiteral("e-İrsaliye yanıtı");
    case ReceivedKind::SelfEmploymentReceipt:
        return QStringLiteral("e-SMM");
    case ReceivedKind::CreditNote:
        return QStringLiteral("Müstahsil");
    case ReceivedKind::ApplicationResponse:
        return QStringLiteral("Uygulama yanıtı");
    case ReceivedKind::OtherUbl:
        break;
    }
    // Reached only for OtherUbl; the label then comes from the root element's name.
    return turkishTitleOfRoot(rootName);
}

LedgerRow ledgerRowOf(const ReceivedDocument& document, const QString& input)
{
    const DocumentSummary& summary = document.summary();
    const xmlNode* root = xmlDocGetRootElement(document.tree());
    LedgerRow row;
    row.input = input;
    row.profile = content(child(root, kCbc, "ProfileID"));
    row.kind = ledgerKind(summary.kind, summary.rootName, row.profile);
    row.typeCode = typeCodeOf(root);
    row.id = summary.number;
    row.uuid = content(child(root, kCbc, "UUID"));
    row.issueDate = summary.issueDate;
    // The sender comes from the summary, while the receiver is read from the tree itself.
    row.sender = LedgerParty{summary.senderName, summary.senderTaxNumber};
    row.receiver = partyOf(readReceivingParty(root));
    row.amounts = readDocumentAmounts(root);
    return row;
}

} // namespace brisolt
