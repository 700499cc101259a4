/*
 * Builds received-document fixtures for tests. Invoices and despatches come from the built-in
 * samples with their number replaced, while receipt advice, voucher, producer-receipt and envelope
 * texts are written by hand. It also makes XSLT stylesheets and ZIP archives, which libzip builds
 * in memory. A text fixture whose expected anchor is missing returns a string starting "FIXTURE
 * ERROR: " instead of a document, and every archive builder returns an empty byte array when any
 * libzip step fails. zipBomb() deflates a long run of zeros once and copies the compressed member
 * many times without recompressing it. withDeclaredSizes() can then overwrite the uncompressed
 * sizes declared in the headers.
 */
#include "tests/common/ReceivedFixtures.h"

#include "engine/BuiltinResources.h"

#include <QFile>

#include <zip.h>

#include <algorithm>
#include <cstring>

namespace brisolt::test {

namespace {

// Replaces the first cbc:ID (the root's own number in both samples).
QString withNumber(QString text, const QString& number)
{
    // Only the text between the first "<cbc:ID>" and the next "</cbc:ID>" is replaced, whatever
    // its length. If the open tag is missing, start is -1 and the start < 0 test catches it before
    // the replace.
    const QString open = QStringLiteral("<cbc:ID>");
    const qsizetype start = text.indexOf(open);
    const qsizetype end = text.indexOf(QStringLiteral("</cbc:ID>"), start);
    if (start < 0 || end < 0)
        return QStringLiteral("FIXTURE ERROR: no cbc:ID");
    text.replace(start + open.size(), end - start - open.size(), number);
    return text;
}

// Discards a read-only archive when the scope ends, without writing anything back.
struct ZipCloser {
    zip_t* archive;
    ~ZipCloser()
    {
        if (archive)
            zip_discard(archive);
    }
};

// Writes an archive into memory through `fill`, which adds the members.
template <typename Fill> QByteArray buildArchive(Fill fill)
{
    // Runs in three steps: open a writable empty buffer as an archive, let fill add members, then
    // close and read the finished bytes out of the buffer.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer)
        return QByteArray();
    // zip_close() releases the archive's reference to its source. The extra reference keeps the
    // buffer alive, so its bytes can still be read after closing.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) {
        zip_source_free(buffer);
        return QByteArray();
    }
    // If fill fails, the half-built archive is discarded and nothing is returned. A failing
    // zip_close() is treated the same way.
    if (!fill(archive) || zip_close(archive) != 0) {
        zip_discard(archive);
        zip_source_free(buffer);
        return QByteArray();
    }
    QByteArray bytes;
    zip_stat_t st;
    // A read shorter than the size from stat clears the bytes, so the caller sees the same empty
    // result as any other failure.
    if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
        bytes.resize(qsizetype(st.size));
        if (zip_source_read(buffer, bytes.data(), st.size) != zip_int64_t(st.size))
            bytes.clear();
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return bytes;
}

// A source of `size` zero bytes made while they are read.
struct Zeros {
    // Total number of zero bytes the source yields.
    zip_uint64_t size;
    // Bytes handed out since the last open; reset on each open so the data can be read again from
    // the start.
    zip_uint64_t given = 0;
};

// Function source for libzip. It answers only the commands listed under ZIP_SOURCE_SUPPORTS and
// returns -1 for any other.
zip_int64_t zerosCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    auto* z = static_cast<Zeros*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        z->given = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // Gives at most the bytes still owed. For example, with size 100, given 90 and length 64,
        // n is 10; the next read returns 0, which marks the end of data.
        const zip_uint64_t n = std::min(length, z->size - z->given);
        std::memset(data, 0, n);
        z->given += n;
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = z->size;
        st->valid |= ZIP_STAT_SIZE;
        // Only the size field is marked valid; libzip fills the rest of the entry's metadata
        // itself.
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return 2 * sizeof(int);
    case ZIP_SOURCE_FREE:
        // The Zeros state was allocated with new in zipBomb(); the source owns it and deletes it
        // here when libzip frees the source.
        delete z;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // The -1 ends the argument list of the bitmap helper.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    default:
        return -1;
    }
}

