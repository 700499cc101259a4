/*
 * Tests pictureToJpegBase64, which turns a PNG, JPEG or BMP file into base64 text of a baseline
 * colour JPEG, along with resizeBitmap and fileByteSize. Each test writes a generated picture, or
 * deliberately damaged bytes, into a temporary folder, converts it with a recording message box
 * and decodes the base64 back into JPEG bytes. inspectJpeg then walks the JPEG markers for frame
 * type, size, component count and the first quantisation table, and other checks decode the result
 * with Qt and compare pixels. Whether a file is accepted depends on its name's extension: a
 * refused name gives an empty success plus a message, while unreadable content gives an error
 * naming the file. Together the cases pin down a 150-pixel height cap with truncated widths,
 * quality 90, CRLF breaks every 76 characters and no carried-over metadata.
 */
#include "base/FileIo.h"
#include "engine/Picture.h"
#include "tests/common/FakeInteraction.h"
#include "tests/common/PictureFixtures.h"
#include "tests/common/ResultChecks.h"
#include "tests/common/TestFiles.h"

#include <QBuffer>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace brisolt;
using namespace brisolt::test;

namespace {

// The exact message expected for a refused file name, carriage return included.
QString refusalText()
{
    return QString::fromUtf8(
        "Resim dosyası işlenmeye uygun değil. \rJPeg veya PNG formatında bir resim dosyası "
        "yükleyin");
}

// A picture with detail everywhere, so that scaling and encoding have something to work on.
QImage testPicture(int width, int height, QImage::Format format = QImage::Format_RGB32)
{
    // Always built as RGB32 and converted afterwards, so every format gets the same pattern: the
    // channels step by 7, 5 and 3 per pixel and wrap at 256, giving detail in every area.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256);
    }
    return format == QImage::Format_RGB32 ? image : image.convertToFormat(format);
}

QByteArray encode(const QImage& image, const char* format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Progressive scan is off unless asked for, so the default JPEG has a baseline frame.
    writer.setProgressiveScanWrite(progressive);
    // A fixture that cannot be encoded stops the whole run, rather than letting a test pass on
    // empty input.
    if (!writer.write(image))
        qFatal("cannot encode test picture: %s", qPrintable(writer.errorString()));
    return bytes;
}

QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    QString path = dir.filePath(name);
    writeBytesOrFail(path, bytes);
    return path;
}

// What the JPEG markers say about a picture.
struct JpegFacts {
    // True only when a start-of-scan marker was reached and the bytes end with the end-of-image
    // marker.
    bool wellFormed = false;
    QList<int> frameMarkers; // SOFn codes
    int components = 0;
    int width = 0;
    int height = 0;
    QByteArray lumaTable; // first quantisation table, in the order stored (zigzag)
};

// After the FF D8 start-of-image marker, reads segments, each made of FF, a code and a big-endian
// length that counts itself but not the marker, until the start of scan; anything that breaks this
// shape returns what was gathered so far, with wellFormed false.
JpegFacts inspectJpeg(const QByteArray& d)
{
    JpegFacts facts;
    auto u8 = [&](qsizetype i) { return int(quint8(d.at(i))); };
    auto u16 = [&](qsizetype i) { return (u8(i) << 8) | u8(i + 1); };
    if (d.size() < 4 || u8(0) != 0xFF || u8(1) != 0xD8)
        return facts;
    qsizetype i = 2;
    while (i + 4 <= d.size()) {
        if (u8(i) != 0xFF)
            return facts;
        const int code = u8(i + 1);
        const int length = u16(i + 2);
        // A length reaching past the data means the file was cut.
        if (i + 2 + length > d.size())
            return facts;
        const qsizetype body = i + 4;
        // Codes C0 to CF are frame headers, except C4 (Huffman tables), C8 (reserved) and CC
        // (arithmetic conditioning).
        const bool isFrame =
            code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (isFrame) {
            facts.frameMarkers.append(code);
            // The frame body holds precision, then height, width and component count; with several
            // frames, the size of the last one is kept.
            facts.height = u16(body + 1);
            facts.width = u16(body + 3);
            facts.components = u8(body + 5);
        }
        // The first byte of a DQT body packs precision and table number, where 0x00 means 8-bit
        // table 0, taken as luminance; its 64 entries follow.
        if (code == 0xDB && facts.lumaTable.isEmpty() && u8(body) == 0x00)
            facts.lumaTable = d.mid(body + 1, 64);
        // Entropy-coded data follows the scan header and carries no segment lengths, so the walk
        // stops here and only checks the last two bytes.
        if (code == 0xDA) {
            facts.wellFormed = d.endsWith(QByteArrayLiteral("\xFF\xD9"));
            return facts;
        }
        // Skips the two marker bytes plus the segment, whose length already includes its own two
        // bytes.
        i += 2 + length;
    }
    return facts;
}

