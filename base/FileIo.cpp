#include "base/FileIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <memory>
#include <vector>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#endif

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace brisolt {

namespace {

const char kUtf8Bom[] = "\xEF\xBB\xBF";

constexpr qint64 kMiB = 1024 * 1024;

Failure fileFailure(const QString& path, const QString& what, const QString& detail)
{
    QString text = nativePath(path) + QStringLiteral(": ") + what;
    if (!detail.isEmpty())
        text += QStringLiteral(". Ayrıntı: ") + detail;
    return Failure(text);
}

Failure readFailure(const QString& path, const QString& detail)
{
    return fileFailure(path, QStringLiteral("dosya okunamadı"), detail);
}

Failure writeFailure(const QString& path, const QString& detail)
{
    return fileFailure(path, QStringLiteral("dosya yazılamadı"), detail);
}

#ifdef Q_OS_UNIX
QString systemWords(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// What a file of this mode is, when it is no regular file.
QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("klasör");
    if (S_ISFIFO(mode))
        return QStringLiteral("FIFO");
    if (S_ISCHR(mode))
        return QStringLiteral("karakter aygıtı");
    if (S_ISBLK(mode))
        return QStringLiteral("blok aygıtı");
    if (S_ISSOCK(mode))
        return QStringLiteral("soket");
    return QStringLiteral("bilinmeyen tür");
}
#endif

Failure notRegular(const QString& path, const QString& kind)
{
    return Failure(nativePath(path) +
                   QStringLiteral(": dosya okunamadı: normal bir dosya değil (%1)").arg(kind));
}

} // namespace

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString tooLargeText(qint64 maxBytes)
{
    const QString limit = maxBytes > 0 && maxBytes % kMiB == 0
                              ? QStringLiteral("%1 MiB").arg(maxBytes / kMiB)
                              : QStringLiteral("%1 bayt").arg(maxBytes);
    return QStringLiteral("dosya %1 sınırından büyük; okunmadı").arg(limit);
}

struct InputFile::Private {
    QString path;
    QFile file;
};

InputFile::InputFile() : d(new Private)
{
}

InputFile::~InputFile()
{
    delete d;
}

Result<void> InputFile::open(const QString& path)
{
    d->path = path;
    d->file.close();
    if (path.isEmpty())
        return Failure(QStringLiteral("dosya okunamadı: dosya adı boş"));
    // The links are followed to the file itself before anything is opened.
    const QFileInfo info(path);
    const QString resolved = info.canonicalFilePath();
    if (resolved.isEmpty())
        return Failure(nativePath(path) + QStringLiteral(": dosya okunamadı: dosya yok"));
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(resolved);
    struct stat status {
    };
    if (::stat(name.constData(), &status) != 0)
        return readFailure(path, systemWords(errno));
    // Refused by its folder entry, without opening: opening some devices already does something.
    if (!S_ISREG(status.st_mode))
        return notRegular(path, kindOf(status.st_mode));
    // Without blocking: a FIFO put in the file's place meanwhile would wait for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return readFailure(path, systemWords(errno));
    if (::fstat(fd, &status) != 0) {
        const int error = errno;
        ::close(fd);
        return readFailure(path, systemWords(error));
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return notRegular(path, kindOf(status.st_mode));
    }
    // A regular file reads the same blocking or not; reads now wait for the disk as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        const int error = errno;
        ::close(fd);
        return readFailure(path, systemWords(error));
    }
    if (!d->file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return readFailure(path, d->file.errorString());
    }
#else
    if (!info.isFile())
        return notRegular(path, info.isDir() ? QStringLiteral("klasör")
                                             : QStringLiteral("aygıt ya da boru"));
    d->file.setFileName(resolved);
    if (!d->file.open(QIODevice::ReadOnly))
        return readFailure(path, d->file.errorString());
#ifdef Q_OS_WIN
    // A console, pipe or other device that passed for a file by name (CON, NUL, COM1, ...).
    const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(d->file.handle()));
    if (handle == INVALID_HANDLE_VALUE || ::GetFileType(handle) != FILE_TYPE_DISK) {
        d->file.close();
        return notRegular(path, QStringLiteral("aygıt ya da boru"));
    }
#endif
#endif
    return {};
}

