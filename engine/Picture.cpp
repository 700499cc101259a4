#include "engine/Picture.h"

#include "base/FileIo.h"
#include "engine/Base64Text.h"
#include "engine/Interaction.h"

#include <QBuffer>
#include <QColorSpace>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QTransform>

#include <algorithm>
#include <cstdlib>

namespace brisolt {

namespace {

constexpr int kHeightCap = 150;
constexpr int kJpegQuality = 90;
// 96 dots per inch, written into the JPEG header whatever the source picture said.
constexpr int kDotsPerMeter = 3780;

enum class PictureFormat { Unsupported, Bmp, Png, Jpeg };

QString refusalMessage()
{
    return QStringLiteral("Resim dosyası işlenmeye uygun değil. ") + QChar(u'\r') +
           QStringLiteral("JPeg veya PNG formatında bir resim dosyası yükleyin");
}

// Only the name decides: the part of the last path component from its last dot on, compared
// with the letters A to Z folded (no locale rules, so a Turkish dotted capital I never matches).
PictureFormat formatFromName(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0)
        return PictureFormat::Unsupported;
    QString ext = name.mid(dot);
    for (QChar& c : ext) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    if (ext == QLatin1String(".bmp"))
        return PictureFormat::Bmp;
    if (ext == QLatin1String(".png"))
        return PictureFormat::Png;
    if (ext == QLatin1String(".jpg") || ext == QLatin1String(".jpeg"))
        return PictureFormat::Jpeg;
    return PictureFormat::Unsupported;
}

QByteArray decoderName(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Bmp:
        return QByteArrayLiteral("bmp");
    case PictureFormat::Png:
        return QByteArrayLiteral("png");
    case PictureFormat::Jpeg:
        return QByteArrayLiteral("jpeg");
    case PictureFormat::Unsupported:
        break;
    }
    return {};
}

// Qt's allocation limit for decoded pictures, in bytes (its default when the limit is switched
// off, so a sane bound always holds).
qint64 allocationLimitBytes()
{
    const int mb = QImageReader::allocationLimit();
    return qint64(mb > 0 ? mb : 256) * 1024 * 1024;
}

quint16 be16(const QByteArray& d, qsizetype at)
{
    return quint16((quint8(d.at(at)) << 8) | quint8(d.at(at + 1)));
}

quint32 le32(const QByteArray& d, qsizetype at)
{
    return quint32(quint8(d.at(at))) | (quint32(quint8(d.at(at + 1))) << 8) |
           (quint32(quint8(d.at(at + 2))) << 16) | (quint32(quint8(d.at(at + 3))) << 24);
}

quint16 le16(const QByteArray& d, qsizetype at)
{
    return quint16(quint8(d.at(at)) | (quint8(d.at(at + 1)) << 8));
}

// Walks the JPEG segments up to the end-of-image marker. The decoder fills a cut-off picture with
// grey and reports success, so a missing end is found here instead.
bool jpegIsComplete(const QByteArray& d)
{
    const qsizetype n = d.size();
    if (n < 4 || quint8(d.at(0)) != 0xFF || quint8(d.at(1)) != 0xD8)
        return false;
    qsizetype i = 2;
    for (;;) {
        // Marker: one or more 0xFF fill bytes, then the code. Stray bytes before a marker are
        // passed over, as the decoder does.
        while (i < n && quint8(d.at(i)) != 0xFF)
            ++i;
        while (i < n && quint8(d.at(i)) == 0xFF)
            ++i;
        if (i >= n)
            return false;
        const quint8 code = quint8(d.at(i++));
        if (code == 0xD9)
            return true;
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7))
            continue;
        if (i + 2 > n)
            return false;
        const quint16 length = be16(d, i);
        if (length < 2 || i + length > n)
            return false;
        i += length;
        if (code != 0xDA)
            continue;
        // Entropy-coded data runs to the next marker that is neither a stuffed zero nor a
        // restart marker.
        for (;;) {
            if (i + 1 >= n)
                return false;
            if (quint8(d.at(i)) == 0xFF) {
                const quint8 next = quint8(d.at(i + 1));
                if (next != 0x00 && !(next >= 0xD0 && next <= 0xD7) && next != 0xFF)
                    break;
                i += next == 0xFF ? 1 : 2;
                continue;
            }
            ++i;
        }
    }
}