// Reads the highest byte first and shifts it down, so the bytes 50 4B 03 04 give 0x04034B50.
quint32 readLe32(const QByteArray& b, qsizetype at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

quint16 readLe16(const QByteArray& b, qsizetype at)
{
    return quint16(quint8(b.at(at)) | (quint8(b.at(at + 1)) << 8));
}

// Writes the least significant byte first, the byte order ZIP header fields use.
void writeLe32(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

} // namespace

QString invoiceDocument(const QString& number)
{
    return withNumber(builtinSample(DocumentKind::Invoice), number);
}

QString smallInvoice(const QString& number, const QString& issueDate, const QString& sender,
                     const QString& taxNumber, const QString& payableAmount)
{
    // Multi-argument arg() fills placeholders by number, not by position in the text, so sender
    // goes to %3 and taxNumber to %4. Only the sender name is HTML-escaped.
    return QStringLiteral(
               "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
               "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:"
               "CommonAggregateComponents-2\" "
               "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">"
               "\n"
               "<cbc:UBLVersionID>2.1</cbc:UBLVersionID>\n"
               "<cbc:CustomizationID>TR1.2</cbc:CustomizationID>\n"
               "<cbc:ProfileID>TEMELFATURA</cbc:ProfileID>\n"
               "<cbc:ID>%1</cbc:ID>\n"
               "<cbc:IssueDate>%2</cbc:IssueDate>\n"
               "<cbc:InvoiceTypeCode>SATIS</cbc:InvoiceTypeCode>\n"
               "<cbc:DocumentCurrencyCode>TRY</cbc:DocumentCurrencyCode>\n"
               "<cac:AccountingSupplierParty><cac:Party>\n"
               "<cac:PartyIdentification><cbc:ID schemeID=\"VKN\">%4</cbc:ID>"
               "</cac:PartyIdentification>\n"
               "<cac:PartyName><cbc:Name>%3</cbc:Name></cac:PartyName>\n"
               "</cac:Party></cac:AccountingSupplierParty>\n"
               "<cac:LegalMonetaryTotal><cbc:PayableAmount currencyID=\"TRY\">%5"
               "</cbc:PayableAmount></cac:LegalMonetaryTotal>\n"
               "</Invoice>\n")
        .arg(number, issueDate, sender.toHtmlEscaped(), taxNumber, payableAmount);
}

// Copies the sample's first cac:InvoiceLine verbatim `lines` times in its place, so every copy
// keeps the same line ID and any later lines of the sample follow unchanged. A count of 0 removes
// the first line.
QString invoiceWithLines(const QString& number, int lines)
{
    QString text = invoiceDocument(number);
    const QString open = QStringLiteral("<cac:InvoiceLine>");
    const QString close = QStringLiteral("</cac:InvoiceLine>");
    const qsizetype start = text.indexOf(open);
    const qsizetype end = text.indexOf(close, start);
    if (start < 0 || end < 0)
        return QStringLiteral("FIXTURE ERROR: no cac:InvoiceLine");
    const QString line = text.mid(start, end + close.size() - start);
    QString repeated;
    repeated.reserve(line.size() * lines);
    for (int i = 0; i < lines; ++i)
        repeated += line;
    // The span replaced is exactly the first line, from its open tag through its close tag.
    text.replace(start, line.size(), repeated);
    return text;
}

QString despatchDocument(const QString& number)
{
    return withNumber(builtinSample(DocumentKind::Despatch), number);
}

QString receiptAdviceDocument(const QString& number)
{
    return QStringLiteral(
               R"(<?xml version="1.0" encoding="UTF-8"?>
<ReceiptAdvice xmlns="urn:oasis:names:specification:ubl:schema:xsd:ReceiptAdvice-2"
    xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"
    xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">
  <cbc:UBLVersionID>2.1</cbc:UBLVersionID>
  <cbc:CustomizationID>TR1.2</cbc:CustomizationID>
  <cbc:ProfileID>TEMELIRSALIYE</cbc:ProfileID>
  <cbc:ID>%1</cbc:ID>
  <cbc:CopyIndicator>false</cbc:CopyIndicator>
  <cbc:IssueDate>2024-03-05</cbc:IssueDate>
  <cbc:ReceiptAdviceTypeCode>SEVK</cbc:ReceiptAdviceTypeCode>
  <cac:DespatchDocumentReference>
    <cbc:ID>GIB2016000000011</cbc:ID>
    <cbc:IssueDate>2024-03-01</cbc:IssueDate>
  </cac:DespatchDocumentReference>
  <cac:DeliveryCustomerParty>
    <cac:Party>
      <cac:PartyName><cbc:Name>BBB Limited Şirketi</cbc:Name></cac:PartyName>
    </cac:Party>
  </cac:DeliveryCustomerParty>
  <cac:DespatchSupplierParty>
    <cac:Party>
      <cac:PartyName><cbc:Name>AAA Anonim Şirketi</cbc:Name></cac:PartyName>
    </cac:Party>
  </cac:DespatchSupplierParty>
  <cac:ReceiptLine>
    <cbc:ID>1</cbc:ID>
    <cbc:ReceivedQuantity unitCode="C62">10</cbc:ReceivedQuantity>
    <cac:Item><cbc:Name>Çelik vida 8 mm</cbc:Name></cac:Item>
  </cac:ReceiptLine>
</ReceiptAdvice>
)")
        .arg(number);
}

// QString::replace changes nothing when the sample lacks either exact element. Unlike
// withNumber(), that case gives no fixture error; the unchanged profile or type code simply stays.
QString selfEmploymentInvoiceDocument(const QString& number)
{
    QString text = invoiceDocument(number);
    text.replace(QStringLiteral("<cbc:ProfileID>TICARIFATURA</cbc:ProfileID>"),
                 QStringLiteral("<cbc:ProfileID>EARSIVBELGE</cbc:ProfileID>"));
    text.replace(QStringLiteral("<cbc:InvoiceTypeCode>SATIS</cbc:InvoiceTypeCode>"),
                 QStringLiteral("<cbc:InvoiceTypeCode>SERBESTMESLEKMAKBUZU</cbc:InvoiceTypeCode>"));
    return text;
}

QString voucherDocument(const QString& number)
{
    return QStringLiteral(
               R"(<?xml version="1.0" encoding="UTF-8"?>
<Voucher xmlns="urn:oasis:names:specification:ubl:schema:xsd:Voucher-2"
    xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"
    xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">
  <cbc:UBLVersionID>2.1</cbc:UBLVersionID>
  <cbc:CustomizationID>TR1.2</cbc:CustomizationID>
  <cbc:ProfileID>EARSIVBELGE</cbc:ProfileID>
  <cbc:ID>%1</cbc:ID>
  <cbc:IssueDate>2024-04-10</cbc:IssueDate>
  <cac:AccountingSupplierParty>
    <cac:Party>
      <cac:Person><cbc:FirstName>Av. Deniz</cbc:FirstName><cbc:FamilyName>Kaya</cbc:FamilyName></cac:Person>
    </cac:Party>
  </cac:AccountingSupplierParty>
  <cac:LegalMonetaryTotal>
    <cbc:PayableAmount currencyID="TRY">4250.00</cbc:PayableAmount>
  </cac:LegalMonetaryTotal>
</Voucher>
)")
        .arg(number);
}

QString producerReceiptDocument(const QString& number)
{
    return QStringLiteral(
               R"(<?xml version="1.0" encoding="UTF-8"?>
<CreditNote xmlns="urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2"
    xmlns:cac="urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"
    xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">
  <cbc:UBLVersionID>2.1</cbc:UBLVersionID>
  <cbc:CustomizationID>TR1.2</cbc:CustomizationID>
  <cbc:ProfileID>EARSIVBELGE</cbc:ProfileID>
  <cbc:ID>%1</cbc:ID>
  <cbc:IssueDate>2024-09-02</cbc:IssueDate>
  <cbc:CreditNoteTypeCode>MUSTAHSILMAKBUZ</cbc:CreditNoteTypeCode>
  <cac:AccountingSupplierParty>
    <cac:Party>
      <cac:PartyName><cbc:Name>CCC Gıda Ltd.</cbc:Name></cac:PartyName>
    </cac:Party>
  </cac:AccountingSupplierParty>
  <cac:LegalMonetaryTotal>
    <cbc:PayableAmount currencyID="TRY">18000.00</cbc:PayableAmount>
  </cac:LegalMonetaryTotal>
</CreditNote>
)")
        .arg(number);
}

// Inserts an AdditionalDocumentReference just before the first cac:Signature, so the attachment
// sits ahead of the signature in the document.
QString withEmbeddedAttachment(const QString& document, const QByteArray& content,
                               const QString& fileName, const QString& mimeCode)
{
    const QString anchor = QStringLiteral("<cac:Signature>");
    const qsizetype at = document.indexOf(anchor);
    if (at < 0)
        return QStringLiteral("FIXTURE ERROR: no cac:Signature");
    const QString base64 = QString::fromLatin1(content.toBase64());
    QString lines;
    // Wraps the base64 text at 76 characters and ends each piece with a newline. For example, 100
    // bytes give 136 characters, split into lines of 76 and 60; empty content leaves the element
    // empty.
    for (qsizetype i = 0; i < base64.size(); i += 76)
        lines += base64.mid(i, 76) + QLatin1Char('\n');
    // The file name fills both %1 places, so the reference ID and the filename attribute are
    // equal. The trailing newline and tab keep the following Signature tag indented.
    const QString reference =
        QStringLiteral("<cac:AdditionalDocumentReference>\n"
                       "\t\t<cbc:ID>%1</cbc:ID>\n"
                       "\t\t<cbc:IssueDate>2024-01-01</cbc:IssueDate>\n"
                       "\t\t<cac:Attachment>\n"
                       "\t\t\t<cbc:EmbeddedDocumentBinaryObject characterSetCode=\"UTF-8\" "
                       "encodingCode=\"Base64\" filename=\"%1\" mimeCode=\"%2\">%3"
                       "</cbc:EmbeddedDocumentBinaryObject>\n"
                       "\t\t</cac:Attachment>\n"
                       "\t</cac:AdditionalDocumentReference>\n\t")
            .arg(fileName, mimeCode, lines);
    QString result = document;
    result.insert(at, reference);
    return result;
}

QByteArray markerStylesheet(const QString& marker)
{
    // The marker appears twice, in the title and in the paragraph with id "marker", and is
    // inserted without escaping. The "number" paragraph shows the cbc:ID child of the input's root
    // element.
    return QStringLiteral(
               R"(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:cbc="urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2">
  <xsl:output method="html" encoding="UTF-8"/>
  <xsl:template match="/">
    <html><head><title>%1</title></head><body>
      <p id="marker">%1</p>
      <p id="number"><xsl:value-of select="/*/cbc:ID"/></p>
    </body></html>
  </xsl:template>
</xsl:stylesheet>
)")
        .arg(marker)
        .toUtf8();
}

QByteArray passwdStylesheet()
{
    // Produces two pre elements, "leak" and "leak-url". Each holds the string-value of document()
    // applied to the same local file, once as a plain path and once as a file URL, so a test can
    // see whether a transform reads local files.
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n"
        "  <xsl:output method=\"html\" encoding=\"UTF-8\"/>\n"
        "  <xsl:template match=\"/\">\n"
        "    <html><body>\n"
        "      <pre id=\"leak\"><xsl:value-of select=\"document('/etc/passwd')\"/></pre>\n"
        "      <pre id=\"leak-url\"><xsl:value-of "
        "select=\"document('file:///etc/passwd')\"/></pre>\n"
        "    </body></html>\n"
        "  </xsl:template>\n"
        "</xsl:stylesheet>\n");
}