qint64 InputFile::reportedSize() const
{
    return d->file.isOpen() ? d->file.size() : -1;
}

Result<QByteArray> InputFile::readAll(qint64 maxBytes)
{
    if (!d->file.isOpen())
        return readFailure(d->path, QString());
    const qint64 reported = d->file.size() - d->file.pos();
    if (reported > maxBytes)
        return Failure(nativePath(d->path) + QStringLiteral(": ") + tooLargeText(maxBytes));
    QByteArray data;
    // The reported size is a hint only; the bytes that come are what counts.
    data.reserve(qsizetype(std::clamp<qint64>(reported, 0, maxBytes) + 1));
    char chunk[64 * 1024];
    for (;;) {
        const qint64 n = d->file.read(chunk, sizeof chunk);
        if (n < 0)
            return readFailure(d->path, d->file.errorString());
        if (n == 0)
            break;
        if (data.size() + n > maxBytes)
            return Failure(nativePath(d->path) + QStringLiteral(": ") + tooLargeText(maxBytes));
        data.append(chunk, qsizetype(n));
    }
    return data;
}

QByteArray InputFile::readStart(qint64 count)
{
    if (!d->file.isOpen() || !d->file.seek(0))
        return QByteArray();
    return d->file.read(count);
}

#ifdef Q_OS_UNIX
int InputFile::duplicateDescriptor() const
{
    if (!d->file.isOpen())
        return -1;
    return ::fcntl(d->file.handle(), F_DUPFD_CLOEXEC, 0);
}
#endif

Result<QByteArray> readFile(const QString& path, qint64 maxBytes)
{
    InputFile file;
    const Result<void> opened = file.open(path);
    if (!opened)
        return Failure(opened.error());
    return file.readAll(maxBytes);
}

bool pathTaken(const QString& path)
{
    const QFileInfo info(path);
    return info.isSymLink() || info.exists();
}

namespace {

// One file being written: a temporary file beside its target, renamed over the target's name at
// commit. Dropped without a commit, the temporary file is removed.
class StagedFile
{
public:
    explicit StagedFile(QString path) : m_path(std::move(path)) {}
    ~StagedFile() { discard(); }
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    Result<void> write(const QByteArray& bytes);
    Result<void> commit();
    void discard();

private:
    QString m_path;
#ifdef Q_OS_UNIX
    QByteArray m_temporary;
    int m_fd = -1;
#else
    std::unique_ptr<QSaveFile> m_save;
#endif
};

#ifdef Q_OS_UNIX
Result<void> StagedFile::write(const QByteArray& bytes)
{
    const QFileInfo info(m_path);
    if (info.isDir() && !info.isSymLink())
        return writeFailure(m_path, systemWords(EISDIR));
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray name = QFile::encodeName(info.fileName());
    // The new file takes the permissions of the regular file it replaces; otherwise those a new
    // file gets (0666 less the umask, applied by open()).
    struct stat old {
    };
    const bool replacesFile =
        ::lstat(QFile::encodeName(m_path).constData(), &old) == 0 && S_ISREG(old.st_mode);
    // A fresh name that nothing stands at: O_EXCL never follows a link nor opens what exists.
    for (int attempt = 0; m_fd < 0; ++attempt) {
        m_temporary = folder + '/' + name + '.' +
                      QByteArray::number(QRandomGenerator::global()->generate() & 0xffffff, 36);
        m_fd = ::open(m_temporary.constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (m_fd < 0 && (errno != EEXIST || attempt >= 100)) {
            const int error = errno;
            m_temporary.clear();
            return writeFailure(m_path, systemWords(error));
        }
    }
    if (replacesFile)
        (void)::fchmod(m_fd, old.st_mode & 07777);
    qint64 written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(m_fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            discard();
            return writeFailure(m_path, systemWords(error));
        }
        written += n;
    }
    return {};
}

Result<void> StagedFile::commit()
{
    int result;
    do {
        result = ::fsync(m_fd);
    } while (result != 0 && errno == EINTR);
    // A file system that cannot sync (EINVAL, ENOTSUP) keeps the data as any write does; a failed
    // write that surfaces only now (EIO, ENOSPC, EDQUOT) keeps the old file.
    if (result != 0 && (errno == EINVAL || errno == ENOTSUP))
        result = 0;
    if (result != 0 || ::close(m_fd) != 0) {
        const int error = errno;
        if (result == 0)
            m_fd = -1;
        discard();
        return writeFailure(m_path, systemWords(error));
    }
    m_fd = -1;
    // rename() replaces the name itself: a link standing there is replaced, not followed.
    if (::rename(m_temporary.constData(), QFile::encodeName(m_path).constData()) != 0) {
        const int error = errno;
        discard();
        return writeFailure(m_path, systemWords(error));
    }
    m_temporary.clear();
    return {};
}

void StagedFile::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
    m_temporary.clear();
}
#else
Result<void> StagedFile::write(const QByteArray& bytes)
{
    m_save = std::make_unique<QSaveFile>(m_path);
    // Unbuffered: when buffered data fails to reach the disk at commit (a full disk, a file size
    // limit), QSaveFile::commit() of Qt 6.4 still renames the cut-off temporary file over the old
    // one and reports success. Written directly, every failure surfaces in write().
    if (!m_save->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return writeFailure(m_path, m_save->errorString());
    qint64 written = 0;
    while (written < bytes.size()) {
        // A short write is followed by another one, whose failure carries the system's reason.
        const qint64 n = m_save->write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            const QString detail = m_save->errorString();
            discard();
            return writeFailure(m_path, detail);
        }
        written += n;
    }
    return {};
}

