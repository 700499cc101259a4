#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace brisolt {

// Reading and writing whole files. Every failure text starts with the file's path in the
// platform's form, then ": " and a Turkish reason; the system's own words follow "Ayrıntı:".

// `path` with the platform's separators, as messages name files.
QString nativePath(const QString& path);

// What a file read from outside may hold when its reader has no tighter bound of its own.
inline constexpr qint64 kMaxInputFileBytes = 64LL * 1024 * 1024;

// A file from outside (a received document, a folder's member, a stylesheet, a template, a
// picture, a certificate) opened for reading, bounded so that no name can hang or flood the
// reader. The path is resolved (symbolic links followed); a FIFO, a device, a socket or a folder is
// refused before it is opened, and again on the opened file itself (POSIX opens without blocking
// and checks the descriptor, so swapping the name for a FIFO after the first check does not
// help). Reading counts the bytes as they come: a file that reports no size (/proc), lies about
// it or grows meanwhile is cut off at the limit and refused.
class InputFile
{
public:
    InputFile();
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens `path` for reading; on failure says why in Turkish, naming the file.
    Result<void> open(const QString& path);
    // The size the opened file reports (0 for many files of /proc).
    qint64 reportedSize() const;
    // Reads the rest of the file; refuses it when more than `maxBytes` bytes come.
    Result<QByteArray> readAll(qint64 maxBytes);
    // Reads at most `count` bytes from the start (what a file's signature is told by).
    QByteArray readStart(qint64 count);
#ifdef Q_OS_UNIX
    // A new descriptor of the opened file, for a library that reads by descriptor (libzip); the
    // caller closes it. -1 on failure.
    int duplicateDescriptor() const;
#endif

private:
    struct Private;
    Private* d;
};

// The whole content of a file from outside, read through InputFile: at most `maxBytes` bytes.
Result<QByteArray> readFile(const QString& path, qint64 maxBytes);

// The refusal of a file larger than `maxBytes`: "dosya 64 MiB sınırından büyük; okunmadı".
QString tooLargeText(qint64 maxBytes);

// Whether something stands at `path` as a name: a file, a folder, or a symbolic link, dangling
// ones too (QFileInfo::exists follows links and so misses a dangling one). An output name is free
// only when nothing stands there.
bool pathTaken(const QString& path);

// Writes `bytes` to `path` through a temporary file in the same folder and an atomic rename, then
// syncs the folder so the rename itself survives a power loss. On failure the previous file is
// untouched. A symbolic link at `path` is replaced by the new file, never followed: its target is
// neither written nor created (on POSIX; Windows writes through QSaveFile).
Result<void> writeFileAtomically(const QString& path, const QByteArray& bytes);

// One file of several written together.
struct FileBytes {
    QString path;
    QByteArray bytes;
};

// Writes every file or none of them: all are first written to temporary files beside their
// targets; only when that worked for each are they renamed into place, then their folders are
// synced. Should a rename still fail, the files already in place are taken back (removed, or
// given their previous bytes again). A killed process leaves no cut-off file under a final name.
Result<void> writeFilesAtomically(const QList<FileBytes>& files);

// Syncs a folder's entries to the disk. A POSIX system writes a renamed file's data at the rename
// but may keep the folder's new entry in its cache; until the folder is synced, a power loss can
// bring back the old file. Returns false when the folder cannot be opened or synced. Windows
// journals the rename itself; there this does nothing and returns true.
bool syncFolder(const QString& folder);

// Byte size of a regular file as its folder entry tells it (links followed), or -1 for anything
// else. Nothing is opened.
qint64 fileByteSize(const QString& path);

// Decodes UTF-8 without failing: malformed sequences become U+FFFD, and a U+FEFF at the very
// start is kept as a character (QString::fromUtf8 would silently drop it).
QString decodeUtf8(const QByteArray& bytes);
// The text of a text file's bytes: one leading UTF-8 byte-order mark skipped, the rest decoded
// with decodeUtf8 (so a second mark right behind the first stays in the text).
QString textFromFileBytes(const QByteArray& bytes);

} // namespace brisolt
