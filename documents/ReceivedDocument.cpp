/*
 * Parses received bytes and summarises them as a UBL-TR document. read() parses with the safe
 * parser and rejects broken XML, non-UBL roots, and UBL without a TR customization, each with an
 * outcome, a reason and an optional Turkish lead. It then fills a DocumentSummary from the root's
 * fields and the issuing party, and keeps the bytes, the path and the tree. The kind is decided in
 * two steps: first by root name, then, for an Invoice, by its type code; the kind title then also
 * depends on the profile. DocumentSummary's methods turn its raw texts into a date and an amount
 * for display.
 */
#include "documents/ReceivedDocument.h"

#include "documents/IssuingParty.h"
#include "documents/TurkishFormats.h"
#include "xml/UblTree.h"

#include <QHash>

namespace brisolt {

namespace {

ReceivedKind kindOfRoot(const QString& root)
{
    static const QHash<QString, ReceivedKind> kinds = {
        {QStringLiteral("Invoice"), ReceivedKind::Invoice},
        {QStringLiteral("DespatchAdvice"), ReceivedKind::DespatchAdvice},
        {QStringLiteral("ReceiptAdvice"), ReceivedKind::ReceiptAdvice},
        {QStringLiteral("CreditNote"), ReceivedKind::CreditNote},
        {QStringLiteral("ApplicationResponse"), ReceivedKind::ApplicationResponse},
        {QStringLiteral("Voucher"), ReceivedKind::SelfEmploymentReceipt},
    };
    // Any root missing from the map, such as Order or Catalogue, becomes OtherUbl.
    return kinds.value(root, ReceivedKind::OtherUbl);
}

bool sameCode(const QString& value, const char* code)
{
    return value.compare(QLatin1String(code), Qt::CaseInsensitive) == 0;
}

// Receipts travel as invoices (of the e-Arşiv document profile, EARSIVBELGE): the type tells
// them apart from an invoice, whose form they must not be shown in.
ReceivedKind kindOfInvoice(const QString& type)
{
    // The codes do not overlap, so the order of these tests does not change the result; any other
    // type code, or none, stays an Invoice.
    if (sameCode(type, "SERBESTMESLEKMAKBUZU"))
        return ReceivedKind::SelfEmploymentReceipt;
    // Both spellings of the type code are accepted.
    if (sameCode(type, "MUSTAHSILMAKBUZ") || sameCode(type, "MUSTAHSILMAKBUZU"))
        return ReceivedKind::CreditNote;
    return ReceivedKind::Invoice;
}

QString kindTitle(ReceivedKind kind, const QString& root, const QString& profile)
{
    switch (kind) {
    case ReceivedKind::Invoice:
        // Only the EARSIVFATURA profile, in any case, gives the e-Arşiv title; every other
        // profile, or none, gives e-Fatura.
        return profile.compare(QLatin1String("EARSIVFATURA"), Qt::CaseInsensitive) == 0
                   ? QStringLiteral("e-Arşiv Fatura")
                   : QStringLiteral("e-Fatura");
    case ReceivedKind::DespatchAdvice:
        return QStringLiteral("e-İrsaliye");
    case ReceivedKind::SelfEmploymentReceipt:
        return QStringLiteral("Serbest Meslek Makbuzu");
    case ReceivedKind::CreditNote:
        return QStringLiteral("Müstahsil Makbuzu");
    default:
        // ReceiptAdvice, ApplicationResponse and OtherUbl take the title of their root name.
        return turkishTitleOfRoot(root);
    }
}

} // namespace

QString turkishTitleOfRoot(const QString& rootName)
{
    static const QHash<QString, QString> titles = {
        {QStringLiteral("Invoice"), QStringLiteral("Fatura")},
        {QStringLiteral("DespatchAdvice"), QStringLiteral("İrsaliye")},
        {QStringLiteral("ReceiptAdvice"), QStringLiteral("İrsaliye Yanıtı")},
        {QStringLiteral("CreditNote"), QStringLiteral("Müstahsil Makbuzu")},
        {QStringLiteral("ApplicationResponse"), QStringLiteral("Uygulama Yanıtı")},
        {QStringLiteral("Order"), QStringLiteral("Sipariş")},
        {QStringLiteral("OrderResponse"), QStringLiteral("Sipariş Yanıtı")},
        {QStringLiteral("Catalogue"), QStringLiteral("Katalog")},
        {QStringLiteral("Voucher"), QStringLiteral("Serbest Meslek Makbuzu")},
    };
    // An unknown root name is returned as it is, so "Siparis" stays "Siparis".
    return titles.value(rootName, rootName);
}

QDate DocumentSummary::date() const
{
    // Trimming lets " 2024-03-15 " parse; a date written as "15.03.2024" is not ISO and gives an
    // invalid QDate.
    return QDate::fromString(issueDate.trimmed(), Qt::ISODate);
}

QString DocumentSummary::displayDate() const
{
    const QDate d = date();
    // For example, "2024-03-15" becomes "15.03.2024"; text that does not parse is shown as
    // written.
    return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : issueDate;
}

std::optional<double> DocumentSummary::amountValue() const
{
    bool ok = false;
    const double value = payableAmount.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

QString DocumentSummary::displayAmount() const
{
    // Without an amount, nothing is shown, not even the currency on its own.
    if (payableAmount.isEmpty())
        return QString();
    return turkishAmountText(payableAmount, currency);
}

std::unique_ptr<ReceivedDocument> ReceivedDocument::read(const QByteArray& bytes,
                                                         const QString& filePath, Outcome* outcome,
                                                         QString* reason, QString* lead)
{
    QString error;
    int line = 0;
    bool refused = false;
    // An empty path gives an empty base URL; otherwise the file's URL lets relative references
    // resolve against it.
    XmlDoc tree = parseXmlSafely(bytes, filePath.isEmpty() ? QString() : fileUrlForLibxml(filePath),
                                 receivedDocumentOptions(), &error, &line, &refused);
    // `outcome` and `reason` are written on every path without a null check, so callers must pass
    // both; `lead` is optional.
    if (!tree) {
        *outcome = Outcome::Broken;
        *reason = error;
        if (lead) {
            // A refusal for one of the parser's caps says itself what it is.
            const qsizetype own = error.indexOf(QStringLiteral("Belge okunamadı: "));
            // A refusal carries the module's own message; the lead is that message from its prefix
            // up to the end of its first line.
            if (refused && own >= 0)
                *lead = error.mid(own).section(u'\n', 0, 0);
            else
                *lead = line > 0 ? QStringLiteral("XML yapısı bozuk: satır %1").arg(line)
                                 : QStringLiteral("XML yapısı bozuk");
        }
        return nullptr;
    }
    using namespace ubl;
    xmlNode* root = xmlDocGetRootElement(tree.get());
    const QString rootName = root ? text(root->name) : QString();
    if (!isUblDocument(root)) {
        *outcome = Outcome::NotUblTr;
        *reason = QStringLiteral("not a UBL document (root element %1)").arg(rootName);
        if (lead)
            *lead = QStringLiteral("UBL-TR belgesi değil (kök öğe: %1)").arg(rootName);
        return nullptr;
    }
    const QString customization = content(child(root, kCbc, "CustomizationID"));
    // The test is a case-insensitive prefix match, so "TR1.2" passes and an empty CustomizationID
    // fails.
    if (!customization.startsWith(QLatin1String("TR"), Qt::CaseInsensitive)) {
        *outcome = Outcome::NotUblTr;
        *reason = QStringLiteral("a UBL document without a Turkish customization (%1)")
                      .arg(customization.isEmpty() ? QStringLiteral("none") : customization);
        if (lead)
            *lead = customization.isEmpty()
                        ? QStringLiteral("UBL-TR belgesi değil (CustomizationID yok)")
                        : QStringLiteral("UBL-TR belgesi değil (CustomizationID: %1)")
                              .arg(customization);
        return nullptr;
    }

    // The constructor is private, so the object is created with new here rather than with
    // std::make_unique.
    std::unique_ptr<ReceivedDocument> document(new ReceivedDocument);
    DocumentSummary& s = document->m_summary;
    s.rootName = rootName;
    const QString profile = content(child(root, kCbc, "ProfileID"));
    s.kind = kindOfRoot(rootName);
    // Only an Invoice is refined by its type code; a Voucher is already a SelfEmploymentReceipt
    // from its root name.
    if (s.kind == ReceivedKind::Invoice)
        s.kind = kindOfInvoice(content(child(root, kCbc, "InvoiceTypeCode")));
    s.kindTitle = kindTitle(s.kind, rootName, profile);
    s.number = content(child(root, kCbc, "ID"));
    s.issueDate = content(child(root, kCbc, "IssueDate"));
    const IssuingParty sender = readIssuingParty(root);
    s.senderName = sender.name;
    s.senderTaxNumber = sender.taxNumber();
    xmlNode* payable = path(root, {"LegalMonetaryTotal"}, "PayableAmount");
    s.payableAmount = content(payable);
    s.currency = attribute(payable, "currencyID");
    document->m_bytes = bytes;
    document->m_filePath = filePath;
    // The tree is moved into the document last. The root and payable pointers used above point
    // into this same tree, which the document now owns.
    document->m_tree = std::move(tree);
    *outcome = Outcome::Read;
    return document;
}

} // namespace brisolt