// The luminance quantisation table an encoder following the JPEG standard's example table writes
// at quality 90, in zigzag order.
QByteArray expectedLumaTableAt90()
{
    static const int base[64] = {16,  11,  10,  16,  24, 40, 51,  61,  12,  12,  14,  19,  26,
                                 58,  60,  55,  14,  13, 16, 24,  40,  57,  69,  56,  14,  17,
                                 22,  29,  51,  87,  80, 62, 18,  22,  37,  56,  68,  109, 103,
                                 77,  24,  35,  55,  64, 81, 104, 113, 92,  49,  64,  78,  87,
                                 103, 121, 120, 101, 72, 92, 95,  98,  112, 100, 103, 99};
    // zigzag[k] is the row-order position of the k-th stored entry.
    static const int zigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                   12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                   35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                   58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    // For qualities of 50 and above the scale is 200 minus twice the quality, which gives 20
    // percent at 90.
    const int scale = 200 - 2 * 90;
    QByteArray table;
    for (int k = 0; k < 64; ++k)
        table.append(char(std::clamp((base[zigzag[k]] * scale + 50) / 100, 1, 255)));
    return table;
}

// Checks the line layout of a picture text: CR LF after every 76 characters, no other breaks.
void verifyBase64Layout(const QString& text)
{
    // Splitting on CRLF leaves any lone CR or LF inside a line, where the next check catches it.
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        QVERIFY2(!line.contains(u'\r') && !line.contains(u'\n'), "stray line break");
        // Every line but the last must be full.
        if (i + 1 < lines.size())
            QCOMPARE(line.size(), 76);
        else
            QVERIFY(line.size() < 76 || (line.isEmpty() && text.endsWith(QStringLiteral("\r\n"))));
    }
}

QByteArray jpegOf(const QString& text)
{
    // Base64 is plain ASCII, so the Latin-1 conversion keeps it intact, and fromBase64 skips the
    // CR LF breaks in its default mode.
    return QByteArray::fromBase64(text.toLatin1());
}

// Writes v as four bytes, least significant first, as BMP headers store numbers; d must already
// hold at + 4 bytes.
void putLittleEndian32(QByteArray& d, int at, quint32 v)
{
    for (int k = 0; k < 4; ++k)
        d[at + k] = char((v >> (8 * k)) & 0xFF);
}

// Most significant byte first, as PNG stores numbers.
void putBigEndian32(QByteArray& d, int at, quint32 v)
{
    for (int k = 0; k < 4; ++k)
        d[at + k] = char((v >> (8 * (3 - k))) & 0xFF);
}

// The CRC-32 of PNG chunks.
quint32 crc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char b : bytes) {
        crc ^= quint8(b);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Mean absolute difference per colour channel, from 0 to 255, over all pixels; only a's size is
// walked, so b must be at least as large.
double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int r = 0; r < x.height(); ++r) {
        for (int c = 0; c < x.width(); ++c) {
            const QRgb p = x.pixel(c, r);
            const QRgb q = y.pixel(c, r);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    }
    return sum / (3.0 * x.width() * x.height());
}

} // namespace

