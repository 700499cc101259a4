/*
 * Builds the host application's folder record and the design folder paths from a program folder
 * and a backup folder. The *Paths functions only compute strings. fillActiveFolders and
 * prepareDesignFolders compute the same strings and then create the missing folders, ignoring
 * failures. Design paths derive from the record's `dir_Skin`, so the record must be filled first.
 * The per-kind helpers choose between the invoice and despatch file names.
 */
#include "settings/FolderLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace brisolt {

namespace {

// Creates a folder with its missing parents; the outcome is deliberately ignored.
void createWhenMissing(const QString& folder)
{
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
}

// `folder` must already end with a separator, as every folder path here does. A '/' inside
// `relative` becomes native, so on Windows "C:\P\" plus "e-fatura/tasarim" gives
// "C:\P\e-fatura\tasarim\".
QString sub(const QString& folder, const char* relative)
{
    return asFolderPath(folder + QString::fromUtf8(relative));
}

} // namespace

// Neither makes the path absolute nor cleans it. On Windows "C:/x" gives "C:\x\"; a path already
// ending in a separator is kept as it is apart from its separators.
QString asFolderPath(const QString& path)
{
    QString p = QDir::toNativeSeparators(path);
    if (!p.endsWith(QDir::separator()))
        p += QDir::separator();
    return p;
}

QString programFolder()
{
    return programFolderOf(QCoreApplication::applicationFilePath());
}

QString programFolderOf(const QString& executablePath)
{
    // QFileInfo::path() drops the file name, so "/opt/app/bin/prog" gives "/opt/app/bin/".
    return asFolderPath(QFileInfo(executablePath).path());
}

QString defaultBackupFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\VelkoraDB\\Ostrana\\");
#else
    return asFolderPath(QDir::homePath() + QStringLiteral("/VelkoraDB/Ostrana"));
#endif
}

// Each folder is derived from one assigned earlier: root, then appdata, then its language,
// home-page, library and Skin folders.
ActiveFolders activeFolderPaths(const QString& programFolder, const QString& backupFolder)
{
    ActiveFolders f;
    f.dir_Root = asFolderPath(programFolder);
    f.dir_veri = sub(f.dir_Root, "Veri");
    f.dir_appdata = sub(f.dir_Root, "app-data");
    f.dir_langfileDir = sub(f.dir_appdata, "language");
    // A file path, so it takes no trailing separator.
    f.dir_langfileName = f.dir_langfileDir + QStringLiteral("lang-default.lng");
    f.dir_startPage = sub(f.dir_appdata, "home-page");
    f.dir_Library = sub(f.dir_appdata, "library");
    f.dir_Skin = sub(f.dir_appdata, "Skin");
    // The host application appends a name that begins with a separator, so the path holds a
    // doubled one; kept as that application's record has it (nothing here opens the file).
    f.dir_demo_file = f.dir_Root + QDir::separator() + QStringLiteral("demomodul.dat");
    f.dir_Yazdir = sub(f.dir_Root, "yazdir");
    // Independent of the program folder; only normalised to a folder path.
    f.dir_dbYedek = asFolderPath(backupFolder);
    f.dir_userData = sub(f.dir_Root, "user-files");
    // The company user folder is the same path as the user folder.
    f.dir_userDataSirket = f.dir_userData;
    f.dir_iniFile = sub(f.dir_userData, "ini");
    f.dir_iniFileMain = f.dir_iniFile + QStringLiteral("ostrana-ayar.ini");
    f.dir_efaturaData = sub(f.dir_veri, "e-fatura-Data");
    f.dir_Download = sub(f.dir_userData, "download");
    f.dir_Temp = sub(f.dir_userData, "temp");
    return f;
}

ActiveFolders fillActiveFolders(const QString& programFolder, const QString& backupFolder)
{
    ActiveFolders f = activeFolderPaths(programFolder, backupFolder);
    // In the order the host application fills its record. `dir_Library` is not created, and
    // `dir_Skin` only comes into being with the design folder.
    createWhenMissing(f.dir_veri);
    createWhenMissing(f.dir_appdata);
    createWhenMissing(f.dir_langfileDir);
    createWhenMissing(f.dir_startPage);
    // This "data" folder under the home page is created but is not kept in the record.
    createWhenMissing(sub(f.dir_startPage, "data"));
    createWhenMissing(f.dir_Yazdir);
    createWhenMissing(f.dir_dbYedek);
    createWhenMissing(f.dir_userData);
    createWhenMissing(f.dir_iniFile);
    createWhenMissing(f.dir_efaturaData);
    createWhenMissing(f.dir_Download);
    createWhenMissing(f.dir_Temp);
    return f;
}

DesignFolders designFolderPaths(const ActiveFolders& folders)
{
    DesignFolders d;
    // The design folder and its temp folder sit under `dir_Skin`; the two template files go in its
    // "sablon" subfolder.
    d.designFolder = sub(folders.dir_Skin, "e-fatura/tasarim");
    d.designTempFolder = sub(folders.dir_Skin, "e-fatura/tasarim/temp");
    const QString sablon = sub(d.designFolder, "sablon");
    d.tfTasarimFile.efatura_xmlFile = d.designFolder + QStringLiteral("kavu-efatura-std.xml");
    d.tfTasarimFile.efatura_xlstSablonFile = sablon + QStringLiteral("kavu-tasarim1-eftrstd.xslt");
    d.tfTasarimFile.eirs_xmlFile = d.designFolder + QStringLiteral("kavu-eirsaliye-std.xml");
    d.tfTasarimFile.eirs_xlstSablonFile = sablon + QStringLiteral("kavu-tasarim1-eirsstd.xslt");
    return d;
}

DesignFolders prepareDesignFolders(const ActiveFolders& folders)
{
    DesignFolders d = designFolderPaths(folders);
    // Both the "sablon" and "temp" folders are created alongside the design folder.
    createWhenMissing(d.designFolder);
    createWhenMissing(sub(d.designFolder, "sablon"));
    createWhenMissing(d.designTempFolder);
    return d;
}

QString temporaryStylesheetPath(const DesignFolders& folders, DocumentKind kind)
{
    // Temporary files live in the design folder itself, not in designTempFolder.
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

} // namespace brisolt
