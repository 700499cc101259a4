/*
 * Picks the stylesheet a received document is shown with, following the request's mode: a file the
 * user names, the built-in design of the document's kind, a stylesheet embedded as a base64
 * attachment, or, in Auto, the embedded one, then the file named by the xml-stylesheet
 * instruction, then the built-in design. Embedded attachments are found among the root's
 * AdditionalDocumentReference children. Each is decoded with a size cap and, unless its filename
 * ends in .xsl or .xslt, parsed to check that its root is an XSL stylesheet. Stylesheets that
 * never were files get a made-up path from virtualStylesheetPath. A refused instruction link is
 * carried into the built-in choice's label and note.
 */
#include "documents/StylesheetChoice.h"

#include "base/FileIo.h"
#include "documents/DefaultDesign.h"
#include "documents/ReceivedDocument.h"
#include "engine/StylesheetDesign.h"
#include "render/Renderer.h"
#include "xml/SafeXml.h"
#include "xml/StylesheetLink.h"
#include "xml/UblTree.h"

#include <QDir>
#include <QFileInfo>

#include <libxml/tree.h>

#include <optional>

namespace brisolt {

namespace {

using namespace ubl;

// The XSLT namespace name that the root element of an unnamed attachment must carry.
constexpr char kXslNamespace[] = "http://www.w3.org/1999/XSL/Transform";

// A cheap test run before a full parse. It is true for input that begins with a UTF-8 or UTF-16
// byte-order mark, or whose first character other than space, tab, CR or LF is '<'. Empty or
// all-whitespace input gives false.
bool startsLikeXml(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") ||
        bytes.startsWith("\xFE\xFF"))
        return true;
    for (char c : bytes) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '<';
    }
    return false;
}

bool isXslStylesheet(const QByteArray& bytes)
{
    if (!startsLikeXml(bytes))
        return false;
    // The parse error is not reported: text that fails to parse is simply not a stylesheet.
    QString error;
    const XmlDoc doc = parseXmlSafely(bytes, QString(), SafeParseOptions(), &error);
    // Only the root element decides: an xsl:stylesheet or xsl:transform root qualifies, whatever
    // follows it.
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    return root && (isElement(root, kXslNamespace, "stylesheet") ||
                    isElement(root, kXslNamespace, "transform"));
}

// Decodes base64 that may be broken into lines; empty when it is not base64 or decodes to more
// than `maxSize` bytes.
QByteArray decodeAttachment(const QString& text, qint64 maxSize)
{
    QByteArray compact;
    compact.reserve(text.size());
    // Whitespace is dropped so that line-broken base64 decodes. Any non-ASCII character becomes
    // '!', which is outside the alphabet, so the strict decoding below fails instead of reading a
    // truncated byte.
    for (QChar c : text) {
        if (!c.isSpace())
            compact.append(char(c.unicode() < 128 ? c.unicode() : '!'));
    }
    // A rough bound taken before decoding, so oversized text is turned away without building the
    // decoded copy: four characters give at most three bytes, with three bytes of slack. E.g. 8
    // characters with maxSize 3 pass here (6 ≤ 6) and are caught by the exact check after
    // decoding.
    if (compact.size() / 4 * 3 > maxSize + 3)
        return QByteArray();
    const auto decoded =
        QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() > maxSize)
        return QByteArray();
    return decoded.decoded;
}

bool hasStylesheetName(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".xslt"), Qt::CaseInsensitive) ||
           fileName.endsWith(QLatin1String(".xsl"), Qt::CaseInsensitive);
}

std::optional<DocumentKind> builtinKind(ReceivedKind kind)
{
    switch (kind) {
    case ReceivedKind::Invoice:
        return DocumentKind::Invoice;
    case ReceivedKind::DespatchAdvice:
        return DocumentKind::Despatch;
    default:
        return std::nullopt;
    }
}