// The decoder reads a cut-off bitmap without complaint, so check that the file holds the pixel
// rows its header announces.
bool bmpIsComplete(const QByteArray& d)
{
    const qsizetype n = d.size();
    if (n < 14 + 12 || d.at(0) != 'B' || d.at(1) != 'M')
        return false;
    const qint64 dataOffset = le32(d, 10);
    const quint32 headerSize = le32(d, 14);
    qint64 width = 0;
    qint64 height = 0;
    int bitCount = 0;
    quint32 compression = 0;
    qint64 imageSize = 0;
    if (headerSize == 12) {
        width = le16(d, 18);
        height = le16(d, 20);
        bitCount = le16(d, 24);
    } else {
        if (headerSize < 40 || n < 14 + 40)
            return false;
        width = qint32(le32(d, 18));
        height = qint32(le32(d, 22));
        bitCount = le16(d, 28);
        compression = le32(d, 30);
        imageSize = le32(d, 34);
    }
    if (width <= 0 || height == 0 || bitCount <= 0)
        return false;
    const qint64 start = std::max<qint64>(dataOffset, 14 + qint64(headerSize));
    if (start > n)
        return false;
    // Compressed data is checked against the size the header gives for it.
    if (compression != 0 && compression != 3)
        return imageSize <= n - start;
    // Uncompressed rows (BI_RGB, BI_BITFIELDS) have a size known from the header. A header's
    // width, height and bit count can multiply beyond 64 bits, so the rows are compared by
    // division instead.
    const qint64 rowBytes = (width * bitCount + 31) / 32 * 4;
    return rowBytes <= (n - start) / std::abs(height);
}

bool isComplete(PictureFormat format, const QByteArray& bytes)
{
    switch (format) {
    case PictureFormat::Jpeg:
        return jpegIsComplete(bytes);
    case PictureFormat::Bmp:
        return bmpIsComplete(bytes);
    case PictureFormat::Png:
        // The PNG decoder fails on a cut-off file by itself.
        return true;
    case PictureFormat::Unsupported:
        break;
    }
    return false;
}

// The JPEG decoder can scale by M/8 (M = 1..8) while decoding. Picks the smallest such size that
// is at least twice the target in both directions (or the full size), so that the area-averaging
// step that follows still has several source pixels for every target pixel and the result stays
// close to averaging the fully decoded picture.
QSize jpegDecodeSize(const QSize& full, const QSize& target)
{
    for (int m = 1; m < 8; ++m) {
        const QSize candidate(int(qint64(full.width()) * m / 8),
                              int(qint64(full.height()) * m / 8));
        if (candidate.width() >= 2 * target.width() && candidate.height() >= 2 * target.height())
            return candidate;
    }
    return full;
}

QString decodeError(const QString& path, const QImageReader& reader)
{
    // The decoders say "Unknown error" when the content is not of their kind at all.
    const QString reason = reader.error() == QImageReader::UnknownError
                               ? QStringLiteral("içerik dosya uzantısındaki biçimde değil")
                               : reader.errorString();
    return QStringLiteral("Resim dosyası çözülemedi: %1: %2").arg(nativePath(path), reason);
}

// A fresh 24-bit picture: transparency flattened onto white, colours in sRGB, and none of the
// source's text chunks, colour profile or resolution carried into the JPEG.
QImage toOpaqueRgb(QImage image)
{
    const QColorSpace colorSpace = image.colorSpace();
    if (colorSpace.isValid() && colorSpace != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace::SRgb);
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    QImage out(image.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = src[x];
            const int white = 255 - qAlpha(p);
            dst[x] = qRgb(qRed(p) + white, qGreen(p) + white, qBlue(p) + white);
        }
    }
    out.setDotsPerMeterX(kDotsPerMeter);
    out.setDotsPerMeterY(kDotsPerMeter);
    return out;
}

