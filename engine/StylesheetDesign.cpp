#include "engine/StylesheetDesign.h"

#include "engine/BlockReplace.h"
#include "engine/BuiltinResources.h"
#include "engine/Picture.h"
#include "engine/TemplateBuffer.h"
#include "engine/TemplateSource.h"

#include <QFileInfo>

#include <iterator>

namespace brisolt {

namespace {

// Generated blocks break their lines with a lone CR; the buffer turns each into a line end.
const QChar kCr = QChar(u'\r');

// A picture text this short holds no usable picture.
constexpr qsizetype kMinimumPictureText = 100;
// The invoice's QR code is drawn this many pixels wide and high, whatever the settings say.
constexpr int kInvoiceQrSize = 150;

struct MarkerPair {
    QString open;
    QString close;
};

MarkerPair marker(const char* name)
{
    const QString n = QString::fromLatin1(name);
    return {u'<' + n + u'>', QStringLiteral("</") + n + u'>'};
}

void writeBlock(TemplateBuffer& buffer, const MarkerPair& place, const QString& content)
{
    buffer.setText(replaceMarkedBlock(buffer.text(), place.open, place.close, content));
}

// The image tag shared by the logo and the signature: two spaces before the style attribute
// (it begins with one), a tab before the line break.
QString imageTag(const QString& styleAttribute, const QString& pictureText)
{
    return QStringLiteral("<img ") + styleAttribute +
           QStringLiteral(" align=\"middle\" alt=\"firma LOGO\"") + QChar(u'\t') + kCr +
           QStringLiteral("src=\"data:image/jpeg;base64,") + pictureText + QStringLiteral("\"/>");
}

// Logo and signature blocks differ only in their div id.
QString pictureBlock(const QString& divId, const QString& alignment, const QString& tag)
{
    return QStringLiteral("<div id=\"") + divId + QStringLiteral("\" style=\"text-align:") +
           alignment + QStringLiteral(";padding-top:15px\">") + kCr + tag + kCr +
           QStringLiteral("</div>");
}

// The image tag for a picture text, or the empty text when the text is too short to hold a
// picture (no picture, or a refused one).
QString pictureTag(const QString& pictureText, const QString& styleAttribute)
{
    return pictureText.size() > kMinimumPictureText ? imageTag(styleAttribute, pictureText)
                                                    : QString();
}

Result<void> writeLogo(TemplateBuffer& buffer, const DesignSettings& s, PictureSource& pictures)
{
    const Result<QString> picture = pictures.pictureText(s.edtLogoImage);
    if (!picture)
        return Failure(picture.error());
    QString sizeStyle;
    if (s.cbolcubirimkullan_logo) {
        sizeStyle = QStringLiteral("Height : ") + QString::number(s.logoHeight()) +
                    s.edtheight_olcu.value() + u';' + QStringLiteral("Width : ") +
                    QString::number(s.logoWidth()) + s.edtWidth_olcu.value() + u';';
    }
    const QString tag = pictureTag(picture.value(), QStringLiteral(" style=\"") + sizeStyle + u'"');
    static const MarkerPair places[] = {marker("pnlLogo_sag"), marker("pnlLogo_sol"),
                                        marker("pnlLogo_orta")};
    const int position = s.edtlogo_konum.position();
    if (position >= 0 && position < int(std::size(places)))
        writeBlock(buffer, places[position],
                   pictureBlock(QStringLiteral("firmaLOGO"), s.edtlogo_hizala.value(), tag));
    return {};
}

Result<void> writeSignature(TemplateBuffer& buffer, const DesignSettings& s,
                            PictureSource& pictures)
{
    const Result<QString> picture = pictures.pictureText(s.edtImzaImage);
    if (!picture)
        return Failure(picture.error());
    // The logo's size settings play no part here.
    const QString tag =
        pictureTag(picture.value(), QStringLiteral(" style=\"Height : auto ; width : 150px\""));
    // The signature follows the logo's alignment; it has none of its own.
    writeBlock(buffer, marker("pnlImza"),
               pictureBlock(QStringLiteral("frmImza"), s.edtlogo_hizala.value(), tag));
    return {};
}

void writeNotes(TemplateBuffer& buffer, const DesignSettings& s)
{
    // Line breaks become "<br/>" before the LF that stays; plain spaces become "&#160;" while a
    // no-break space passes unchanged. Markup and references in the notes pass through as
    // written; only an "&" that starts none ("Yılmaz & Oğulları") is written as "&amp;", which
    // would otherwise leave the stylesheet malformed.
    QString notes = escapeLoneAmpersands(s.notesText());
    notes.replace(kCr, QStringLiteral("<br/>"));
    notes.replace(QChar(u' '), QStringLiteral("&#160;"));
    writeBlock(buffer, marker("pnlBanka"),
               QStringLiteral("<div style=\"padding:5px 15px\">") + kCr + notes + kCr +
                   QStringLiteral("</div>"));
}

} // namespace

QrPictureRequest designedQrCode(DocumentKind kind, const DesignSettings& settings)
{
    if (kind == DocumentKind::Invoice)
        return {.size = kInvoiceQrSize, .level = QrLevel::M};
    return {.size = settings.qrSize(), .level = QrLevel::H};
}

namespace {

QString qrBlock(DocumentKind kind, const DesignSettings& s)
{
    QString block = QStringLiteral("<div id=\"qrcode\" style=\"padding:10px;text-align:") +
                    s.edtQRCodeHizala.value() + QStringLiteral("\"></div>") + kCr +
                    QStringLiteral("<div id=\"qrvalue\" style=\"display: none\"><xsl:value-of "
                                   "select=\"$qrCodeData\"/></div>") +
                    kCr;
    if (kind == DocumentKind::Invoice) {
        // The invoice code is always 150 × 150 with error-correction level M (designedQrCode()).
        static_assert(kInvoiceQrSize == 150);
        const char* const lines[] = {
            "<script type=\"text/javascript\">",
            "var qrcode = new QRCode(document.getElementById(\"qrcode\"), {",
            "width : 150,height : 150,",
            "correctLevel : QRCode.CorrectLevel.M",
            "});",
            "function makeCode (msg) {",
            "var elText = document.getElementById(\"text\");",
            "qrcode.makeCode(msg);",
            "}",
            "makeCode(document.getElementById(\"qrvalue\").innerHTML);",
        };
        for (const char* line : lines)
            block += QString::fromLatin1(line) + kCr;
        block += QStringLiteral("</script>");
        return block;
    }
    // The despatch code takes its size from the settings and the library's default level.
    const QString n = QString::number(designedQrCode(kind, s).size);
    block +=
        QStringLiteral("<script type =\"text/javascript\">var qrcode = new "
                       "QRCode(document.getElementById(\"qrcode\"), ") +
        QStringLiteral("{width: ") + n + QStringLiteral(",height: ") + n + QStringLiteral("});") +
        kCr + QStringLiteral("function makeCode(msg){var elText = ") +
        QStringLiteral("document.getElementById(\"text\");qrcode.makeCode(msg);}makeCode(document."
                       "getElementById(\"qrvalue\").innerHTML);</script >");
    return block;
}

void writeQrCode(TemplateBuffer& buffer, DocumentKind kind, const DesignSettings& s)
{
    const QString block = qrBlock(kind, s);
    const QString place = s.cbkarekod_konum.value();
    if (place == QLatin1String("sag"))
        writeBlock(buffer, marker("pnlKareKod_sag"), block);
    if (place == QLatin1String("orta"))
        writeBlock(buffer, marker("pnlKareKod_orta"), block);
}

void writeCustomer(TemplateBuffer& buffer, const QString& fragment, const DesignSettings& s)
{
    const int position = s.cb_musteriInfo.position();
    if (position == 0)
        writeBlock(buffer, marker("pnlAliciInfo_sol"), fragment);
    else if (position == 1)
        writeBlock(buffer, marker("pnlAliciInfo_sag"), fragment);
}

} // namespace

namespace {

bool isDigit(QChar c, bool hex)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') ||
           (hex && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')));
}

bool isNameStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u':';
}

bool isNameChar(QChar c)
{
    return isNameStart(c) || c.isDigit() || c == u'-' || c == u'.' || c.isMark();
}

// The length of the reference starting at `at` ("&name;", "&#123;", "&#x1F;"), 0 when the "&"
// there starts none.
qsizetype referenceLength(const QString& text, qsizetype at)
{
    qsizetype i = at + 1;
    const qsizetype end = text.size();
    if (i < end && text.at(i) == u'#') {
        ++i;
        const bool hex = i < end && text.at(i) == u'x';
        if (hex)
            ++i;
        const qsizetype digits = i;
        while (i < end && isDigit(text.at(i), hex))
            ++i;
        return i > digits && i < end && text.at(i) == u';' ? i - at + 1 : 0;
    }
    if (i >= end || !isNameStart(text.at(i)))
        return 0;
    ++i;
    while (i < end && isNameChar(text.at(i)))
        ++i;
    return i < end && text.at(i) == u';' ? i - at + 1 : 0;
}

} // namespace

