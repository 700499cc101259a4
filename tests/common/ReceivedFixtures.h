#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace brisolt::test {

// Received documents made from the built-in samples, stylesheets that mark their output, and ZIP
// archives written with libzip: the fixtures of the document viewer and `convert` tests, made
// where they are used instead of kept as files.

// The built-in sample invoice / despatch advice with its own number (cbc:ID of the root).
QString invoiceDocument(const QString& number);
QString despatchDocument(const QString& number);
// A small UBL-TR invoice with just what the viewer's list shows: its number, issue date (as
// written, "2024-03-15"), sender with a VKN, and payable amount in TRY (as written, "1250.50").
QString smallInvoice(const QString& number, const QString& issueDate, const QString& sender,
                     const QString& taxNumber, const QString& payableAmount);
// The built-in sample invoice with its number and its first invoice line repeated until it has
// `lines` of them.
QString invoiceWithLines(const QString& number, int lines);
// A small receipt advice (an answer to a despatch advice) sent by "BBB Limited Şirketi".
QString receiptAdviceDocument(const QString& number);
// A self-employment receipt (e-SMM) as an Invoice of profile EARSIVBELGE and type
// SERBESTMESLEKMAKBUZU, made from the built-in sample invoice.
QString selfEmploymentInvoiceDocument(const QString& number);
// A small e-SMM whose root is a Voucher, issued by "Av. Deniz Kaya".
QString voucherDocument(const QString& number);
// A small müstahsil receipt (a CreditNote of type MUSTAHSILMAKBUZ) issued by "CCC Gıda Ltd.".
QString producerReceiptDocument(const QString& number);

// An envelope ("zarf", sh:StandardBusinessDocument) of `type` (SENDERENVELOPE, SYSTEMENVELOPE,
// ...) whose one ef:Package/Elements holds `documents` in its ElementList, their XML
// declarations dropped. The envelope's root declares the cac and cbc prefixes too, as some
// writers do, so a document may leave them out.
QString envelopeDocument(const QStringList& documents,
                         const QString& type = QStringLiteral("SENDERENVELOPE"),
                         const QString& elementType = QStringLiteral("INVOICE"));

// The document with a stylesheet embedded as its first attachment
// (cac:AdditionalDocumentReference/cac:Attachment/cbc:EmbeddedDocumentBinaryObject), base64 in
// lines of 76 characters, under `fileName` and `mimeCode`.
QString withEmbeddedAttachment(const QString& document, const QByteArray& content,
                               const QString& fileName,
                               const QString& mimeCode = QStringLiteral("application/xml"));

// A stylesheet whose page holds <p id="marker">marker</p> and <p id="number"> with the document's
// cbc:ID.
QByteArray markerStylesheet(const QString& marker);
// A stylesheet that copies /etc/passwd into its page with document().
QByteArray passwdStylesheet();

// UTF-8 bytes of a text, with an XML declaration naming UTF-8 in front when `declaration`.
QByteArray utf8Bytes(const QString& text, bool withBom);

// A ZIP archive of the given members (name, bytes), deflated, in that order; empty on failure.
using ZipMember = QPair<QString, QByteArray>;
QByteArray zipArchive(const QList<ZipMember>& members);
// A ZIP archive of `copies` members "bomb-N.xml", each `memberSize` zero bytes deflated: about
// 1000 times smaller than it inflates. The zeros are compressed once and copied.
QByteArray zipBomb(int copies, qint64 memberSize);
// The archive with the uncompressed size of every member, in the local headers and in the
// central directory, set to `size`: an archive whose directory lies.
QByteArray withDeclaredSizes(QByteArray archive, quint32 size);

} // namespace brisolt::test