class TestPicture : public QObject
{
    Q_OBJECT
private slots:
    void heightCap_data();
    void heightCap();
    void extensionLetterCase_data();
    void extensionLetterCase();
    void refusedNames_data();
    void refusedNames();
    void alwaysColourJpeg_data();
    void alwaysColourJpeg();
    void transparencyOnWhite();
    void smallJpegIsEncodedAgain();
    void sourceMetadataIsNotCarried();
    void largeJpegDecodedAtReducedSize_data();
    void largeJpegDecodedAtReducedSize();
    void damagedFiles_data();
    void damagedFiles();
    void tooNarrowIsAnError_data();
    void tooNarrowIsAnError();
    void turnedUprightByOrientationTag_data();
    void turnedUprightByOrientationTag();
    void resizeAveragesWhenShrinking();
    void resizeToNothing();
    void fileByteSize_data();
    void fileByteSize();

private:
    // Holds every file the tests write; it is removed together with the test object.
    QTemporaryDir m_dir;
};

void TestPicture::heightCap_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("expected");
    // Heights over 150 shrink to 150 and the width follows, truncated: 640x480 gives 640*150/480 =
    // 200, 300x151 gives 298.01 and so 298, and 99x200 gives 74.25 and so 74; pictures up to 150
    // high are kept as they are, however wide.
    QTest::newRow("640x480 png") << "a.png" << QSize(640, 480) << QSize(200, 150);
    QTest::newRow("300x151 bmp") << "b.bmp" << QSize(300, 151) << QSize(298, 150);
    QTest::newRow("99x200 jpg") << "c.jpg" << QSize(99, 200) << QSize(74, 150);
    QTest::newRow("1000x300 jpeg") << "d.jpeg" << QSize(1000, 300) << QSize(500, 150);
    QTest::newRow("200x150 kept") << "e.png" << QSize(200, 150) << QSize(200, 150);
    QTest::newRow("2000x100 kept") << "f.jpg" << QSize(2000, 100) << QSize(2000, 100);
    QTest::newRow("1x150 kept") << "g.bmp" << QSize(1, 150) << QSize(1, 150);
    // 2x300 leaves exactly one column; in tooNarrowIsAnError the width falls below one and becomes
    // an error.
    QTest::newRow("2x300 to one column") << "h.png" << QSize(2, 300) << QSize(1, 150);
}

void TestPicture::heightCap()
{
    QFETCH(QString, name);
    QFETCH(QSize, source);
    QFETCH(QSize, expected);
    // The encoder is chosen from the suffix, so each row's file really holds that format.
    const QByteArray format = QFileInfo(name).suffix().toLatin1();
    const QString path =
        writeFile(m_dir, name, encode(testPicture(source.width(), source.height()), format));

    RecordingMessageBoxes messages;
    const Result<QString> picture = pictureToJpegBase64(path, messages);
    QVERIFY_OK(picture);
    const QString& text = picture.value();
    QVERIFY(messages.messages.isEmpty());
    QVERIFY(text.size() > 100);
    verifyBase64Layout(text);

    const JpegFacts facts = inspectJpeg(jpegOf(text));
    QVERIFY(facts.wellFormed);
    // A single SOF0 frame, meaning baseline rather than progressive or extended.
    QCOMPARE(facts.frameMarkers, QList<int>{0xC0}); // baseline only
    QCOMPARE(facts.components, 3);
    QCOMPARE(QSize(facts.width, facts.height), expected);
    // Matching quantisation tables show the encoder ran at quality 90.
    QCOMPARE(facts.lumaTable, expectedLumaTableAt90());
}

void TestPicture::extensionLetterCase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    // The suffix is accepted in any letter case; the format column, in lower case, only picks the
    // encoder that writes the fixture.
    QTest::newRow("PNG") << "upper.PNG" << QByteArray("png");
    QTest::newRow("Png") << "mixed.Png" << QByteArray("png");
    QTest::newRow("JPG") << "upper.JPG" << QByteArray("jpeg");
    QTest::newRow("JpEg") << "mixed.JpEg" << QByteArray("jpeg");
    QTest::newRow("BMP") << "upper.BMP" << QByteArray("bmp");
    QTest::newRow("bMp") << "mixed.bMp" << QByteArray("bmp");
    // Only the last suffix counts.
    QTest::newRow("dots in the name") << "firma.logo.v2.png" << QByteArray("png");
}

void TestPicture::extensionLetterCase()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    const QString path = writeFile(m_dir, name, encode(testPicture(40, 30), format));
    RecordingMessageBoxes messages;
    const Result<QString> picture = pictureToJpegBase64(path, messages);
    QVERIFY_OK(picture);
    const QString& text = picture.value();
    QVERIFY(messages.messages.isEmpty());
    const JpegFacts facts = inspectJpeg(jpegOf(text));
    // 40x30 is under the cap, so the size is unchanged.
    QCOMPARE(QSize(facts.width, facts.height), QSize(40, 30));
}

