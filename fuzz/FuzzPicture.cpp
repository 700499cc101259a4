// Picture files of each accepted kind through the checks, the decoder and the JPEG re-encoding
// the logo and signature pickers use.

#include "engine/Interaction.h"
#include "engine/Picture.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace brisolt;

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_picture: %s\n", what);
        std::abort();
    }
}

class SilentMessageBoxes : public MessageBoxes
{
public:
    void showMessage(const QString&) override { ++shown; }
    void showError(const QString&) override { ++shown; }
    int shown = 0;
};

QString g_folder;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The application object lets Qt find its image plugins (JPEG is one). The decoders' warnings
    // about broken input would drown the fuzzer's own output.
    static QCoreApplication app(*argc, *argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    // The size checks scale with Qt's allocation limit; a lower one than the default 256 MiB keeps
    // every accepted picture quick to decode under the sanitizers.
    QImageReader::setAllocationLimit(16);
    g_folder = QDir::tempPath() +
               QStringLiteral("/brisolt-fuzz-picture-%1").arg(QCoreApplication::applicationPid());
    QDir().mkpath(g_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the name extension (the only thing that selects the decoder).
    static const char* const names[] = {"p.bmp", "p.png", "p.jpg", "p.JPEG"};
    const QString path = g_folder + QLatin1Char('/') + QLatin1String(names[data[0] % 4]);
    {
        QFile file(path);
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the picture");
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    SilentMessageBoxes messages;
    const Result<QString> picture = pictureToJpegBase64(path, messages);
    if (picture) {
        const QString& base64 = picture.value();
        check(messages.shown == 0, "an accepted extension was refused");
        check(!base64.isEmpty(), "a picture accepted without JPEG text");
        QImage jpeg;
        check(jpeg.loadFromData(QByteArray::fromBase64(base64.toLatin1()), "JPEG"),
              "the JPEG text does not decode");
        check(jpeg.height() >= 1 && jpeg.height() <= 150 && jpeg.width() >= 1,
              "a JPEG outside the size bounds");
    } else {
        check(!picture.error().isEmpty(), "a refused picture without a reason");
    }
    return 0;
}