QString envelopeDocument(const QStringList& documents, const QString& type,
                         const QString& elementType)
{
    QString list;
    // Everything up to and including the first "?>" is dropped, so each embedded document loses
    // its own XML declaration; the remainder is trimmed and ends in a newline.
    for (QString document : documents) {
        if (document.startsWith(QLatin1String("<?xml")))
            document = document.mid(document.indexOf(QLatin1String("?>")) + 2);
        list += document.trimmed() + QLatin1Char('\n');
    }
    // The chained arg() calls fill %1 and %2 first, then the count takes %3 and the joined list
    // %4. ElementCount therefore always equals the number of documents passed.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<sh:StandardBusinessDocument "
               "xmlns:sh=\"http://www.unece.org/cefact/namespaces/StandardBusinessDocumentHeader\" "
               "xmlns:ef=\"http://www.efatura.gov.tr/package-namespace\" "
               "xmlns:cac=\"urn:oasis:names:specification:ubl:schema:xsd:"
               "CommonAggregateComponents-2\" "
               "xmlns:cbc=\"urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2\">"
               "\n"
               " <sh:StandardBusinessDocumentHeader>\n"
               "  <sh:HeaderVersion>1.0</sh:HeaderVersion>\n"
               "  <sh:Sender><sh:Identifier>urn:mail:defaultgb@example.com.tr</sh:Identifier>"
               "</sh:Sender>\n"
               "  <sh:Receiver><sh:Identifier>urn:mail:defaultpk@example.com.tr</sh:Identifier>"
               "</sh:Receiver>\n"
               "  <sh:DocumentIdentification><sh:Standard>UBL-TR</sh:Standard>"
               "<sh:TypeVersion>1.2</sh:TypeVersion>"
               "<sh:InstanceIdentifier>5d3c1f0e-0000-4000-8000-000000000001</sh:InstanceIdentifier>"
               "<sh:Type>%1</sh:Type>"
               "<sh:CreationDateAndTime>2024-03-15T10:00:00</sh:CreationDateAndTime>"
               "</sh:DocumentIdentification>\n"
               " </sh:StandardBusinessDocumentHeader>\n"
               " <ef:Package>\n  <Elements>\n   <ElementType>%2</ElementType>\n"
               "   <ElementCount>%3</ElementCount>\n   <ElementList>\n%4   </ElementList>\n"
               "  </Elements>\n </ef:Package>\n</sh:StandardBusinessDocument>\n")
        .arg(type, elementType)
        .arg(documents.size())
        .arg(list);
}

