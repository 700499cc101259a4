#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace brisolt::cli {

// Temporary folders that runs of this tool killed before their end left behind. A folder made
// with QTemporaryDir's default name is "<application name>-XXXXXX" below the system's temporary
// folder and is removed when the run ends normally; a killed run leaves it in place, and nothing
// else would ever remove it (Windows does not clear its temporary folder).

// How long a folder has to stay unchanged before it counts as left behind: far longer than any
// run of the tool lasts, so the folder of a run in progress is never touched.
inline constexpr qint64 kStaleFolderAgeSeconds = qint64(24) * 60 * 60;

// Removes the folders below `parent` named "<applicationName>-" and six letters or digits that
// belong to the current user and were last changed more than kStaleFolderAgeSeconds before
// `now`. Links, files and other names are left alone. Returns the removed folders.
QStringList removeStaleTemporaryFolders(const QString& parent, const QString& applicationName,
                                        const QDateTime& now);

// The same for this process's temporary folder and application name, at the present time.
QStringList removeOwnStaleTemporaryFolders();

} // namespace brisolt::cli
