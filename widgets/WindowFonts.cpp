#include "widgets/WindowFonts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QSaveFile>
#include <QStandardPaths>

namespace brisolt {

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
namespace {

// The stand-in's files and the names of their links in the program's font folder.
struct StandInFile {
    const char* file;
    const char* link;
};
constexpr StandInFile kStandInFiles[] = {
    {"DejaVuSansCondensed.ttf", "tahoma-standin.ttf"},
    {"DejaVuSansCondensed-Bold.ttf", "tahoma-standin-bold.ttf"},
};

// Links `link` to `target` unless it links there already, so that fontconfig's cache of the
// folder stays valid from one start to the next.
bool linkTo(const QString& target, const QString& link)
{
    // Compares with the link's absolute target. Any file or other link already at that name is
    // removed first, as QFile::link does not replace one.
    if (QFileInfo(link).symLinkTarget() == target)
        return true;
    QFile::remove(link);
    return QFile::link(target, link);
}

} // namespace
#endif

QString tahomaStandIn()
{
    return QStringLiteral("DejaVu Sans Condensed");
}

QStringList tahomaStandInFolders()
{
    // Debian and Ubuntu, Fedora, Arch.
    return {QStringLiteral("/usr/share/fonts/truetype/dejavu"),
            QStringLiteral("/usr/share/fonts/dejavu-sans-fonts"),
            QStringLiteral("/usr/share/fonts/TTF")};
}

QString addTahomaToFontconfig(const QStringList& standInFolders)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // A configuration already chosen through FONTCONFIG_FILE is kept, and nothing is written.
    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
        return QString();
    QString standInFolder;
    for (const QString& folder : standInFolders) {
        const QDir dir(folder);
        // The first folder holding both the regular and the bold file is used; a folder with only
        // one of them is skipped.
        if (QFileInfo(dir.filePath(QString::fromLatin1(kStandInFiles[0].file))).isFile() &&
            QFileInfo(dir.filePath(QString::fromLatin1(kStandInFiles[1].file))).isFile()) {
            standInFolder = dir.absolutePath();
            break;
        }
    }
    // Folders of this user only: the configuration decides which fonts the program's pages get.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (standInFolder.isEmpty() || runtime.isEmpty())
        return QString();
    const QString fontFolder = QDir(runtime).filePath(QStringLiteral("brisolt-fonts"));
    if (!QDir().mkpath(fontFolder))
        return QString();
    for (const StandInFile& file : kStandInFiles) {
        // A failed link ends with an empty result before any configuration is written.
        if (!linkTo(QDir(standInFolder).filePath(QString::fromLatin1(file.file)),
                    QDir(fontFolder).filePath(QString::fromLatin1(file.link))))
            return QString();
    }
    // Example: with FONTCONFIG_PATH unset, the system configuration included is
    // /etc/fonts/fonts.conf.
    const QString systemConfig =
        qEnvironmentVariable("FONTCONFIG_PATH", QStringLiteral("/etc/fonts")) +
        QStringLiteral("/fonts.conf");
    // Paths are escaped for the XML. The scan rule matches files whose path contains the font
    // folder plus a slash, so only the two links are named Tahoma.
    const QString text =
        QStringLiteral("<?xml version=\"1.0\"?>\n"
                       "<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                       "<fontconfig>\n"
                       "  <include ignore_missing=\"yes\">%1</include>\n"
                       "  <dir>%2</dir>\n"
                       "  <!-- %3 as Tahoma: only the links in the folder above. -->\n"
                       "  <match target=\"scan\">\n"
                       "    <test name=\"file\" compare=\"contains\"><string>%2/</string></test>\n"
                       "    <edit name=\"family\" mode=\"assign_replace\">"
                       "<string>Tahoma</string></edit>\n"
                       "  </match>\n"
                       "</fontconfig>\n")
            .arg(systemConfig.toHtmlEscaped(), fontFolder.toHtmlEscaped(), tahomaStandIn());
    QString path = QDir(runtime).filePath(QStringLiteral("brisolt-fonts.conf"));
    QSaveFile file(path);
    // QSaveFile replaces the file only on commit, so a failed write leaves any earlier
    // configuration whole.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        return QString();
    // Set in this process's environment, which processes started from it later inherit.
    qputenv("FONTCONFIG_FILE", QFile::encodeName(path));
    return path;
#else
    Q_UNUSED(standInFolders);
    return QString();
#endif
}

QString registerWindowFonts()
{
    const QStringList families = QFontDatabase::families();
    if (families.contains(QStringLiteral("Tahoma"), Qt::CaseInsensitive) ||
        !families.contains(tahomaStandIn(), Qt::CaseInsensitive))
        return QString();
    QFont::insertSubstitution(QStringLiteral("Tahoma"), tahomaStandIn());
    return tahomaStandIn();
}

} // namespace brisolt