QString escapeLoneAmpersands(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'&' && referenceLength(text, i) == 0)
            result += QStringLiteral("&amp;");
        else
            result += c;
    }
    return result;
}

Result<QString> PictureFiles::pictureText(const QString& path)
{
    // Only a regular file counts as a chosen picture; anything else leaves the place empty.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QString();
    return pictureToJpegBase64(path, m_messages);
}

Result<QString> designStylesheet(const QString& templateText, const QString& customerFragment,
                                 const DesignSettings& settings, DocumentKind kind,
                                 PictureSource& pictures, QString* progress)
{
    TemplateBuffer buffer;
    buffer.setText(templateText);
    Result<void> written = writeLogo(buffer, settings, pictures);
    if (written)
        written = writeSignature(buffer, settings, pictures);
    if (!written) {
        if (progress)
            *progress = buffer.text();
        return Failure(written.error());
    }
    writeNotes(buffer, settings);
    writeQrCode(buffer, kind, settings);
    writeCustomer(buffer, customerFragment, settings);
    return buffer.text();
}

QByteArray builtinDesignedStylesheet(DocumentKind kind)
{
    NoPictures pictures;
    const Result<QString> designed = designStylesheet(
        builtinTemplateText(kind), customerFragment(kind), DesignSettings(), kind, pictures);
    // Without pictures no step can fail.
    Q_ASSERT(designed.ok());
    TemplateBuffer buffer;
    buffer.setText(designed.value());
    return buffer.fileBytes();
}

} // namespace brisolt
