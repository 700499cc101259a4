#pragma once

#include "xml/SafeXml.h"

#include <QByteArray>
#include <QDate>
#include <QString>

#include <memory>
#include <optional>

namespace brisolt {

// The kinds of UBL-TR documents a business receives. Invoices and despatch advices have built-in
// stylesheets; the others are shown as a readable page of their fields.
enum class ReceivedKind {
    Invoice,             // e-Fatura, e-Arşiv
    DespatchAdvice,      // e-İrsaliye
    ReceiptAdvice,       // e-İrsaliye yanıtı
    CreditNote,          // e-Müstahsil makbuzu (a CreditNote, or an Invoice of that type)
    ApplicationResponse, // uygulama yanıtı (kabul / red)
    OtherUbl,            // any other UBL-TR document
    // e-Serbest Meslek Makbuzu: an Invoice of profile EARSIVBELGE and type SERBESTMESLEKMAKBUZU,
    // or a Voucher. Listed after the others so that stored kind numbers keep their meaning.
    SelfEmploymentReceipt,
};

// What the document list shows of a document. Texts are as the document writes them (the date
// as YYYY-MM-DD, the amount with a decimal point); empty when the document has no such field.
struct DocumentSummary {
    ReceivedKind kind = ReceivedKind::OtherUbl;
    QString rootName; // local name of the root element ("Invoice")
    // Turkish name of the kind ("e-Fatura", "İrsaliye Yanıtı", "Serbest Meslek Makbuzu"); the
    // title of the readable page of kinds without a built-in stylesheet.
    QString kindTitle;
    QString number;    // cbc:ID of the root
    QString issueDate; // cbc:IssueDate of the root
    QString senderName;
    QString senderTaxNumber; // the sender's VKN or TCKN
    QString payableAmount;   // cac:LegalMonetaryTotal/cbc:PayableAmount
    QString currency;        // its currencyID

    // The issue date; invalid when the document has none or writes it otherwise.
    QDate date() const;
    // The issue date as the list shows it ("15.03.2024"); the text as written when it is no date.
    QString displayDate() const;
    // The payable amount as a number; none without a readable amount.
    std::optional<double> amountValue() const;

    // The amount as the list shows it (turkishAmountText: Turkish grouping, decimal comma, two
    // decimals at least, then the currency: "29.755,47 TRY"); empty without an amount.
    QString displayAmount() const;
};

// The Turkish title of a UBL root element ("Invoice" → "Fatura"); the name itself when unknown.
QString turkishTitleOfRoot(const QString& rootName);

// A received document parsed once with the safe parser (xml/SafeXml.cpp: no network, no DTD, no
// external entities) and summarised.
class ReceivedDocument
{
public:
    enum class Outcome {
        Read,     // a UBL-TR document
        NotUblTr, // well-formed XML of another kind: listed as skipped
        Broken,   // not well-formed XML (or refused by the parser's limits)
    };

    // Parses `bytes` (the parser reads the encoding from the byte-order mark or the XML
    // declaration). `filePath` is the file the bytes came from (empty for an archive member); a
    // relative xml-stylesheet reference is resolved against it. Sets `outcome`; the document is
    // null unless it is Read, and `reason` then says why in the library's words. `lead`, when
    // given, receives the Turkish line the user reads first ("XML yapısı bozuk: satır 12",
    // "UBL-TR belgesi değil (kök öğe: Siparis)").
    static std::unique_ptr<ReceivedDocument> read(const QByteArray& bytes, const QString& filePath,
                                                  Outcome* outcome, QString* reason,
                                                  QString* lead = nullptr);

    const DocumentSummary& summary() const { return m_summary; }
    const QByteArray& bytes() const { return m_bytes; }
    const QString& filePath() const { return m_filePath; }
    // The parsed tree, owned by this object.
    _xmlDoc* tree() const { return m_tree.get(); }

private:
    ReceivedDocument() = default;
    QByteArray m_bytes;
    QString m_filePath;
    XmlDoc m_tree;
    DocumentSummary m_summary;
};

} // namespace brisolt
