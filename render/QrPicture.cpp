/*
 * Replaces the QR code a transformed page would draw with its own script by a static SVG picture
 * inside the libxslt result tree. drawQrPicture walks the tree once to find the qrcode box, the
 * qrvalue element and every script, and checks their shape. It then rebuilds the script's input:
 * qrTextOfElement escapes the value as innerHTML would, and qrBytesOfText turns that into the
 * bytes to encode. qrCodeSvg encodes them with libqrencode into an SVG path. The picture is
 * attached as an img with a base64 data URL, and only after that are the scripts removed.
 */
#include "render/QrPicture.h"

#include <QList>

#include <libxml/tree.h>
#include <qrencode.h>

#include <memory>

namespace brisolt {

namespace {

const xmlChar* xml(const char* text)
{
    return reinterpret_cast<const xmlChar*>(text);
}

// Any level other than L, M and Q, H included, maps to QR_ECLEVEL_H.
QRecLevel libraryLevel(QrLevel level)
{
    switch (level) {
    case QrLevel::L:
        return QR_ECLEVEL_L;
    case QrLevel::M:
        return QR_ECLEVEL_M;
    case QrLevel::Q:
        return QR_ECLEVEL_Q;
    case QrLevel::H:
        break;
    }
    return QR_ECLEVEL_H;
}

bool hasId(xmlNodePtr node, const char* id)
{
    // xmlGetProp returns a copy that is freed here; a missing attribute gives null and counts as a
    // different id.
    xmlChar* value = xmlGetProp(node, xml("id"));
    const bool same = value && xmlStrEqual(value, xml(id));
    xmlFree(value);
    return same;
}

// A null text counts as blank. Only space, tab, line feed, carriage return and form feed are
// whitespace.
bool isBlank(const xmlChar* text)
{
    for (; text && *text; ++text) {
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r' && *text != '\f')
            return false;
    }
    return true;
}

// The elements of the page in document order, without recursion (a page may nest deeply).
template <typename Visit> void forEachElement(xmlNodePtr root, Visit visit)
{
    xmlNodePtr node = root;
    while (node) {
        if (node->type == XML_ELEMENT_NODE)
            visit(node);
        // The walk descends into element children only. From a node with no next sibling it climbs
        // parents until one has a sibling, and it stops on reaching root, so siblings of root are
        // never visited.
        if (node->type == XML_ELEMENT_NODE && node->children) {
            node = node->children;
            continue;
        }
        while (node && node != root && !node->next)
            node = node->parent;
        if (!node || node == root)
            break;
        node = node->next;
    }
}

struct QrCodeFree {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

} // namespace

QString qrTextOfElement(const QString& text)
{
    QString html;
    html.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&':
            html += QStringLiteral("&amp;");
            break;
        case u'<':
            html += QStringLiteral("&lt;");
            break;
        case u'>':
            html += QStringLiteral("&gt;");
            break;
        case 0xA0:
            html += QStringLiteral("&nbsp;");
            break;
        default:
            html += c;
        }
    }
    return html;
}

QByteArray qrBytesOfText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // Equal sizes mean every UTF-16 unit became one byte, that is, the text is ASCII. "é" is one
    // unit but two bytes, so it gets the mark.
    if (utf8.size() == text.size())
        return utf8;
    return QByteArrayLiteral("\xEF\xBB\xBF") + utf8;
}

QByteArray qrCodeSvg(const QByteArray& bytes, QrLevel level, int* modules)
{
    if (bytes.isEmpty())
        return QByteArray();
    // Byte mode throughout, as the page's library encodes; the smallest version that holds it.
    const std::unique_ptr<QRcode, QrCodeFree> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.data()),
                          0, libraryLevel(level)));
    // A null code means the bytes fit no version at this level. The unique_ptr frees the code on
    // every return path.
    if (!code)
        return QByteArray();
    const int width = code->width;
    if (modules)
        *modules = width;
    const QByteArray n = QByteArray::number(width);
    QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + n + "\" height=\"" + n +
                     "\" viewBox=\"0 0 " + n + ' ' + n +
                     "\" shape-rendering=\"crispEdges\"><rect width=\"" + n + "\" height=\"" + n +
                     "\" fill=\"#fff\"/><path fill=\"#000\" d=\"";
    // Each run of dark modules in a row is one rectangle. Bit 0 of a module's byte is its colour.
    for (int y = 0; y < width; ++y) {
        const unsigned char* row = code->data + qsizetype(y) * width;
        for (int x = 0; x < width;) {
            if (!(row[x] & 1)) {
                ++x;
                continue;
            }
            int run = 1;
            while (x + run < width && (row[x + run] & 1))
                ++run;
            // A run of three dark modules starting at x 3 in row 2 becomes "M3 2h3v1h-3z", a 3 by
            // 1 rectangle.
            svg += 'M' + QByteArray::number(x) + ' ' + QByteArray::number(y) + 'h' +
                   QByteArray::number(run) + "v1h-" + QByteArray::number(run) + 'z';
            x += run;
        }
    }
    svg += "\"/></svg>";
    return svg;
}

bool drawQrPicture(xmlDocPtr page, const QrPictureRequest& request)
{
    xmlNodePtr root = page ? xmlDocGetRootElement(page) : nullptr;
    if (!root || !request.wanted())
        return false;
    QList<xmlNodePtr> boxes, values, scripts;
    forEachElement(root, [&](xmlNodePtr element) {
        if (hasId(element, "qrcode"))
            boxes.append(element);
        if (hasId(element, "qrvalue"))
            values.append(element);
        if (xmlStrcasecmp(element->name, xml("script")) == 0)
            scripts.append(element);
    });
    // Any other count of box or value elements leaves the page alone, as does a box holding
    // anything but blank text.
    if (boxes.size() != 1 || values.size() != 1)
        return false;
    xmlNodePtr box = boxes.first();
    for (xmlNodePtr child = box->children; child; child = child->next) {
        if (child->type != XML_TEXT_NODE || !isBlank(child->content))
            return false;
    }
    QString text;
    // The value may hold only text and CDATA children, which are concatenated; a child element or
    // comment stops the drawing.
    for (xmlNodePtr child = values.first()->children; child; child = child->next) {
        if (child->type != XML_TEXT_NODE && child->type != XML_CDATA_SECTION_NODE)
            return false;
        text += QString::fromUtf8(reinterpret_cast<const char*>(child->content));
    }
    const QByteArray svg = qrCodeSvg(qrBytesOfText(qrTextOfElement(text)), request.level);
    // Nothing in the page has changed up to here, so every false return so far leaves it as it
    // was.
    if (svg.isEmpty())
        return false;

    xmlNodePtr picture = xmlNewDocNode(page, nullptr, xml("img"), nullptr);
    if (!picture)
        return false;
    const QByteArray source = "data:image/svg+xml;base64," + svg.toBase64();
    const QByteArray size = QByteArray::number(request.size) + "px";
    // Shown as the library shows its picture: a block of the asked size.
    const QByteArray style = "display:block;width:" + size + ";height:" + size;
    xmlNewProp(picture, xml("src"), xml(source.constData()));
    xmlNewProp(picture, xml("alt"), xml(""));
    xmlNewProp(picture, xml("style"), xml(style.constData()));
    xmlAddChild(box, picture);
    // Every script collected during the walk, matched case-insensitively by name and not only the
    // one that draws the code, is unlinked and freed, and only once the picture is in place.
    for (xmlNodePtr script : std::as_const(scripts)) {
        xmlUnlinkNode(script);
        xmlFreeNode(script);
    }
    return true;
}

} // namespace brisolt
