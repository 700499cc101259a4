#pragma once

#include "base/Result.h"
#include "documents/InputLimits.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace brisolt {

// One entry of a ZIP archive's central directory, as the archive declares it.
struct ZipEntry {
    qint64 index = 0;
    QString name;    // UTF-8, or the library's guess for names of the old code page
    qint64 size = 0; // declared uncompressed size
    qint64 compressedSize = 0;
    bool encrypted = false;
    bool isFolder = false; // the name ends with a slash
};

// A ZIP archive opened for reading through libzip, from a file or from bytes in memory. Reads only
// what it is asked to and never writes anything. Not copyable; one thread at a time.
class ZipArchive
{
public:
    ZipArchive();
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Opens the archive; a failure gives the library's reason.
    Result<void> openFile(const QString& path);
    // Opens an archive held in memory; the bytes are copied (an archive read from an archive).
    Result<void> openBytes(const QByteArray& bytes);

    // The central directory, in the archive's order. Reading it inflates nothing.
    const QList<ZipEntry>& entries() const { return m_entries; }

    // Inflates one entry, giving up as soon as more than `maxBytes` bytes came out or more than
    // the entry's declared size (a directory that lies about sizes is a zip bomb's trick). The
    // library checks the CRC at the end. Gives the entry's bytes, or the reason it failed.
    Result<QByteArray> read(const ZipEntry& entry, qint64 maxBytes);

private:
    Result<void> readDirectory();
    struct Handle;
    Handle* m_handle = nullptr;
    QByteArray m_memory;
    QList<ZipEntry> m_entries;
};

// Whether an entry name would leave the folder it is extracted to: an absolute path ("/x",
// "\x", "C:x"), a ".." step anywhere (slashes and backslashes alike), or a NUL character.
bool isClimbingEntryName(const QString& name);

// What checking the directory against the limits finds for one entry: an empty text when the
// entry may be read, else the reason it is refused.
QString entryRefusal(const ZipEntry& entry, const InputLimits& limits);

} // namespace brisolt
