#include "base/FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <memory>
#include <vector>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace brisolt {

namespace {

const char kUtf8Bom[] = "\xEF\xBB\xBF";

Failure fileFailure(const QString& path, const QFileDevice& file)
{
    return Failure(nativePath(path) + QStringLiteral(": ") + file.errorString());
}

} // namespace

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

Result<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fileFailure(path, file);
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fileFailure(path, file);
    return data;
}

Status writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Unbuffered: when buffered data fails to reach the disk at commit (a full disk, a file size
    // limit), QSaveFile::commit() of Qt 6.4 still renames the cut-off temporary file over the old
    // one and reports success. Written directly, every failure surfaces in write().
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fileFailure(path, file);
    qint64 written = 0;
    while (written < bytes.size()) {
        // A short write is followed by another one, whose failure carries the system's reason.
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            Failure failure = fileFailure(path, file);
            file.cancelWriting();
            return failure;
        }
        written += n;
    }
    if (!file.commit())
        return fileFailure(path, file);
    // The new file is in place whatever the sync says; a failed sync (a file system that cannot
    // sync folders) leaves it as durable as it was before, so it is no failure of the write.
    syncFolder(QFileInfo(path).absolutePath());
    return {};
}

Status writeFilesAtomically(const QList<FileBytes>& files)
{
    // Unwritten temporary files are removed when their QSaveFile goes without a commit.
    std::vector<std::unique_ptr<QSaveFile>> saves;
    for (const FileBytes& output : files) {
        auto save = std::make_unique<QSaveFile>(output.path);
        // Unbuffered, so that every failure to write shows in write() (see writeFileAtomically).
        if (!save->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return fileFailure(output.path, *save);
        qint64 written = 0;
        while (written < output.bytes.size()) {
            const qint64 n =
                save->write(output.bytes.constData() + written, output.bytes.size() - written);
            if (n <= 0)
                return fileFailure(output.path, *save);
            written += n;
        }
        saves.push_back(std::move(save));
    }
    // What stands at the targets now, to take a half-done renaming back.
    struct Previous {
        bool existed = false;
        bool readable = false;
        QByteArray bytes;
    };
    std::vector<Previous> previous(size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i) {
        QFile old(files.at(i).path);
        previous[size_t(i)].existed = old.exists();
        if (QFileInfo(old).isFile() && old.open(QIODevice::ReadOnly)) {
            previous[size_t(i)].readable = true;
            previous[size_t(i)].bytes = old.readAll();
        }
    }
    QSet<QString> folders;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& path = files.at(i).path;
        if (saves[size_t(i)]->commit()) {
            folders.insert(QFileInfo(path).absolutePath());
            continue;
        }
        Failure failure = fileFailure(path, *saves[size_t(i)]);
        for (qsizetype done = 0; done < i; ++done) {
            const QString& placed = files.at(done).path;
            if (!previous[size_t(done)].existed)
                QFile::remove(placed);
            else if (previous[size_t(done)].readable)
                (void)writeFileAtomically(placed, previous[size_t(done)].bytes);
        }
        return failure;
    }
    for (const QString& folder : folders)
        syncFolder(folder);
    return {};
}

bool syncFolder(const QString& folder)
{
#ifdef Q_OS_UNIX
    const int fd =
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    ::close(fd);
    return result == 0;
#else
    Q_UNUSED(folder);
    return true;
#endif
}

qint64 fileByteSize(const QString& path)
{
    // Only regular files: opening a pipe or a device could block or report no size.
    if (!QFileInfo(path).isFile())
        return -1;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.size();
}

QString decodeUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QString textFromFileBytes(const QByteArray& bytes)
{
    if (bytes.startsWith(kUtf8Bom))
        return decodeUtf8(bytes.sliced(3));
    return decodeUtf8(bytes);
}

} // namespace brisolt
