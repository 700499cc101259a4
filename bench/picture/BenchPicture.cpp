// Times the embedding of a large logo photo: a 6000 × 4000 JPEG turned into the 225 × 150 base64
// JPEG of the stylesheet, against decoding it fully and then averaging it down.
//
//   bench_picture [runs]

#include "base/FileIo.h"
#include "engine/Interaction.h"
#include "engine/Picture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace brisolt;

namespace {

// Sends the picture code's messages and errors to standard output, each prefixed, so they show up
// in the bench's own output.
class PrintedMessages : public MessageBoxes
{
public:
    void showMessage(const QString& text) override
    {
        std::printf("message: %s\n", qPrintable(text));
    }
    void showError(const QString& text) override { std::printf("error: %s\n", qPrintable(text)); }
};

// Photo-like content: smooth gradients, waves and some fine texture, so that the JPEG has a
// realistic amount of detail to decode.
QImage photo(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // A value in 0..15 added to both gradients; for x = 1, y = 1: (13 + 7) ^ 1 = 21, and
            // 21 & 15 = 5.
            const int texture = ((x * 13 + y * 7) ^ (x * y)) & 15;
            // The clamps keep gradient plus texture within 0..255; blue stays within 20..220
            // because the product of sine and cosine is within -1..1.
            line[x] = qRgb(std::clamp(x * 255 / width + texture, 0, 255),
                           std::clamp(y * 255 / height + texture, 0, 255),
                           int(120 + 100 * std::sin(x / 90.0) * std::cos(y / 70.0)));
        }
    }
    return image;
}

struct Stats {
    double min = 0;
    double median = 0;
};

// Calls `f` `runs` times and keeps each time in milliseconds. The minimum is the first sorted
// time; the median is the one at index size / 2, so an even count takes the upper middle: [10, 12,
// 15, 30] gives 15. `runs` must be at least 1, or first() has nothing to read.
template <typename F> Stats measure(int runs, F&& f)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        times.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times.first(), times.at(times.size() / 2)};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // A count that does not parse reads as 0 and becomes 1 run.
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString path = dir.filePath(QStringLiteral("logo.jpg"));
    {
        QImageWriter writer(path, "jpeg");
        writer.setQuality(90);
        if (!writer.write(photo(6000, 4000))) {
            std::printf("cannot write the test photo: %s\n", qPrintable(writer.errorString()));
            return 1;
        }
    }
    std::printf("6000 x 4000 JPEG logo, %lld bytes, %d runs\n", fileByteSize(path), runs);

    PrintedMessages messages;
    QString text;
    bool ok = true;
    // After a failed run, `ok` stays false and the later runs still take place; main then returns
    // 1.
    const Stats embed = measure(runs, [&] {
        Result<QString> picture = pictureToJpegBase64(path, messages);
        if (!picture) {
            std::printf("error: %s\n", qPrintable(picture.error()));
            ok = false;
            return;
        }
        text = std::move(picture).value();
    });
    if (!ok)
        return 1;
    // Only the last run's text is kept; decoding it gives the size reported.
    const QImage result = QImage::fromData(QByteArray::fromBase64(text.toLatin1()), "JPEG");
    std::printf("pictureToJpegBase64 (reduced-size decode): min %.1f ms, median %.1f ms -> %d x "
                "%d, %lld base64 "
                "characters\n",
                embed.min, embed.median, result.width(), result.height(), qint64(text.size()));

    // Both sides shrink by the same factor: 6000 / 225 = 4000 / 150.
    const Stats full = measure(runs, [&] {
        QImageReader reader(path, "jpeg");
        QImage image = reader.read();
        resizeBitmap(image, 225, 150);
    });
    std::printf("full decode + area averaging (for comparison): min %.1f ms, median %.1f ms\n",
                full.min, full.median);
    return 0;
}