// A path under a folder that does not exist: the name the renderer gives a stylesheet that
// never was a file (it is only ever used to recognise document('') of the stylesheet itself).
QString virtualStylesheetPath(const QString& name)
{
    // Every character other than a letter, digit, '.' or '-' becomes '_', slashes included, so the
    // name stays one component directly under the folder. E.g. "a/../b.xsl" gives "a_.._b.xsl",
    // and an empty name becomes "x".
    QString safe = name;
    for (QChar& c : safe) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    }
    return QStringLiteral("/brisolt-no-such-folder/") +
           (safe.isEmpty() ? QStringLiteral("x") : safe);
}

Result<ChosenStylesheet> chooseBuiltin(const ReceivedDocument& document)
{
    ChosenStylesheet chosen;
    // Kinds without a built-in design are not an error: they get ReadablePage with an empty
    // stylesheet and no path.
    const std::optional<DocumentKind> kind = builtinKind(document.summary().kind);
    if (!kind) {
        chosen.source = ChosenStylesheet::Source::ReadablePage;
        chosen.label = QStringLiteral("Sade görünüm (%1 için standart tasarım yok)")
                           .arg(document.summary().kindTitle);
        return chosen;
    }
    const Result<QByteArray> designed = defaultDesignedStylesheet(*kind);
    // A failure to design the built-in stylesheet is passed on unchanged.
    if (!designed)
        return Failure(designed.error());
    chosen.source = ChosenStylesheet::Source::Builtin;
    chosen.stylesheet = designed.value();
    chosen.stylesheetPath =
        virtualStylesheetPath(*kind == DocumentKind::Invoice ? QStringLiteral("efatura.xslt")
                                                             : QStringLiteral("eirsaliye.xslt"));
    chosen.label = QStringLiteral("Standart tasarım");
    chosen.qrPicture = designedQrCode(*kind, DesignSettings());
    return chosen;
}

} // namespace

bool findEmbeddedStylesheet(_xmlDoc* document, EmbeddedStylesheet* found, qint64 maxSize)
{
    xmlNode* root = xmlDocGetRootElement(document);
    if (!root)
        return false;
    // Only direct children of the root are looked at, in document order, and the first attachment
    // that qualifies wins.
    for (xmlNode* reference = root->children; reference; reference = reference->next) {
        if (!isElement(reference, kCac, "AdditionalDocumentReference"))
            continue;
        xmlNode* object = path(reference, {"Attachment"}, "EmbeddedDocumentBinaryObject");
        if (!object)
            continue;
        const QString fileName = attribute(object, "filename");
        const bool named = hasStylesheetName(fileName);
        // Pictures and PDFs go unread unless they are named or look like a stylesheet.
        if (!named) {
            // An unnamed attachment whose mimeCode mentions neither xml, xsl nor text is skipped
            // without decoding, but a missing mimeCode does not skip it. E.g. "application/pdf" is
            // passed over, while "text/plain" goes on to be decoded and parsed.
            const QString mime = attribute(object, "mimeCode").toLower();
            if (!mime.isEmpty() && !mime.contains(QLatin1String("xml")) &&
                !mime.contains(QLatin1String("xsl")) && !mime.contains(QLatin1String("text")))
                continue;
        }
        const QByteArray bytes = decodeAttachment(content(object), maxSize);
        // An empty result covers an empty, undecodable or oversized attachment alike. A named
        // attachment is taken without parsing; an unnamed one only when its root is an XSL
        // stylesheet.
        if (bytes.isEmpty() || (!named && !isXslStylesheet(bytes)))
            continue;
        found->fileName = fileName;
        found->bytes = bytes;
        return true;
    }
    return false;
}

