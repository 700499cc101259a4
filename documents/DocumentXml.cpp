#include "documents/DocumentXml.h"

#include "documents/DocumentRendering.h"
#include "documents/Envelope.h"
#include "xml/SafeXml.h"
#include "xml/UblTree.h"

#include <QStringDecoder>

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

namespace brisolt {

namespace {

// What the writer has given so far, up to the bound; a write past it stops the writer.
struct BoundedSink {
    QByteArray bytes;
    qint64 maxBytes = 0;
    bool full = false;
};

int writeBounded(void* context, const char* buffer, int length)
{
    auto* sink = static_cast<BoundedSink*>(context);
    const qint64 room = sink->maxBytes - sink->bytes.size();
    if (length > room) {
        sink->bytes.append(buffer, qsizetype(std::max<qint64>(room, 0)));
        sink->full = true;
        return -1;
    }
    sink->bytes.append(buffer, length);
    return length;
}

int closeBounded(void*)
{
    return 0;
}

// The bytes cut after their last whole line (or, in one endless line, before a character that
// does not fit whole).
QByteArray wholeLines(const QByteArray& bytes)
{
    const qsizetype newline = bytes.lastIndexOf('\n');
    if (newline >= 0)
        return bytes.left(newline + 1);
    qsizetype end = bytes.size();
    // Back to the first byte of a UTF-8 sequence, which is then left out.
    while (end > 0 && (uchar(bytes.at(end - 1)) & 0xC0) == 0x80)
        --end;
    if (end > 0 && uchar(bytes.at(end - 1)) >= 0xC0)
        --end;
    return bytes.left(end);
}

bool isBlankText(const xmlNode* n)
{
    return n->type == XML_TEXT_NODE && xmlIsBlankNode(const_cast<xmlNode*>(n));
}

// Drops the whitespace between the children of elements that hold elements and no text of their
// own, so that the writer indents them; text, mixed content and xml:space="preserve" stay as they
// are. Walks the tree without recursion: its depth is the document's.
void dropLayoutWhitespace(xmlDoc* doc)
{
    xmlNode* root = xmlDocGetRootElement(doc);
    xmlNode* n = root;
    while (n) {
        if (n->type == XML_ELEMENT_NODE && n->children) {
            bool hasElement = false;
            bool hasText = false;
            for (const xmlNode* c = n->children; c; c = c->next) {
                if (c->type == XML_ELEMENT_NODE)
                    hasElement = true;
                else if ((c->type == XML_TEXT_NODE && !isBlankText(c)) ||
                         c->type == XML_CDATA_SECTION_NODE || c->type == XML_ENTITY_REF_NODE)
                    hasText = true;
            }
            if (hasElement && !hasText && xmlNodeGetSpacePreserve(n) != 1) {
                for (xmlNode* c = n->children; c;) {
                    xmlNode* next = c->next;
                    if (isBlankText(c)) {
                        xmlUnlinkNode(c);
                        xmlFreeNode(c);
                    }
                    c = next;
                }
            }
        }
        // The next node in document order: the first child, else the next sibling of the node
        // or of its nearest ancestor that has one.
        if (n->type == XML_ELEMENT_NODE && n->children) {
            n = n->children;
            continue;
        }
        while (n && n != root && !n->next)
            n = n->parent;
        n = (n && n != root) ? n->next : nullptr;
    }
}

QString megabytes(qint64 bytes)
{
    return QStringLiteral("%1 MiB").arg(QString::number(double(bytes) / (1024.0 * 1024.0), 'g', 3)
                                            .replace(QLatin1Char('.'), QLatin1Char(',')));
}

QString cutNote(qint64 maxBytes)
{
    return QStringLiteral("XML metni uzun: ilk %1 gösteriliyor, gerisi kesildi.")
        .arg(megabytes(maxBytes));
}

// Text that is no XML the parser takes, as written: decoded by its byte-order mark, else as
// UTF-8.
ShownXml asWritten(const QByteArray& bytes, qint64 maxBytes, const QString& lead,
                   const QString& detail)
{
    ShownXml shown;
    const bool cut = bytes.size() > maxBytes;
    const QByteArray kept = cut ? wholeLines(bytes.left(maxBytes)) : bytes;
    QStringDecoder decoder(
        QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8));
    shown.text = decoder.decode(kept);
    shown.truncated = cut;
    shown.note =
        problemText(lead + QStringLiteral("; metin yazıldığı gibi gösteriliyor") +
                        (cut ? QStringLiteral(" (ilk %1)").arg(megabytes(maxBytes)) : QString()),
                    detail);
    return shown;
}

} // namespace