Result<void> StagedFile::commit()
{
    if (!m_save || !m_save->commit())
        return writeFailure(m_path, m_save ? m_save->errorString() : QString());
    m_save.reset();
    return {};
}

void StagedFile::discard()
{
    if (m_save)
        m_save->cancelWriting();
    m_save.reset();
}
#endif

} // namespace

Result<void> writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    StagedFile file(path);
    if (const Result<void> written = file.write(bytes); !written)
        return written;
    if (const Result<void> committed = file.commit(); !committed)
        return committed;
    // The new file is in place whatever the sync says; a failed sync (a file system that cannot
    // sync folders) leaves it as durable as it was before, so it is no failure of the write.
    syncFolder(QFileInfo(path).absolutePath());
    return {};
}

Result<void> writeFilesAtomically(const QList<FileBytes>& files)
{
    // Unwritten temporary files are removed when their StagedFile goes without a commit.
    std::vector<std::unique_ptr<StagedFile>> staged;
    for (const FileBytes& output : files) {
        auto file = std::make_unique<StagedFile>(output.path);
        if (const Result<void> written = file->write(output.bytes); !written)
            return written;
        staged.push_back(std::move(file));
    }
    // What stands at the targets now, to take a half-done renaming back: a regular file's bytes,
    // a link's target. Links are not followed.
    struct Previous {
        bool existed = false;
        bool readable = false;
        QByteArray bytes;
        QString linkTarget;
    };
    std::vector<Previous> previous(size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QFileInfo info(files.at(i).path);
        Previous& before = previous[size_t(i)];
        before.existed = pathTaken(files.at(i).path);
        if (info.isSymLink()) {
            before.linkTarget = info.symLinkTarget();
            continue;
        }
        QFile old(files.at(i).path);
        if (info.isFile() && old.open(QIODevice::ReadOnly)) {
            before.readable = true;
            before.bytes = old.readAll();
        }
    }
    QSet<QString> folders;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& path = files.at(i).path;
        const Result<void> committed = staged[size_t(i)]->commit();
        if (committed) {
            folders.insert(QFileInfo(path).absolutePath());
            continue;
        }
        for (qsizetype done = 0; done < i; ++done) {
            const QString& placed = files.at(done).path;
            const Previous& before = previous[size_t(done)];
            if (!before.existed) {
                QFile::remove(placed);
            } else if (!before.linkTarget.isEmpty()) {
                QFile::remove(placed);
                QFile::link(before.linkTarget, placed);
            } else if (before.readable) {
                (void)writeFileAtomically(placed, before.bytes);
            }
        }
        return committed;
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
    // Only regular files; nothing is opened, so a pipe or a device cannot block.
    const QFileInfo info(path);
    return info.isFile() ? info.size() : -1;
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