void TestPicture::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    // The content is a valid PNG every time: only the name decides.
    QTest::newRow("gif") << "logo.gif";
    QTest::newRow("tiff") << "logo.tiff";
    QTest::newRow("tif") << "logo.TIF";
    QTest::newRow("no extension") << "logo";
    // The folder's extension does not count, only the file's.
    QTest::newRow("extension of the folder only") << "resimler.png/logo";
    QTest::newRow("png inside the name") << "logo.png.txt";
    // The trailing dot leaves the name with an empty suffix.
    QTest::newRow("trailing dot") << "logo.png.";
    QTest::newRow("jpe") << "logo.jpe";
}

void TestPicture::refusedNames()
{
    QFETCH(QString, name);
    const QString path = writeFile(m_dir, name, encode(testPicture(40, 30), "png"));
    RecordingMessageBoxes messages;
    const Result<QString> picture = pictureToJpegBase64(path, messages);
    // A refusal is not an error: the result is ok with an empty value and an empty error, and the
    // user gets the message instead.
    QVERIFY(picture.ok());
    QVERIFY(picture.value().isEmpty());
    QVERIFY(picture.error().isEmpty());
    QCOMPARE(messages.messages, QStringList{refusalText()});
    // The refusal is an informational message, never an error box.
    QVERIFY(messages.errors.isEmpty());
}

void TestPicture::alwaysColourJpeg_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::newRow("grey png") << "grey.png" << int(QImage::Format_Grayscale8);
    QTest::newRow("grey jpeg") << "grey.jpg" << int(QImage::Format_Grayscale8);
    QTest::newRow("palette png") << "palette.png" << int(QImage::Format_Indexed8);
    QTest::newRow("palette bmp") << "palette.bmp" << int(QImage::Format_Indexed8);
    QTest::newRow("black and white bmp") << "mono.bmp" << int(QImage::Format_Mono);
    QTest::newRow("16-bit png") << "deep.png" << int(QImage::Format_RGBA64);
}

void TestPicture::alwaysColourJpeg()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    // 80x200 is over the cap, so the width becomes 80*150/200 = 60.
    const QImage source = testPicture(80, 200, QImage::Format(format));
    const QString path =
        writeFile(m_dir, name, encode(source, QFileInfo(name).suffix().toLatin1()));
    RecordingMessageBoxes messages;
    const Result<QString> picture = pictureToJpegBase64(path, messages);
    QVERIFY_OK(picture);
    const QString& text = picture.value();
    const JpegFacts facts = inspectJpeg(jpegOf(text));
    QCOMPARE(facts.frameMarkers, QList<int>{0xC0});
    QCOMPARE(facts.components, 3);
    QCOMPARE(QSize(facts.width, facts.height), QSize(60, 150));
}