// Applies a picture's orientation tag the way viewers do: the mirroring first, then a quarter turn
// clockwise.
QImage turnedUpright(QImage image, QImageIOHandler::Transformations orientation)
{
    const bool horizontal = orientation.testFlag(QImageIOHandler::TransformationMirror);
    const bool vertical = orientation.testFlag(QImageIOHandler::TransformationFlip);
    if (horizontal || vertical)
        image = std::move(image).mirrored(horizontal, vertical);
    if (orientation.testFlag(QImageIOHandler::TransformationRotate90))
        image = image.transformed(QTransform().rotate(90));
    return image;
}

} // namespace

void resizeBitmap(QImage& image, int width, int height)
{
    if (image.isNull() || image.size() == QSize(width, height))
        return;
    if (width <= 0 || height <= 0) {
        image = QImage();
        return;
    }
    // Qt's smooth scaling averages every source pixel a target pixel covers when shrinking.
    image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

Result<QString> pictureToJpegBase64(const QString& path, MessageBoxes& messages)
{
    const PictureFormat format = formatFromName(path);
    if (format == PictureFormat::Unsupported) {
        messages.showMessage(refusalMessage());
        return QString();
    }

    const qint64 byteLimit = allocationLimitBytes();
    Result<QByteArray> read = readFile(path, byteLimit);
    if (!read)
        return Failure(QStringLiteral("Resim dosyası okunamadı: ") + read.error());
    QByteArray bytes = std::move(read).value();
    if (!isComplete(format, bytes))
        return Failure(QStringLiteral("Resim dosyası eksik ya da bozuk: ") + nativePath(path));

    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device, decoderName(format));
    // The extension alone chooses the decoder; content of another kind is an error.
    reader.setAutoDetectImageFormat(false);
    // The picture is decoded and reduced as stored and turned upright at the end (a phone
    // stores a portrait photo lying on its side with an orientation tag), so the JPEG decoder's
    // reduced-size decoding works in the stored directions. The height cap applies upright.
    reader.setAutoTransform(false);
    const QImageIOHandler::Transformations orientation = reader.transformation();
    const bool turnsSideways = orientation.testFlag(QImageIOHandler::TransformationRotate90);
    const QSize full = reader.size();
    if (!full.isValid() || full.isEmpty())
        return Failure(decodeError(path, reader));

    const QSize upright = turnsSideways ? full.transposed() : full;
    QSize uprightTarget = upright;
    if (upright.height() > kHeightCap)
        uprightTarget =
            QSize(int(qint64(upright.width()) * kHeightCap / upright.height()), kHeightCap);
    if (uprightTarget.width() == 0)
        return Failure(
            QStringLiteral("Resim çok dar (%1 × %2 piksel): yüksekliği genişliğinin 150 katını "
                           "aşıyor: %3")
                .arg(upright.width())
                .arg(upright.height())
                .arg(nativePath(path)));
    const QSize target = turnsSideways ? uprightTarget.transposed() : uprightTarget;

    QSize decodeSize = full;
    if (format == PictureFormat::Jpeg && target != full) {
        decodeSize = jpegDecodeSize(full, target);
        if (decodeSize != full)
            reader.setScaledSize(decodeSize);
    }
    if (qint64(decodeSize.width()) * decodeSize.height() * 4 > byteLimit)
        return Failure(QStringLiteral("Resim çok büyük (%1 × %2 piksel): %3")
                           .arg(full.width())
                           .arg(full.height())
                           .arg(nativePath(path)));

    QImage image = reader.read();
    if (image.isNull())
        return Failure(decodeError(path, reader));
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                            : QImage::Format_RGB32);
    resizeBitmap(image, target.width(), target.height());
    image = turnedUpright(std::move(image), orientation);
    image = toOpaqueRgb(std::move(image));

    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, QByteArrayLiteral("jpeg"));
    writer.setQuality(kJpegQuality);
    writer.setProgressiveScanWrite(false);
    writer.setOptimizedWrite(false);
    if (!writer.write(image))
        return Failure(QStringLiteral("Resim JPEG olarak kodlanamadı: %1: %2")
                           .arg(nativePath(path), writer.errorString()));
    return encodeBase64Lines(jpeg);
}

} // namespace brisolt
