/*
 * Clears temporary folders left by earlier runs of the tool. removeOwnStaleTemporaryFolders
 * supplies the system temporary folder, the application name and the current time.
 * removeStaleTemporaryFolders lists the matching entries, keeps those with the exact name, the
 * current owner and enough age, and deletes each one recursively. It returns only the paths whose
 * removal succeeded.
 */
#include "cli/StaleFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace brisolt::cli {

namespace {

bool ownedByThisUser(const QFileInfo& info)
{
#ifdef Q_OS_UNIX
    return info.ownerId() == ::geteuid();
#else
    // The temporary folder of a Windows account is the user's own.
    Q_UNUSED(info);
    return true;
#endif
}

} // namespace

QStringList removeStaleTemporaryFolders(const QString& parent, const QString& applicationName,
                                        const QDateTime& now)
{
    QStringList removed;
    // With an empty name the pattern would match any folder named "-" and six characters, so
    // nothing is touched.
    if (applicationName.isEmpty())
        return removed;
    // The glob only narrows the listing; the anchored pattern then demands exactly six letters or
    // digits. For "brisolt", "brisolt-a1B2c3" is taken, while "brisolt-a1B2" and "brisolt-a1B2c3x"
    // are not.
    const QRegularExpression name(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(applicationName) + QStringLiteral("-[A-Za-z0-9]{6}")));
    const QDateTime latest = now.addSecs(-kStaleFolderAgeSeconds);
    const QFileInfoList entries = QDir(parent).entryInfoList(
        {applicationName + QStringLiteral("-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        // Links are refused before isDir(), which would follow them. A folder changed at or after
        // `latest` counts as possibly in use and is kept.
        if (entry.isSymLink() || !entry.isDir() || !name.match(entry.fileName()).hasMatch() ||
            !ownedByThisUser(entry) || entry.lastModified() >= latest)
            continue;
        if (QDir(entry.absoluteFilePath()).removeRecursively())
            removed << entry.absoluteFilePath();
    }
    return removed;
}

QStringList removeOwnStaleTemporaryFolders()
{
    return removeStaleTemporaryFolders(QDir::tempPath(), QCoreApplication::applicationName(),
                                       QDateTime::currentDateTime());
}

} // namespace brisolt::cli