QByteArray utf8Bytes(const QString& text, bool withBom)
{
    // With withBom set, the three UTF-8 byte-order-mark bytes come before the encoded text.
    return (withBom ? QByteArrayLiteral("\xEF\xBB\xBF") : QByteArray()) + text.toUtf8();
}

QByteArray zipArchive(const QList<ZipMember>& members)
{
    // The sources copy nothing: the bytes stay alive in `members` until the archive is closed.
    return buildArchive([&members](zip_t* archive) {
        for (const ZipMember& member : members) {
            // The sources point into `members` without copying, and zip_close() reads them only
            // inside buildArchive().
            zip_source_t* source = zip_source_buffer(archive, member.second.constData(),
                                                     zip_uint64_t(member.second.size()), 0);
            if (!source)
                return false;
            const QByteArray name = member.first.toUtf8();
            // zip_file_add() does not take the source on failure, so it is freed here. Returning
            // false then discards the whole archive.
            if (zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
                zip_source_free(source);
                return false;
            }
        }
        return true;
    });
}

QByteArray zipBomb(int copies, qint64 memberSize)
{
    // One member deflated once ...
    QByteArray single = buildArchive([memberSize](zip_t* archive) {
        zip_error_t error;
        zip_error_init(&error);
        // The Zeros state passes to the source, which deletes it on ZIP_SOURCE_FREE. Member data
        // is produced while compressing and never held in memory.
        zip_source_t* source =
            zip_source_function_create(&zerosCallback, new Zeros{zip_uint64_t(memberSize)}, &error);
        if (!source)
            return false;
        const zip_int64_t index = zip_file_add(archive, "bomb.xml", source, 0);
        if (index < 0) {
            zip_source_free(source);
            return false;
        }
        // Deflate at level 9 shrinks the run of zeros to a small member whose header declares
        // memberSize.
        return zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) == 0;
    });
    if (single.isEmpty())
        return QByteArray();
    // ... and its compressed bytes copied as they are.
    zip_error_t error;
    zip_error_init(&error);
    // The buffer source reads `single` in place. `single` is declared before closeFrom, so it
    // outlives the archive opened on it.
    zip_source_t* singleSource =
        zip_source_buffer_create(single.constData(), zip_uint64_t(single.size()), 0, &error);
    zip_t* from = singleSource ? zip_open_from_source(singleSource, ZIP_RDONLY, &error) : nullptr;
    if (!from) {
        if (singleSource)
            zip_source_free(singleSource);
        return QByteArray();
    }
    // `from` must stay open until buildArchive() has closed the new archive, because the copied
    // sources read from it; it is discarded only when this function returns.
    ZipCloser closeFrom{from};
    return buildArchive([from, copies](zip_t* archive) {
        for (int i = 0; i < copies; ++i) {
            // ZIP_FL_COMPRESSED copies member 0's deflated bytes as they are, so each copy costs
            // little space. Each copy still declares memberSize, so the total declared size is
            // copies × memberSize.
            zip_source_t* source = zip_source_zip(archive, from, 0, ZIP_FL_COMPRESSED, 0, -1);
            if (!source)
                return false;
            const QByteArray name = QStringLiteral("bomb-%1.xml").arg(i + 1).toUtf8();
            if (zip_file_add(archive, name.constData(), source, 0) < 0) {
                zip_source_free(source);
                return false;
            }
        }
        return true;
    });
}

