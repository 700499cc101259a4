/*
 * Builds the program's folder layout as path strings, and every folder path it hands out ends with
 * the platform's separator. fillActiveFolders derives the working folders from a program folder
 * and a backup folder, creating most of them on the way. prepareDesignFolders builds on the skin
 * folder of that result to place the design folders and the sample and template file names. The
 * small selectors below pick the invoice or the other variant of a design file from those folders.
 * Creation failures are not reported, so a returned path may name a folder that does not exist.
 */
#include "app/FolderLayout.h"

#include <QCoreApplication>
#include <QDir>

namespace brisolt {

namespace {

// Creates a folder with its missing parents; the outcome is deliberately ignored.
void createWhenMissing(const QString& folder)
{
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
}

QString sub(const QString& folder, const char* relative)
{
    return asFolderPath(folder + QString::fromUtf8(relative));
}

} // namespace

QString asFolderPath(const QString& path)
{
    QString p = QDir::toNativeSeparators(path);
    if (!p.endsWith(QDir::separator()))
        p += QDir::separator();
    return p;
}

QString programFolder()
{
    return asFolderPath(QCoreApplication::applicationDirPath());
}

// On Windows the folder is a fixed path on drive C; elsewhere it sits below the user's home
// folder. Both forms end in a separator.
QString defaultBackupFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\VelkoraDB\\Ostrana\\");
#else
    return asFolderPath(QDir::homePath() + QStringLiteral("/VelkoraDB/Ostrana"));
#endif
}

// All subfolders hang off dir_Root, so it is settled first, and mkpath makes missing parents along
// the way. dir_Library and dir_Skin are only named here, not created. The language, demo and ini
// entries are file paths that are never created.
ActiveFolders fillActiveFolders(const QString& programFolder, const QString& backupFolder)
{
    const QString sep = QDir::separator();
    ActiveFolders f;
    f.dir_Root = asFolderPath(programFolder);
    f.dir_veri = sub(f.dir_Root, "Veri");
    createWhenMissing(f.dir_veri);
    f.dir_appdata = sub(f.dir_Root, "app-data");
    createWhenMissing(f.dir_appdata);
    f.dir_langfileDir = sub(f.dir_appdata, "language");
    createWhenMissing(f.dir_langfileDir);
    f.dir_langfileName = f.dir_langfileDir + QStringLiteral("lang-default.lng");
    f.dir_startPage = sub(f.dir_appdata, "home-page");
    createWhenMissing(f.dir_startPage);
    // The data folder below the start page gets no field; it is only created.
    createWhenMissing(sub(f.dir_startPage, "data"));
    f.dir_Library = sub(f.dir_appdata, "library");
    f.dir_Skin = sub(f.dir_appdata, "Skin");
    // The literal begins with a separator, so the path holds a doubled one; kept as the host
    // application's record has it.
    f.dir_demo_file = f.dir_Root + sep + QStringLiteral("demomodul.dat");
    f.dir_Yazdir = sub(f.dir_Root, "yazdir");
    createWhenMissing(f.dir_Yazdir);
    // The backup folder does not follow the program folder: it is the caller's folder, normalised.
    f.dir_dbYedek = asFolderPath(backupFolder);
    createWhenMissing(f.dir_dbYedek);
    f.dir_userData = sub(f.dir_Root, "user-files");
    createWhenMissing(f.dir_userData);
    // The company user-data folder is the same path as the user-data folder.
    f.dir_userDataSirket = f.dir_userData;
    f.dir_iniFile = sub(f.dir_userData, "ini");
    createWhenMissing(f.dir_iniFile);
    f.dir_iniFileMain = f.dir_iniFile + QStringLiteral("ostrana-ayar.ini");
    f.dir_efaturaData = sub(f.dir_veri, "e-fatura-Data");
    createWhenMissing(f.dir_efaturaData);
    f.dir_Download = sub(f.dir_userData, "download");
    createWhenMissing(f.dir_Download);
    f.dir_Temp = sub(f.dir_userData, "temp");
    createWhenMissing(f.dir_Temp);
    return f;
}

// The design folders sit below the skin folder, which mkpath creates along with them. The template
// folder's path is built twice, once to create it and once for the file names, giving the same
// string both times.
DesignFolders prepareDesignFolders(const ActiveFolders& folders)
{
    DesignFolders d;
    d.designFolder = sub(folders.dir_Skin, "e-fatura/tasarim");
    createWhenMissing(d.designFolder);
    createWhenMissing(sub(d.designFolder, "sablon"));
    d.designTempFolder = sub(folders.dir_Skin, "e-fatura/tasarim/temp");
    createWhenMissing(d.designTempFolder);
    const QString sablon = sub(d.designFolder, "sablon");
    d.tfTasarimFile.efatura_xmlFile = d.designFolder + QStringLiteral("kavu-efatura-std.xml");
    d.tfTasarimFile.efatura_xlstSablonFile = sablon + QStringLiteral("kavu-tasarim1-eftrstd.xslt");
    d.tfTasarimFile.eirs_xmlFile = d.designFolder + QStringLiteral("kavu-eirsaliye-std.xml");
    d.tfTasarimFile.eirs_xlstSablonFile = sablon + QStringLiteral("kavu-tasarim1-eirsstd.xslt");
    return d;
}

// Every kind other than Invoice gets the second file name. Both temporary files live directly in
// the design folder, not in its temp folder.
QString temporaryStylesheetPath(const DesignFolders& folders, DocumentKind kind)
{
    return folders.designFolder + (kind == DocumentKind::Invoice
                                       ? QStringLiteral("_tmp-file-eftr.XSLT")
                                       : QStringLiteral("_tmp-file-irs.XSLT"));
}

QString temporaryDocumentPath(const DesignFolders& folders, DocumentKind kind)
{
    return folders.designFolder + (kind == DocumentKind::Invoice
                                       ? QStringLiteral("_tmp-file-eftr.xml")
                                       : QStringLiteral("_tmp-file-irs.xml"));
}

// Picks one of the paths prepareDesignFolders filled, so the folders must come from it for a
// non-empty result.
QString sampleDocumentPath(const DesignFolders& folders, DocumentKind kind)
{
    return kind == DocumentKind::Invoice ? folders.tfTasarimFile.efatura_xmlFile
                                         : folders.tfTasarimFile.eirs_xmlFile;
}

QString templateFilePath(const DesignFolders& folders, DocumentKind kind)
{
    return kind == DocumentKind::Invoice ? folders.tfTasarimFile.efatura_xlstSablonFile
                                         : folders.tfTasarimFile.eirs_xlstSablonFile;
}

void WriteBrowserEmulation()
{
}

} // namespace brisolt
