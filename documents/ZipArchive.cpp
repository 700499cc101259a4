/*
 * Wraps libzip to read ZIP archives from a file or a memory buffer, and vets their entries.
 * Opening fills m_entries from the central directory through readDirectory without inflating
 * anything. read then inflates one entry with caps on its output. entryRefusal and
 * isClimbingEntryName judge an entry from its declared name, sizes and encryption alone. The
 * libzip handle lives in Handle behind m_handle and is discarded on destruction, so nothing is
 * written back.
 */
#include "documents/ZipArchive.h"

#include "base/FileIo.h"

#include <QFile>

#include <zip.h>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <unistd.h>
#endif

namespace brisolt {

// Keeps the libzip type out of the header; archive stays null until an open succeeds.
struct ZipArchive::Handle {
    zip_t* archive = nullptr;
};

namespace {

QString libraryError(zip_error_t* error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

QString archiveError(zip_t* archive)
{
    return QString::fromUtf8(zip_strerror(archive));
}

} // namespace

ZipArchive::ZipArchive() : m_handle(new Handle)
{
}

ZipArchive::~ZipArchive()
{
    // zip_discard closes the archive without writing any change back.
    if (m_handle->archive)
        zip_discard(m_handle->archive);
    delete m_handle;
}

Result<void> ZipArchive::openFile(const QString& path)
{
    // The archive is opened through the bounded reader, so only a regular file gets to the
    // library, and nothing blocks on a FIFO; libzip then reads that very file, not the name again.
    InputFile file;
    if (Result<void> opened = file.open(path); !opened)
        return opened;
    int code = 0;
#ifdef Q_OS_UNIX
    // A duplicate is handed over because libzip owns the descriptor once zip_fdopen succeeds,
    // while InputFile still closes its own. On failure nothing owns the copy, hence the close
    // below.
    const int fd = file.duplicateDescriptor();
    if (fd < 0)
        return Failure(QString::fromLocal8Bit(std::strerror(errno)));
    zip_t* archive = zip_fdopen(fd, 0, &code);
    if (!archive)
        ::close(fd);
#else
    // Elsewhere the archive is opened again by name after InputFile's checks.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
#endif
    if (!archive) {
        // The open calls give only an integer code, which is turned into text through a temporary
        // zip_error_t.
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        const QString reason = libraryError(&e);
        zip_error_fini(&e);
        return Failure(reason);
    }
    m_handle->archive = archive;
    return readDirectory();
}

Result<void> ZipArchive::openBytes(const QByteArray& bytes)
{
    // The buffer source is created without ownership (freep 0) and reads m_memory in place, so the
    // copy must outlive the archive; it is kept as a member for that reason.
    m_memory = bytes;
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* source =
        zip_source_buffer_create(m_memory.constData(), zip_uint64_t(m_memory.size()), 0, &e);
    if (!source) {
        const QString reason = libraryError(&e);
        zip_error_fini(&e);
        return Failure(reason);
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &e);
    if (!archive) {
        // A source that zip_open_from_source refused is still this code's to free.
        zip_source_free(source);
        const QString reason = libraryError(&e);
        zip_error_fini(&e);
        return Failure(reason);
    }
    zip_error_fini(&e);
    m_handle->archive = archive;
    return readDirectory();
}

Result<void> ZipArchive::readDirectory()
{
    zip_t* archive = m_handle->archive;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0)
        return Failure(archiveError(archive));
    m_entries.clear();
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // ZIP_FL_ENC_GUESS lets libzip guess the encoding of names not flagged as UTF-8.
        if (zip_stat_index(archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0)
            return Failure(archiveError(archive));
        ZipEntry entry;
        entry.index = i;
        entry.name = QString::fromUtf8(st.name ? st.name : "");
        // Sizes the library does not report become 0, and values above INT64_MAX are clamped so
        // they fit in qint64.
        entry.size = (st.valid & ZIP_STAT_SIZE)
                         ? qint64(std::min<zip_uint64_t>(st.size, zip_uint64_t(INT64_MAX)))
                         : 0;
        entry.compressedSize =
            (st.valid & ZIP_STAT_COMP_SIZE)
                ? qint64(std::min<zip_uint64_t>(st.comp_size, zip_uint64_t(INT64_MAX)))
                : 0;
        entry.encrypted =
            (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        entry.isFolder = entry.name.endsWith(QLatin1Char('/'));
        m_entries.append(entry);
    }
    return {};
}

Result<QByteArray> ZipArchive::read(const ZipEntry& entry, qint64 maxBytes)
{
    zip_t* archive = m_handle->archive;
    if (!archive)
        return Failure(QStringLiteral("arşiv açık değil"));
    // The output cap is the smaller of the caller's limit and the declared size. E.g. with
    // declared 1000 and maxBytes 500, a total reaching 600 stops with the 500-byte message. With
    // maxBytes 5000 and 1200 bytes coming out, the message names the declared 1000 instead.
    const qint64 limit = std::min(maxBytes, entry.size);
    zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(entry.index), 0);
    if (!file)
        return Failure(archiveError(archive));
    QByteArray data;
    data.reserve(qsizetype(limit));
    char chunk[64 * 1024];
    QString error;
    bool ok = true;
    for (;;) {
        const zip_int64_t n = zip_fread(file, chunk, sizeof chunk);
        if (n < 0) {
            error = QString::fromUtf8(zip_file_strerror(file));
            ok = false;
            break;
        }
        if (n == 0)
            break;
        // The test comes before appending, so data never grows past the limit.
        if (data.size() + n > limit) {
            error = data.size() + n > entry.size
                        ? QStringLiteral("kayıt açılınca arşivin bildirdiği %1 bayttan büyük "
                                         "oluyor; açılmadı")
                              .arg(entry.size)
                        : QStringLiteral("kayıt %1 bayttan büyük; açılmadı").arg(limit);
            ok = false;
            break;
        }
        data.append(chunk, qsizetype(n));
    }
    zip_fclose(file);
    if (!ok)
        return Failure(error);
    // Output shorter than declared is refused too, so only bytes matching the declared size
    // exactly are returned. An entry whose size was not reported (0) fails on its first chunk.
    if (data.size() != entry.size)
        return Failure(QStringLiteral("kayıt %1 bayt tutuyor, arşiv %2 bayt bildiriyor")
                           .arg(data.size())
                           .arg(entry.size));
    return data;
}

bool isClimbingEntryName(const QString& name)
{
    // An empty name is not counted as climbing; each later test returns as soon as it matches.
    if (name.isEmpty())
        return false;
    if (name.contains(QChar(0)))
        return true;
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return true;
    // A drive letter followed by a colon, as in "C:x", counts as absolute whatever comes after it.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        return true;
    QString unified = name;
    unified.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Backslashes become slashes first, so "a\..\b" splits into "a", "..", "b". A name like "a..b"
    // has no ".." step and passes.
    const QStringList steps = unified.split(QLatin1Char('/'));
    return std::any_of(steps.cbegin(), steps.cend(),
                       [](const QString& step) { return step == QLatin1String(".."); });
}

QString entryRefusal(const ZipEntry& entry, const InputLimits& limits)
{
    // The checks run in this order and the first that applies gives the reason, so a climbing name
    // is reported even when the entry is also encrypted or oversized.
    if (isClimbingEntryName(entry.name))
        return QStringLiteral("kaydın adı arşivin klasörünün dışına çıkıyor; açılmadı");
    if (entry.encrypted)
        return QStringLiteral("kayıt şifreli; açılmadı");
    if (entry.size > limits.maxDocumentSize)
        return QStringLiteral("kayıt açılınca %1 bayt oluyor, izin verilen %2 bayttan fazla; "
                              "açılmadı")
            .arg(entry.size)
            .arg(limits.maxDocumentSize);
    // Entries smaller than ratioExemptSize skip the ratio test, and a compressed size of 0 counts
    // as 1. E.g. 100 MiB declared from 100 KiB compressed is 1024 times; with a limit of 100 the
    // entry is refused and reported as 1024.
    if (entry.size >= limits.ratioExemptSize &&
        entry.size > limits.maxCompressionRatio * std::max<qint64>(entry.compressedSize, 1))
        return QStringLiteral("kayıt sıkıştırılmış boyutunun %1 katına açılıyor (en çok %2 kat "
                              "izinli): sıkıştırma bombası sayıldı, açılmadı")
            .arg(entry.size / std::max<qint64>(entry.compressedSize, 1))
            .arg(limits.maxCompressionRatio);
    return QString();
}

} // namespace brisolt
