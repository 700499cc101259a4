#pragma once

#include "settings/DocumentKind.h"

#include <QString>

namespace brisolt {

// The folder record of the host accounting application's tree (`tfAktifDizin`), 25 fields in
// this order. Folder paths use the platform's separators and end with a separator; file paths
// do not. Fields 11 to 17 are never assigned and stay empty.
struct ActiveFolders {
    QString dir_Root;
    QString dir_appdata;
    QString dir_langfileDir;
    QString dir_langfileName;
    QString dir_veri;
    QString dir_Yazdir;
    QString dir_Skin;
    QString dir_demo_file;
    QString dir_userData;
    QString dir_userDataSirket;
    QString dir_userDataSirket_Resim;
    QString dir_userDataSirket_efatura;
    QString dir_userDataSirket_efatura_gelen;
    QString dir_userDataSirket_efatura_giden;
    QString dir_userDataSirket_dosyalar;
    QString dir_userDataSirket_download;
    QString dir_userDataSirket_temp;
    QString dir_efaturaData;
    QString dir_startPage;
    QString dir_Temp;
    QString dir_iniFile;
    QString dir_iniFileMain;
    QString dir_Library;
    QString dir_Download;
    QString dir_dbYedek;
};

// The four design file paths (`tfTasarimFile`), full paths in the design folder.
struct DesignFiles {
    QString efatura_xmlFile;
    QString efatura_xlstSablonFile;
    QString eirs_xmlFile;
    QString eirs_xlstSablonFile;
};

// The design folder, its temp folder and the design file paths, fixed when the window is shown.
struct DesignFolders {
    QString designFolder;
    QString designTempFolder;
    DesignFiles tfTasarimFile;
};

// Appends the platform separator to a folder path unless it already ends with one, and turns
// every separator into the native form.
QString asFolderPath(const QString& path);

// The folder of the running executable, as a folder path.
QString programFolder();
// The folder part of an executable's full path, as a folder path.
QString programFolderOf(const QString& executablePath);
// The fixed backup folder: "c:\VelkoraDB\Ostrana\" on Windows, the same two folder names below
// the user's home folder elsewhere.
QString defaultBackupFolder();

// The folder record for a program folder and a backup folder; touches no file or folder.
ActiveFolders activeFolderPaths(const QString& programFolder, const QString& backupFolder);
// The design folder (`dir_Skin` + "e-fatura/tasarim/"), its temp folder and the four design file
// paths; touches no file or folder.
DesignFolders designFolderPaths(const ActiveFolders& folders);

// Fills the folder record for a program folder and a backup folder and creates the folders that
// are created at every start (missing parents too). A folder that cannot be created is passed
// over in silence; the first write into it fails later where it happens.
ActiveFolders fillActiveFolders(const QString& programFolder, const QString& backupFolder);

// Fixes the design folder paths and creates the design folder with its "sablon" and "temp"
// subfolders when missing (silently, as above).
DesignFolders prepareDesignFolders(const ActiveFolders& folders);

// Path of the temporary stylesheet / temporary document of a kind in the design folder.
QString temporaryStylesheetPath(const DesignFolders& folders, DocumentKind kind);
QString temporaryDocumentPath(const DesignFolders& folders, DocumentKind kind);
// The sample document file and the template file of a kind.
QString sampleDocumentPath(const DesignFolders& folders, DocumentKind kind);
QString templateFilePath(const DesignFolders& folders, DocumentKind kind);

} // namespace brisolt