ShownXml indentedXml(const QByteArray& bytes, qint64 maxBytes)
{
    initialiseXmlLibraries();
    // As written: entity references and CDATA sections are shown, not what they stand for.
    SafeParseOptions options;
    options.mergeCdata = false;
    options.expandInternalEntities = false;
    QString error;
    int errorLine = 0;
    XmlDoc doc;
    {
        XmlMessageScope messages;
        doc = parseXmlSafely(bytes, QString(), options, &error, &errorLine);
    }
    if (!doc) {
        const QString lead = errorLine > 0
                                 ? QStringLiteral("XML yapısı bozuk: satır %1").arg(errorLine)
                                 : QStringLiteral("XML okunamadı");
        return asWritten(bytes, maxBytes, lead, error);
    }
    dropLayoutWhitespace(doc.get());

    BoundedSink sink;
    sink.maxBytes = std::max<qint64>(maxBytes, 0);
    {
        XmlMessageScope messages; // a stopped writer reports its error here, not on stderr
        xmlSaveCtxtPtr save = xmlSaveToIO(writeBounded, closeBounded, &sink, "UTF-8",
                                          XML_SAVE_FORMAT | XML_SAVE_NO_DECL);
        if (save) {
            xmlSaveDoc(save, doc.get());
            xmlSaveClose(save);
        }
    }
    ShownXml shown;
    shown.indented = true;
    shown.truncated = sink.full;
    shown.text = QString::fromUtf8(sink.full ? wholeLines(sink.bytes) : sink.bytes);
    if (sink.full)
        shown.note = cutNote(maxBytes);
    return shown;
}

ShownXml documentXml(const InputDocument& input, const InputLimits& limits, qint64 maxBytes)
{
    if (!input.isFromEnvelope()) {
        const Result<QByteArray> bytes = loadInputDocument(input, limits);
        if (!bytes) {
            ShownXml shown;
            shown.note = problemText(QStringLiteral("Belge okunamadı"), bytes.error());
            return shown;
        }
        return indentedXml(bytes.value(), maxBytes);
    }

    // The envelope is read and parsed once: its header and the row's document come out of it.
    const InputDocument envelope = envelopeInput(input);
    const Result<QByteArray> bytes = loadInputDocument(envelope, limits);
    ShownXml shown;
    if (!bytes) {
        shown.note = problemText(QStringLiteral("Zarf okunamadı"), bytes.error());
        return shown;
    }
    initialiseXmlLibraries();
    QString error;
    XmlDoc tree;
    {
        XmlMessageScope messages;
        tree = parseXmlSafely(bytes.value(), QString(), receivedDocumentOptions(), &error);
    }
    if (!tree || !isEnvelope(tree.get())) {
        shown.note = problemText(QStringLiteral("Zarf okunamadı"), error);
        return shown;
    }
    const xmlNode* header = ubl::child(xmlDocGetRootElement(tree.get()), kEnvelopeNamespace,
                                       "StandardBusinessDocumentHeader");
    const EnvelopeContents contents = openEnvelope(tree.get(), input.envelopeIndex);
    if (input.envelopeIndex >= contents.documents.size()) {
        shown.note =
            QStringLiteral("%1: zarf bu belgeyi artık içermiyor").arg(envelope.displayName);
        return shown;
    }
    const EnvelopedDocument& document = contents.documents.at(input.envelopeIndex);
    const QByteArray headerXml = header ? standaloneXml(header) : QByteArray();
    tree.reset();

    ShownXml head;
    head.indented = true;
    if (!headerXml.isEmpty())
        head = indentedXml(headerXml, maxBytes);
    const qint64 left = maxBytes - head.text.toUtf8().size();
    const ShownXml body = left > 0 ? indentedXml(document.xml, left) : ShownXml();
    shown.indented = head.indented && body.indented;
    shown.truncated = head.truncated || body.truncated || left <= 0;
    shown.text = QStringLiteral("<!-- Zarfın başlığı -->\n") + head.text +
                 QStringLiteral("\n<!-- Zarftaki belge %1 / %2: %3 -->\n")
                     .arg(input.envelopeIndex + 1)
                     .arg(contents.documents.size())
                     .arg(document.id.isEmpty() ? document.rootName : document.id) +
                 body.text;
    QStringList notes{QStringLiteral("Zarfın başlığı ve zarftaki %1. belge gösteriliyor.")
                          .arg(input.envelopeIndex + 1)};
    if (shown.truncated)
        notes << cutNote(maxBytes);
    for (const QString& part : {head.note, body.note}) {
        if (!part.isEmpty() && !notes.contains(part))
            notes << part;
    }
    shown.note = notes.join(QLatin1Char(' '));
    return shown;
}

} // namespace brisolt
