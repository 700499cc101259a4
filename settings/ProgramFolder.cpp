/*
 * Chooses the folder the program treats as its root. A command-line option wins outright.
 * Otherwise the executable's folder is used when it is not an installed copy and a file can be
 * created there. Failing both, the per-user application data folder is used.
 * setApplicationIdentity must run before userDataFolder, because Qt's AppDataLocation is built
 * from the organisation and application names. programFolderLogLine states which rule chose the
 * folder.
 */
#include "settings/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace brisolt {

namespace {

const char* const kAppStreamId = "tr.com.velkora.Brisolt";

QString asFolder(const QString& path)
{
    // Resolves a relative path against the current directory and removes "." and ".." parts. With
    // a current directory of /home/u, "bin/../data" gives "/home/u/data/".
    QString p = QDir::toNativeSeparators(QDir::cleanPath(QDir(path).absolutePath()));
    if (!p.endsWith(QDir::separator()))
        p += QDir::separator();
    return p;
}

} // namespace

void setApplicationIdentity()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Velkora"));
    QCoreApplication::setApplicationName(QStringLiteral("Brisolt"));
}

QString userDataFolder()
{
    return asFolder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

bool canCreateFilesIn(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    // The probe file is created only to test writing and is removed when `probe` goes out of
    // scope, because auto-removal is on by default.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".brisolt-write-test-XXXXXX")));
    return probe.open();
}

bool isInstalledCopy(const QString& executableFolder)
{
    const QDir bin(executableFolder);
    // Detects an installed prefix layout, where the executable's folder sits beside share/metainfo
    // holding this application's metainfo file.
    return bin.exists(
        QStringLiteral("../share/metainfo/%1.metainfo.xml").arg(QString::fromLatin1(kAppStreamId)));
}

// Has no side effects, so the order of the three rules can be checked with any inputs.
ProgramFolderChoice chooseProgramFolder(const QString& option, const QString& executableFolder,
                                        bool executableFolderUsable, const QString& userDataFolder)
{
    if (!option.isEmpty())
        return {asFolder(option), ProgramFolderSource::Option};
    if (executableFolderUsable)
        return {asFolder(executableFolder), ProgramFolderSource::Executable};
    return {asFolder(userDataFolder), ProgramFolderSource::UserData};
}

ProgramFolderChoice programFolderInUse(const QString& option)
{
    const QString executableFolder = QCoreApplication::applicationDirPath();
    // The option decides alone; the executable's folder is only tried without it.
    const bool usable = option.isEmpty() && !isInstalledCopy(executableFolder) &&
                        canCreateFilesIn(executableFolder);
    return chooseProgramFolder(option, executableFolder, usable, userDataFolder());
}

QString programFolderLogLine(const ProgramFolderChoice& choice)
{
    QString why;
    switch (choice.source) {
    case ProgramFolderSource::Option:
        why = QStringLiteral("--program-folder ile verilen klasör");
        break;
    case ProgramFolderSource::Executable:
        why = QStringLiteral("programın bulunduğu klasör");
        break;
    case ProgramFolderSource::UserData:
        why = QStringLiteral("kullanıcı veri klasörü");
        break;
    }
    return QStringLiteral("Program klasörü: %1 (%2)").arg(choice.folder, why);
}

} // namespace brisolt