QByteArray withDeclaredSizes(QByteArray archive, quint32 size)
{
    // Scans byte by byte for header signatures, since positions depend on name, extra-field and
    // data lengths. Any record that starts within the last 45 bytes is not examined, and archives
    // under 46 bytes come back unchanged.
    for (qsizetype at = 0; at + 46 <= archive.size(); ++at) {
        const quint32 signature = readLe32(archive, at);
        if (signature == 0x04034b50 && at + 30 <= archive.size()) { // local header
            // Offset 22 of a local header is the uncompressed size. The jump covers the 30-byte
            // header, name, extra field and compressed data, counting the loop's ++at. For
            // example, a 10-byte name, no extra field and 1000 compressed bytes move at forward by
            // 1040.
            writeLe32(archive, at + 22, size);
            // The compressed data is passed over: it could hold a signature by chance.
            at += 29 + readLe16(archive, at + 26) + readLe16(archive, at + 28) +
                  readLe32(archive, at + 18);
        } else if (signature == 0x02014b50) { // central directory entry
            // Offset 24 of a central directory entry is the uncompressed size. The jump of 45 +
            // name + extra + comment, plus ++at, lands on the next entry, after the 46-byte fixed
            // part.
            writeLe32(archive, at + 24, size);
            at += 45 + readLe16(archive, at + 28) + readLe16(archive, at + 30) +
                  readLe16(archive, at + 32);
        }
    }
    return archive;
}

} // namespace brisolt::test
