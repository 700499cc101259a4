/*
 * Makes Tahoma reachable in two ways, from the same search order that tahomaFolders gives:
 * addTahomaToFontconfig writes a fontconfig configuration before the application object exists,
 * and registerWindowFonts adds the files to Qt's font database after it. The first uses the first
 * folder holding tahoma.ttf; the second uses the first folder whose files actually register as
 * Tahoma.
 */
#include "ui/WindowFonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QSaveFile>
#include <QStandardPaths>

namespace brisolt {

QStringList tahomaFolders()
{
    // Without an application object, only the Wine folder is returned.
    QStringList folders;
    // The executable's folder is known once the application object exists.
    if (QCoreApplication::instance())
        folders.append(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("fonts")));
    folders.append(QStringLiteral("/usr/share/wine/fonts"));
    return folders;
}

QString addTahomaToFontconfig(const QStringList& folders)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // An existing FONTCONFIG_FILE wins, so a second call in the same process writes nothing and
    // returns empty.
    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
        return QString();
    QString tahomaFolder;
    for (const QString& folder : folders) {
        if (QFileInfo(QDir(folder).filePath(QStringLiteral("tahoma.ttf"))).isFile()) {
            tahomaFolder = QDir(folder).absolutePath();
            break;
        }
    }
    // A folder of this user only: a configuration names the font folders the program reads.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (tahomaFolder.isEmpty() || runtime.isEmpty())
        return QString();
    // The include keeps the system's fonts and aliases; escaping keeps paths holding & or < valid
    // XML.
    const QString systemConfig =
        qEnvironmentVariable("FONTCONFIG_PATH", QStringLiteral("/etc/fonts")) +
        QStringLiteral("/fonts.conf");
    const QString text =
        QStringLiteral("<?xml version=\"1.0\"?>\n"
                       "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                       "<fontconfig>\n"
                       "  <include ignore_missing=\"yes\">%1</include>\n"
                       "  <dir>%2</dir>\n"
                       "</fontconfig>\n")
            .arg(systemConfig.toHtmlEscaped(), tahomaFolder.toHtmlEscaped());
    QString path = QDir(runtime).filePath(QStringLiteral("brisolt-fonts.conf"));
    // QSaveFile writes to a temporary file and renames it on commit, so fontconfig never reads a
    // half-written configuration.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        return QString();
    qputenv("FONTCONFIG_FILE", QFile::encodeName(path));
    return path;
#else
    Q_UNUSED(folders);
    return QString();
#endif
}

QStringList registerWindowFonts(const QStringList& folders)
{
    const QString family = QStringLiteral("Tahoma");
    if (QFontDatabase::families().contains(family, Qt::CaseInsensitive))
        return {};
    for (const QString& folder : folders) {
        const QDir dir(folder);
        const QString regular = dir.filePath(QStringLiteral("tahoma.ttf"));
        if (!QFileInfo(regular).isFile())
            continue;
        QStringList registered;
        for (const QString& path : {regular, dir.filePath(QStringLiteral("tahomabd.ttf"))}) {
            const int id = QFontDatabase::addApplicationFont(path);
            // An id of -1 means the file could not be loaded, as when tahomabd.ttf is absent; a
            // file counts only if it brings the family Tahoma.
            if (id >= 0 && QFontDatabase::applicationFontFamilies(id).contains(family))
                registered.append(path);
        }
        // When none of a folder's files register, the search goes on to the next folder.
        if (!registered.isEmpty())
            return registered;
    }
    return {};
}

} // namespace brisolt