void TestPicture::transparencyOnWhite()
{
    // Left half fully transparent, right half half-transparent black.
    QImage source(64, 32, QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            source.setPixel(x, y, x < 32 ? qRgba(0, 0, 0, 0) : qRgba(0, 0, 0, 128));
    const QString path = writeFile(m_dir, QStringLiteral("transparent.png"), encode(source, "png"));
    RecordingMessageBoxes messages;
    const Result<QString> picture = pictureToJpegBase64(path, messages);
    QVERIFY_OK(picture);
    const QString& text = picture.value();
    const QImage result = QImage::fromData(jpegOf(text), "JPEG");
    QCOMPARE(result.size(), QSize(64, 32));
    const QRgb clear = result.pixel(8, 16);
    const QRgb half = result.pixel(56, 16);
    // The transparent half must come out white, so transparency is composed onto white rather than
    // black.
    QVERIFY2(qRed(clear) > 245 && qGreen(clear) > 245 && qBlue(clear) > 245,
             "transparent part is not white");
    // Black at alpha 128 over white gives 255*(1-128/255) = 127.
    QVERIFY2(std::abs(qGray(half) - 127) < 8, "half-transparent black is not mid grey");
}

void TestPicture::smallJpegIsEncodedAgain()
{
    // A progressive (SOF2) source within the cap, so no resize forces a new encoding.
    const QByteArray progressive = encode(testPicture(120, 90), "jpeg", true);
    QCOMPARE(inspectJpeg(progressive).frameMarkers, QList<int>{0xC2});
    const QString path = writeFile(m_dir, QStringLiteral("progressive.jpg"), progressive);
    RecordingMessageBoxes messages;
    const Result<QString> picture = pictureToJpegBase64(path, messages);
    QVERIFY_OK(picture);
    const QString& text = picture.value();
    const QByteArray jpeg = jpegOf(text);
    // The file is encoded again rather than passed through: the bytes differ and the frame becomes
    // baseline.
    QVERIFY(jpeg != progressive);
    const JpegFacts facts = inspectJpeg(jpeg);
    QCOMPARE(facts.frameMarkers, QList<int>{0xC0});
    QCOMPARE(QSize(facts.width, facts.height), QSize(120, 90));
}

void TestPicture::sourceMetadataIsNotCarried()
{
    QImage source(48, 32, QImage::Format_RGB32);
    source.fill(qRgb(200, 60, 40));
    // A wide-gamut colour space and a text chunk, both of which must be dropped.
    source.setColorSpace(QColorSpace::DisplayP3);
    source.setText(QStringLiteral("Comment"), QStringLiteral("GIZLI-NOT"));
    const QString path = writeFile(m_dir, QStringLiteral("p3.png"), encode(source, "png"));
    RecordingMessageBoxes messages;
    const Result<QString> picture = pictureToJpegBase64(path, messages);
    QVERIFY_OK(picture);
    const QString& text = picture.value();
    const QByteArray jpeg = jpegOf(text);
    QVERIFY(!jpeg.contains("GIZLI-NOT"));
    QVERIFY(!jpeg.contains("ICC_PROFILE"));
    // Without a profile the browser takes the colours as sRGB, so they are converted to it.
    const QRgb expected = source.convertedToColorSpace(QColorSpace::SRgb).pixel(0, 0);
    // If the conversion left this pixel unchanged, the comparison below could not tell a converted
    // picture from an unconverted one.
    QVERIFY(expected != source.pixel(0, 0));
    const QRgb actual = QImage::fromData(jpeg, "JPEG").pixel(24, 16);
    // A tolerance of 4 per channel allows for JPEG loss on a flat colour.
    QVERIFY2(
        std::abs(qRed(actual) - qRed(expected)) <= 4 &&
            std::abs(qGreen(actual) - qGreen(expected)) <= 4 &&
            std::abs(qBlue(actual) - qBlue(expected)) <= 4,
        qPrintable(QStringLiteral("%1 instead of %2").arg(actual, 0, 16).arg(expected, 0, 16)));
}

void TestPicture::largeJpegDecodedAtReducedSize_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("expected");
    // 1200*150/800 = 225 and 1201*150/803 = 224.3 gives 224; 300*150/170 = 264.7 gives 264, which
    // shows truncation, not rounding; 500*150/1999 = 37.5 gives 37.
    QTest::newRow("divisible by 8") << QSize(1200, 800) << QSize(225, 150);
    QTest::newRow("odd size") << QSize(1201, 803) << QSize(224, 150);
    QTest::newRow("just over the cap") << QSize(300, 170) << QSize(264, 150);
    QTest::newRow("portrait") << QSize(500, 1999) << QSize(37, 150);
}