Result<ChosenStylesheet> chooseStylesheet(const ReceivedDocument& document,
                                          const StylesheetRequest& request)
{
    // File and Builtin return from the switch; Embedded and Auto both go on to the attachment
    // search below.
    switch (request.mode) {
    case StylesheetMode::File: {
        Result<QByteArray> bytes = readFile(request.file, kMaxStylesheetFileBytes);
        if (!bytes)
            return Failure(bytes.error());
        ChosenStylesheet chosen;
        chosen.stylesheet = std::move(bytes).value();
        chosen.source = ChosenStylesheet::Source::File;
        chosen.stylesheetPath = request.file;
        chosen.label =
            request.fileLabel.isEmpty()
                ? QStringLiteral("Seçilen tasarım (%1)").arg(QFileInfo(request.file).fileName())
                : request.fileLabel;
        return chosen;
    }
    case StylesheetMode::Builtin:
        return chooseBuiltin(document);
    case StylesheetMode::Embedded:
    case StylesheetMode::Auto:
        break;
    }

    EmbeddedStylesheet embedded;
    if (findEmbeddedStylesheet(document.tree(), &embedded)) {
        ChosenStylesheet chosen;
        chosen.source = ChosenStylesheet::Source::Embedded;
        chosen.stylesheet = embedded.bytes;
        chosen.stylesheetPath = virtualStylesheetPath(embedded.fileName);
        chosen.label = embedded.fileName.isEmpty()
                           ? QStringLiteral("Gönderenin tasarımı")
                           : QStringLiteral("Gönderenin tasarımı (%1)").arg(embedded.fileName);
        return chosen;
    }
    // Embedded stops here; only Auto goes on to the instruction and then the built-in design.
    if (request.mode == StylesheetMode::Embedded)
        return Failure(QStringLiteral("the document carries no stylesheet of its own"));

    QString unreadable;
    const QString href = stylesheetInstructionHref(document.tree()).value_or(QString());
    // The instruction is followed only for a document loaded from a file, since the href is
    // resolved against that file's path. Otherwise Auto goes straight to the built-in design with
    // no note.
    if (!href.isEmpty() && !document.filePath().isEmpty()) {
        // The link is the sender's: it is read under the preview's rules, so a device, a FIFO,
        // a folder, a file over 16 MiB or a network share is refused at once.
        const Result<QString> stylesheetPath = resolveStylesheetHref(href, document.filePath());
        QString reason;
        // An href that cannot be resolved to a local path is refused without any read.
        if (!stylesheetPath) {
            reason = QStringLiteral("yerel bir dosya değil; başka bir bilgisayardaki ya da "
                                    "ağdaki tasarım okunmaz");
        } else {
            Result<QByteArray> bytes = readFile(stylesheetPath.value(), kMaxStylesheetFileBytes);
            if (bytes) {
                ChosenStylesheet chosen;
                chosen.source = ChosenStylesheet::Source::Instruction;
                chosen.stylesheet = std::move(bytes).value();
                chosen.stylesheetPath = stylesheetPath.value();
                chosen.label = QStringLiteral("Belgenin bağlı olduğu tasarım (%1)")
                                   .arg(QFileInfo(stylesheetPath.value()).fileName());
                return chosen;
            }
            // The reason names the file and says it was not read; only what is said of it is
            // kept ("normal bir dosya değil (FIFO)").
            reason = bytes.error();
            // Prefixes are stripped in this order, so an error that begins with the path and then
            // "dosya okunamadı:" loses both. An error beginning with neither is kept whole.
            for (const QString& said :
                 {nativePath(stylesheetPath.value()) + u':', QStringLiteral("dosya okunamadı:")}) {
                if (reason.startsWith(said))
                    reason = reason.mid(said.size()).trimmed();
            }
        }
        unreadable = QStringLiteral("belgenin bağlı olduğu %1 okunamadı (%2)").arg(href, reason);
    }
    // The built-in choice is made whether or not a link was refused. If it fails, its failure is
    // returned and the refusal text is dropped.
    Result<ChosenStylesheet> builtin = chooseBuiltin(document);
    if (builtin && !unreadable.isEmpty()) {
        // The label already says the standard design is used; the note, said on its own, says
        // it too.
        builtin.value().label += QStringLiteral("; ") + unreadable;
        builtin.value().note = unreadable + QStringLiteral("; standart tasarım kullanıldı");
    }
    return builtin;
}

} // namespace brisolt
