#pragma once

#include <QByteArray>
#include <QImage>

namespace brisolt::test {

// A JPEG with an Exif orientation tag (1 to 8) in the byte order `byteOrder` ("II" or "MM"),
// placed after the JFIF segment as cameras write it: the picture is stored as taken and the tag
// says how to turn it for viewing.
inline QByteArray withOrientationTag(const QByteArray& jpeg, int orientation,
                                     const QByteArray& byteOrder)
{
    const bool little = byteOrder == "II";
    const auto bytes = [](int first, int second) {
        QByteArray pair;
        pair.append(char(first));
        pair.append(char(second));
        return pair;
    };
    const auto u16 = [&](int v) {
        return little ? bytes(v & 0xFF, v >> 8) : bytes(v >> 8, v & 0xFF);
    };
    const auto u32 = [&](int v) { return little ? u16(v) + u16(0) : u16(0) + u16(v); };
    QByteArray tiff = byteOrder + u16(42) + u32(8); // header, first directory at offset 8
    tiff += u16(1);                                 // one entry
    tiff += u16(0x0112) + u16(3) + u32(1) + u16(orientation) + u16(0); // Orientation, SHORT
    tiff += u32(0);                                                    // no further directory
    const QByteArray body = QByteArrayLiteral("Exif") + QByteArray(2, '\0') + tiff;
    const int length = int(body.size()) + 2;
    const QByteArray segment =
        QByteArrayLiteral("\xFF\xE1") + bytes(length >> 8, length & 0xFF) + body;
    qsizetype at = 2; // after the start-of-image marker, and after a JFIF segment there
    if (quint8(jpeg.at(2)) == 0xFF && quint8(jpeg.at(3)) == 0xE0)
        at += 2 + ((quint8(jpeg.at(4)) << 8) | quint8(jpeg.at(5)));
    return jpeg.left(at) + segment + jpeg.mid(at);
}

// A picture in four flat quarters: red top left, green top right, blue bottom left, white
// bottom right.
inline QImage quarters(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const bool right = x >= width / 2;
            const bool bottom = y >= height / 2;
            image.setPixel(x, y,
                           bottom ? (right ? qRgb(255, 255, 255) : qRgb(0, 0, 255))
                                  : (right ? qRgb(0, 255, 0) : qRgb(255, 0, 0)));
        }
    return image;
}

// The colour at the middle of each quarter of `image`, in reading order, as letters r, g, b and w
// ("?" for anything else): "rgbw" is quarters() as drawn.
inline QString quarterColours(const QImage& image)
{
    QString out;
    const int at[4][2] = {{1, 1}, {3, 1}, {1, 3}, {3, 3}};
    for (const auto& [fx, fy] : at) {
        const QRgb p = image.pixel(image.width() * fx / 4, image.height() * fy / 4);
        const auto high = [](int v) { return v > 200; };
        const auto low = [](int v) { return v < 55; };
        const int r = qRed(p);
        const int g = qGreen(p);
        const int b = qBlue(p);
        if (high(r) && low(g) && low(b))
            out += u'r';
        else if (low(r) && high(g) && low(b))
            out += u'g';
        else if (low(r) && low(g) && high(b))
            out += u'b';
        else if (high(r) && high(g) && high(b))
            out += u'w';
        else
            out += u'?';
    }
    return out;
}

} // namespace brisolt::test
