#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace brisolt {

// Reading and writing whole files. Every failure text starts with the file's path in the
// platform's form, then ": " and the system's reason.

// `path` with the platform's separators, as messages name files.
QString nativePath(const QString& path);

// The whole content of a file.
Result<QByteArray> readFile(const QString& path);

// Writes `bytes` to `path` through a temporary file and an atomic rename (QSaveFile), then syncs
// the folder so the rename itself survives a power loss. On failure the previous file is
// untouched.
Status writeFileAtomically(const QString& path, const QByteArray& bytes);

// One file of several written together.
struct FileBytes {
    QString path;
    QByteArray bytes;
};

// Writes every file or none of them: all are first written to temporary files beside their
// targets; only when that worked for each are they renamed into place, then their folders are
// synced. Should a rename still fail, the files already in place are taken back (removed, or
// given their previous bytes again). A killed process leaves no cut-off file under a final name.
Status writeFilesAtomically(const QList<FileBytes>& files);

// Syncs a folder's entries to the disk. A POSIX system writes a renamed file's data at the rename
// but may keep the folder's new entry in its cache; until the folder is synced, a power loss can
// bring back the old file. Returns false when the folder cannot be opened or synced. Windows
// journals the rename itself; there this does nothing and returns true.
bool syncFolder(const QString& folder);

// Byte size of a file, or -1 when it cannot be opened.
qint64 fileByteSize(const QString& path);

// Decodes UTF-8 without failing: malformed sequences become U+FFFD, and a U+FEFF at the very
// start is kept as a character (QString::fromUtf8 would silently drop it).
QString decodeUtf8(const QByteArray& bytes);
// The text of a text file's bytes: one leading UTF-8 byte-order mark skipped, the rest decoded
// with decodeUtf8 (so a second mark right behind the first stays in the text).
QString textFromFileBytes(const QByteArray& bytes);

} // namespace brisolt
