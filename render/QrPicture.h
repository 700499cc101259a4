#pragma once

#include <QByteArray>
#include <QString>

struct _xmlDoc;

namespace brisolt {

// The error-correction levels of a QR code.
enum class QrLevel { L, M, Q, H };

// The QR code a page's own script draws, as the designed stylesheets write it: into the element
// of id "qrcode", from the HTML text of the element of id "qrvalue" (its innerHTML), `size` CSS
// pixels wide and high, at `level`. A page made for printing can get that code as a picture at
// transform time instead (drawQrPicture()), so no script has to run for it.
struct QrPictureRequest {
    int size = 0; // 0: no picture asked for
    QrLevel level = QrLevel::M;
    bool wanted() const { return size > 0; }
};

// The text the page's script hands its QR library: the element's text as the browser's innerHTML
// writes it ("&", "<", ">" and the no-break space as references).
QString qrTextOfElement(const QString& text);

// The bytes the page's QR library encodes for `text`: its UTF-8, with a byte-order mark in front
// when the text is not plain ASCII (QRCode.js marks such data so; readers drop the mark).
QByteArray qrBytesOfText(const QString& text);

// The code of `bytes` at `level` as an SVG picture (one unit per module, black on white, no quiet
// zone, as the page's library draws it); empty when the bytes do not fit any QR code. `modules`
// receives the code's width in modules.
QByteArray qrCodeSvg(const QByteArray& bytes, QrLevel level, int* modules = nullptr);

// Draws the QR code of the transformed HTML page `page` (a result tree of libxslt) as a picture of
// `request`'s size into its element "qrcode" and leaves out the page's scripts, so the page shows
// the same code without running any. Only a page of that shape is changed: exactly one element
// each of id "qrcode" (empty) and "qrvalue" (text only), a text that fits a QR code. Returns false,
// the page untouched, otherwise.
bool drawQrPicture(_xmlDoc* page, const QrPictureRequest& request);

} // namespace brisolt