void TestPicture::largeJpegDecodedAtReducedSize()
{
    QFETCH(QSize, source);
    QFETCH(QSize, expected);
    // Soft gradients and waves, as in a photo, so that the result can be held against a full
    // decode followed by area averaging.
    QImage picture(source, QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            picture.setPixel(x, y,
                             qRgb(x * 255 / source.width(), y * 255 / source.height(),
                                  int(120 + 100 * std::sin(x / 40.0) * std::cos(y / 30.0))));
    // Encoded at the writer's default quality.
    const QByteArray bytes = encode(picture, "jpeg");
    const QString path = writeFile(m_dir, QStringLiteral("large.jpg"), bytes);

    RecordingMessageBoxes messages;
    const Result<QString> embedded = pictureToJpegBase64(path, messages);
    QVERIFY_OK(embedded);
    const QString& text = embedded.value();
    const QImage result = QImage::fromData(jpegOf(text), "JPEG");
    QCOMPARE(result.size(), expected);

    // The reference goes through the same JPEG encoding, so only the decoding path differs.
    const QImage reference = QImage::fromData(bytes, "JPEG")
                                 .scaled(expected, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray referenceJpeg;
    QBuffer buffer(&referenceJpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // Encoded at 90 like the result, so both carry the same compression loss.
    writer.setQuality(90);
    QVERIFY(writer.write(reference));
    const double difference = meanDifference(result, QImage::fromData(referenceJpeg, "JPEG"));
    // An average under 2 of 255 per channel counts as the same picture.
    QVERIFY2(difference < 2.0, qPrintable(QStringLiteral("mean difference %1").arg(difference)));
}

void TestPicture::damagedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason"); // a part of the error text
    // Which fragment a row expects follows its extension: jpg and bmp rows expect the first, png
    // rows the second, and headers announcing oversized pictures the third.
    const QString damaged = QStringLiteral("eksik ya da bozuk");
    const QString undecodable = QStringLiteral("çözülemedi");
    const QString tooLarge = QStringLiteral("çok büyük");
    const QByteArray jpeg = encode(testPicture(200, 160), "jpeg");
    const QByteArray png = encode(testPicture(200, 160), "png");
    const QByteArray bmp = encode(testPicture(200, 160), "bmp");
    QByteArray garbage;
    // Filler that is the same on every run: 4000 bytes, each below 251.
    for (int i = 0; i < 4000; ++i)
        garbage.append(char((i * 37 + 11) % 251));

    QTest::newRow("empty jpg") << "empty.jpg" << QByteArray() << damaged;
    QTest::newRow("garbage png") << "garbage.png" << garbage << undecodable;
    QTest::newRow("garbage jpg") << "garbage.jpg" << garbage << damaged;
    QTest::newRow("garbage bmp") << "garbage.bmp" << garbage << damaged;
    QTest::newRow("png named jpg") << "png.jpg" << png << damaged;
    QTest::newRow("jpeg named png") << "jpeg.png" << jpeg << undecodable;
    QTest::newRow("jpeg named bmp") << "jpeg.bmp" << jpeg << damaged;
    QTest::newRow("jpeg cut in half") << "half.jpg" << jpeg.left(jpeg.size() / 2) << damaged;
    // Drops the final two bytes, the end-of-image marker.
    QTest::newRow("jpeg without its end") << "noend.jpg" << jpeg.left(jpeg.size() - 2) << damaged;
    QTest::newRow("jpeg header only") << "header.jpg" << jpeg.left(300) << damaged;
    QTest::newRow("png cut in half") << "half.png" << png.left(png.size() / 2) << undecodable;
    QTest::newRow("png without its end chunk")
        << "noend.png" << png.left(png.size() - 12) << undecodable;
    QTest::newRow("bmp cut in half") << "half.bmp" << bmp.left(bmp.size() / 2) << damaged;
    QTest::newRow("bmp missing one byte") << "short.bmp" << bmp.left(bmp.size() - 1) << damaged;
    // 54 bytes are the 14-byte file header plus the 40-byte info header.
    QTest::newRow("bmp header only") << "header.bmp" << bmp.left(54) << damaged;

    // A bitmap header announcing 50000 × 50000 pixels with none of them in the file.
    QByteArray hugeBmp = bmp.left(54);
    // The info header keeps the width at offset 18 and the height at 22.
    putLittleEndian32(hugeBmp, 18, 50000);
    putLittleEndian32(hugeBmp, 22, 50000);
    QTest::newRow("bmp header of 50000 x 50000") << "huge.bmp" << hugeBmp << damaged;
    // Width, height and bit count whose row total does not fit in 64 bits.
    QByteArray overflowBmp = bmp.left(54);
    putLittleEndian32(overflowBmp, 18, 0x7FFFFFFF);
    putLittleEndian32(overflowBmp, 22, 0x7FFFFFFF);
    // The bit count sits at offset 28.
    overflowBmp[28] = char(0xFF); // bits per pixel: 65535
    overflowBmp[29] = char(0xFF);
    QTest::newRow("bmp header of 2^31 - 1 squared at 65535 bits")
        << "overflow.bmp" << overflowBmp << damaged;

    // Well-formed headers announcing pictures beyond the allocation limit: refused before decoding.
    QByteArray hugePng = png;
    // After the 8-byte signature come IHDR's length and then its type at 12, so the width is at 16
    // and the height at 20.
    putBigEndian32(hugePng, 16, 50000); // IHDR width
    putBigEndian32(hugePng, 20, 50000); // IHDR height
    // The CRC covers the type and the 13 data bytes (17 bytes from offset 12) and follows them at
    // 29, so the header stays valid and only the announced size is out of bounds.
    putBigEndian32(hugePng, 29, crc32(hugePng.mid(12, 17)));
    QTest::newRow("png of 50000 x 50000") << "huge.png" << hugePng << tooLarge;
    QByteArray hugeJpeg = jpeg;
    // Finds the SOF0 marker; its length follows at +2, precision at +4, height at +5 and width at
    // +7.
    const qsizetype sof = hugeJpeg.indexOf(QByteArrayLiteral("\xFF\xC0"));
    QVERIFY(sof > 0);
    for (int at : {5, 7}) { // height, width: 65000 each, 8125 × 8125 even at an eighth
        hugeJpeg[sof + at] = char(0xFD);
        hugeJpeg[sof + at + 1] = char(0xE8);
    }
    QTest::newRow("jpeg of 65000 x 65000") << "huge.jpg" << hugeJpeg << tooLarge;

    QByteArray damagedScan = jpeg;
    // Fills 64 bytes in the middle of the file with FF and follows them with C7, so the decoder
    // meets marker fill and a frame header where compressed data should be.
    for (qsizetype i = damagedScan.size() / 2; i < damagedScan.size() / 2 + 64; ++i)
        damagedScan[i] = char(0xFF);
    damagedScan[damagedScan.size() / 2 + 64] = char(0xC7); // a frame marker inside the scan
    QTest::newRow("jpeg with a broken scan") << "broken.jpg" << damagedScan << damaged;
}

void TestPicture::damagedFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    const QString path = writeFile(m_dir, name, bytes);
    RecordingMessageBoxes messages;
    const Result<QString> picture = pictureToJpegBase64(path, messages);
    QVERIFY(!picture.ok());
    const QString& error = picture.error();
    // The error names the file with native separators.
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    // The error must give a specific reason, never a generic "Unknown error" text.
    QVERIFY(!error.contains(QStringLiteral("Unknown error")));
    QVERIFY(messages.messages.isEmpty());
}

void TestPicture::tooNarrowIsAnError_data()
{
    QTest::addColumn<QSize>("source");
    // 1*150/151 truncates to 0, as does 1*150/2000, and 3*150/451 = 0.998 becomes 0 too, so none
    // has a column left after capping.
    QTest::newRow("1 x 151") << QSize(1, 151);
    QTest::newRow("1 x 2000") << QSize(1, 2000);
    QTest::newRow("3 x 451") << QSize(3, 451);
}

void TestPicture::tooNarrowIsAnError()
{
    QFETCH(QSize, source);
    const QString path = writeFile(m_dir, QStringLiteral("narrow.png"),
                                   encode(testPicture(source.width(), source.height()), "png"));
    RecordingMessageBoxes messages;
    const Result<QString> picture = pictureToJpegBase64(path, messages);
    QVERIFY(!picture.ok());
    const QString& error = picture.error();
    QVERIFY2(error.contains(QStringLiteral("%1 × %2").arg(source.width()).arg(source.height())),
             qPrintable(error));
}

void TestPicture::turnedUprightByOrientationTag_data()
{
    // The stored picture is 320 x 160 in four quarters (red, green / blue, white); the tag says
    // how to turn it for viewing, and the height cap applies to the upright picture.
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QByteArray>("byteOrder");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<QString>("colours"); // upright quarters in reading order
    QTest::newRow("1 as stored") << 1 << QByteArray("II") << QSize(300, 150) << "rgbw";
    QTest::newRow("3 half turn") << 3 << QByteArray("II") << QSize(300, 150) << "wbgr";
    // A quarter turn makes the picture 160x320, which the cap brings to 75x150.
    QTest::newRow("6 quarter turn clockwise") << 6 << QByteArray("II") << QSize(75, 150) << "brwg";
    QTest::newRow("6 big-endian") << 6 << QByteArray("MM") << QSize(75, 150) << "brwg";
    QTest::newRow("8 quarter turn anticlockwise")
        << 8 << QByteArray("MM") << QSize(75, 150) << "gwrb";
}

void TestPicture::turnedUprightByOrientationTag()
{
    QFETCH(int, orientation);
    QFETCH(QByteArray, byteOrder);
    QFETCH(QSize, expected);
    QFETCH(QString, colours);
    const QByteArray bytes =
        withOrientationTag(encode(quarters(320, 160), "jpeg"), orientation, byteOrder);
    const QString path = writeFile(m_dir, QStringLiteral("phone.jpg"), bytes);
    // The fixture is as a phone writes it: stored lying on its side, the tag read by the decoder.
    {
        QImageReader stored(path);
        // With automatic transformation off, the pixels are read as stored and transformation()
        // reports what the tag asks for.
        stored.setAutoTransform(false);
        // Every orientation other than 1 asks for a transformation.
        QCOMPARE(stored.transformation() == QImageIOHandler::TransformationNone, orientation == 1);
        const QImage image = stored.read();
        QCOMPARE(image.size(), QSize(320, 160));
        QCOMPARE(quarterColours(image), QStringLiteral("rgbw"));
    }

    RecordingMessageBoxes messages;
    const Result<QString> picture = pictureToJpegBase64(path, messages);
    QVERIFY_OK(picture);
    const QString& text = picture.value();
    const QByteArray jpeg = jpegOf(text);
    // The orientation tag is not carried over, so no viewer turns the picture a second time.
    QVERIFY(!jpeg.contains("Exif"));
    const QImage result = QImage::fromData(jpeg, "JPEG");
    QCOMPARE(result.size(), expected);
    QCOMPARE(quarterColours(result), colours);
}

void TestPicture::resizeAveragesWhenShrinking()
{
    // One white column in every eight: an averaging resample to an eighth of the width gives an
    // even dark grey everywhere; picking or interpolating pixels gives black or white columns.
    QImage image(800, 40, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, x % 8 == 3 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    // Going from 800x40 to 100x5, each output pixel covers an 8x8 block holding one white column,
    // so averaging gives 255/8, about 32.
    resizeBitmap(image, 100, 5);
    QCOMPARE(image.size(), QSize(100, 5));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            // A tolerance of 3 allows for rounding in the resampling.
            QVERIFY2(std::abs(grey - 32) <= 3,
                     qPrintable(QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(grey)));
        }
    }
}

void TestPicture::resizeToNothing()
{
    QImage image = testPicture(10, 10);
    // A zero width leaves a null image rather than a degenerate one.
    resizeBitmap(image, 0, 150);
    QVERIFY(image.isNull());
}

void TestPicture::fileByteSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size"); // bytes written; -1: nothing is created
    QTest::addColumn<qint64>("expected");
    QTest::newRow("empty") << "size/empty.bin" << 0 << qint64(0);
    QTest::newRow("1234 bytes") << "size/some.bin" << 1234 << qint64(1234);
    // A missing file, a folder and an empty path all give -1.
    QTest::newRow("missing") << "size/missing.bin" << -1 << qint64(-1);
    QTest::newRow("folder") << "size" << -1 << qint64(-1);
    QTest::newRow("empty path") << "" << -1 << qint64(-1);
}

void TestPicture::fileByteSize()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    QFETCH(qint64, expected);
    QString path;
    if (!name.isEmpty())
        path = size >= 0 ? writeFile(m_dir, name, QByteArray(size, 'x')) : m_dir.filePath(name);
    // Created after the path is chosen, so the folder row names an existing folder even when it
    // runs alone.
    QDir().mkpath(m_dir.filePath(QStringLiteral("size")));
    QCOMPARE(brisolt::fileByteSize(path), expected);
}

// Runs without a GUI, since the pictures are processed without any window.
QTEST_GUILESS_MAIN(TestPicture)
#include "TestPicture.moc"
