/*
 * Checks the folder layout the program derives from its own location. DesignSession::start is
 * expected to create a fixed folder tree under the program and backup folders, pass over a folder
 * it cannot make, and recreate deleted ones. The path functions (programFolderOf,
 * activeFolderPaths, designFolderPaths and the per-kind helpers) are checked for exact strings.
 * Trees are compared as sorted relative-path lists from treeBelow, so any extra or missing entry
 * fails. Expected paths pass through native() because the records hold platform separators.
 */
#include "engine/DesignSession.h"
#include "settings/FolderLayout.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace brisolt;

namespace {

// Every entry below `root` (folders and files, hidden ones too), as sorted relative paths with
// "/" separators; folders end with "/".
QStringList treeBelow(const QString& root)
{
    QStringList entries;
    // Hidden and System entries are included so nothing escapes the comparison; Subdirectories
    // walks every level.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        it.next();
        // relativeFilePath uses "/" on every platform, so the lists compare the same everywhere.
        QString relative = base.relativeFilePath(it.filePath());
        // The trailing "/" keeps a folder distinct from a file of the same name.
        if (it.fileInfo().isDir())
            relative += u'/';
        entries.append(relative);
    }
    // Sorting removes any dependence on the iterator's order.
    entries.sort();
    return entries;
}

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

class TestFolderLayout : public QObject
{
    Q_OBJECT
private slots:
    void firstStartInEmptyProgramFolder();
    void folderThatCannotBeCreatedIsPassedOver();
    void startRepairsADeletedFolder();
    void exampleProgramFolder();
    void programFolderOfExecutable_data();
    void programFolderOfExecutable();
};

void TestFolderLayout::firstStartInEmptyProgramFolder()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString program = tmp.filePath(QStringLiteral("program"));
    const QString backupBase = tmp.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(program));
    QVERIFY(QDir().mkpath(backupBase));

    // The backup path lies two levels below home, and the expected tree shows that both levels are
    // created.
    const auto session =
        DesignSession::start(program, backupBase + QStringLiteral("/VelkoraDB/Ostrana"));

    // The list is in QStringList::sort's case-sensitive order, which is why "Veri/" (V is 0x56)
    // comes before "app-data/" (a is 0x61).
    const QStringList expected = {
        QStringLiteral("Veri/"),
        QStringLiteral("Veri/e-fatura-Data/"),
        QStringLiteral("app-data/"),
        QStringLiteral("app-data/Skin/"),
        QStringLiteral("app-data/Skin/e-fatura/"),
        QStringLiteral("app-data/Skin/e-fatura/tasarim/"),
        QStringLiteral("app-data/Skin/e-fatura/tasarim/sablon/"),
        QStringLiteral("app-data/Skin/e-fatura/tasarim/temp/"),
        QStringLiteral("app-data/home-page/"),
        QStringLiteral("app-data/home-page/data/"),
        QStringLiteral("app-data/language/"),
        QStringLiteral("user-files/"),
        QStringLiteral("user-files/download/"),
        QStringLiteral("user-files/ini/"),
        QStringLiteral("user-files/temp/"),
        QStringLiteral("yazdir/"),
    };
    // Folders only (no file is written), and no app-data/library/.
    QCOMPARE(treeBelow(program), expected);
    QCOMPARE(treeBelow(backupBase),
             QStringList({QStringLiteral("VelkoraDB/"), QStringLiteral("VelkoraDB/Ostrana/")}));

    // The recorded folder paths end with a separator.
    const ActiveFolders& f = session->tfAktifDizin();
    QCOMPARE(f.dir_Root, native(program + QStringLiteral("/")));
    QCOMPARE(f.dir_dbYedek, native(backupBase + QStringLiteral("/VelkoraDB/Ostrana/")));
    QCOMPARE(f.dir_Library, native(program + QStringLiteral("/app-data/library/")));
    // The library path is computed but not created.
    QVERIFY(!QFileInfo::exists(f.dir_Library));
    QCOMPARE(session->designFolders().designFolder,
             native(program + QStringLiteral("/app-data/Skin/e-fatura/tasarim/")));
    QVERIFY(QFileInfo(session->designFolders().designFolder).isDir());
    QVERIFY(QFileInfo(session->designFolders().designTempFolder).isDir());

    // The two template buffers start empty.
    for (DocumentKind kind : kAllKinds)
        QVERIFY(session->buffer(kind).isEmpty());
}

void TestFolderLayout::folderThatCannotBeCreatedIsPassedOver()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString program = tmp.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(program));
    // A file where the "Veri" folder belongs: neither it nor its e-fatura-Data folder can be made.
    QFile blocker(program + QStringLiteral("/Veri"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const auto session = DesignSession::start(program, tmp.filePath(QStringLiteral("backup")));

    // Start-up leaves the blocking file in place.
    QVERIFY(QFileInfo(program + QStringLiteral("/Veri")).isFile());
    // dir_efaturaData lies below Veri, so it cannot exist either.
    QVERIFY(!QFileInfo::exists(session->tfAktifDizin().dir_efaturaData));
    // Start-up went on with the folders after the failing one.
    QVERIFY(QFileInfo(session->tfAktifDizin().dir_Temp).isDir());
    QVERIFY(QFileInfo(session->designFolders().designTempFolder).isDir());
}

void TestFolderLayout::startRepairsADeletedFolder()
{
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QString program = tmp.filePath(QStringLiteral("program"));
    const QString backup = tmp.filePath(QStringLiteral("backup"));
    QVERIFY(QDir().mkpath(program));
    const QStringList firstTree = treeBelow(program);
    DesignSession::start(program, backup);
    const QStringList started = treeBelow(program);
    // Differs from the empty tree, which shows that the first start created folders.
    QVERIFY(started != firstTree);

    // Two subtrees are removed; the second start must restore exactly the tree the first one made.
    QVERIFY(QDir(program + QStringLiteral("/app-data/home-page")).removeRecursively());
    QVERIFY(QDir(program + QStringLiteral("/app-data/Skin/e-fatura/tasarim/sablon"))
                .removeRecursively());
    DesignSession::start(program, backup);
    QCOMPARE(treeBelow(program), started);
}

void TestFolderLayout::exampleProgramFolder()
{
    // The executable at D:\Apps\Tool\app.exe, written with "/" so that the same path is a folder
    // path on every platform; the record holds it with the platform's separators.
    const QString root = programFolderOf(QStringLiteral("D:/Apps/Tool/app.exe"));
    // No D: folder has to exist here, because only the computed strings are compared.
    const ActiveFolders f = activeFolderPaths(root, QStringLiteral("c:/VelkoraDB/Ostrana"));
    const DesignFolders d = designFolderPaths(f);

    QCOMPARE(f.dir_Root, native(QStringLiteral("D:/Apps/Tool/")));
    QCOMPARE(f.dir_appdata, native(QStringLiteral("D:/Apps/Tool/app-data/")));
    QCOMPARE(f.dir_langfileDir, native(QStringLiteral("D:/Apps/Tool/app-data/language/")));
    QCOMPARE(f.dir_langfileName,
             native(QStringLiteral("D:/Apps/Tool/app-data/language/lang-default.lng")));
    QCOMPARE(f.dir_veri, native(QStringLiteral("D:/Apps/Tool/Veri/")));
    QCOMPARE(f.dir_Yazdir, native(QStringLiteral("D:/Apps/Tool/yazdir/")));
    QCOMPARE(f.dir_Skin, native(QStringLiteral("D:/Apps/Tool/app-data/Skin/")));
    // The appended name begins with a separator, so the separator stands twice.
    QCOMPARE(f.dir_demo_file, native(QStringLiteral("D:/Apps/Tool//demomodul.dat")));
    QCOMPARE(f.dir_userData, native(QStringLiteral("D:/Apps/Tool/user-files/")));
    // The company data folder is the same path as the user data folder.
    QCOMPARE(f.dir_userDataSirket, f.dir_userData);
    // The per-company subfolder paths stay empty strings.
    for (const QString* never :
         {&f.dir_userDataSirket_Resim, &f.dir_userDataSirket_efatura,
          &f.dir_userDataSirket_efatura_gelen, &f.dir_userDataSirket_efatura_giden,
          &f.dir_userDataSirket_dosyalar, &f.dir_userDataSirket_download,
          &f.dir_userDataSirket_temp})
        QVERIFY(never->isEmpty());
    QCOMPARE(f.dir_efaturaData, native(QStringLiteral("D:/Apps/Tool/Veri/e-fatura-Data/")));
    QCOMPARE(f.dir_startPage, native(QStringLiteral("D:/Apps/Tool/app-data/home-page/")));
    QCOMPARE(f.dir_Temp, native(QStringLiteral("D:/Apps/Tool/user-files/temp/")));
    QCOMPARE(f.dir_iniFile, native(QStringLiteral("D:/Apps/Tool/user-files/ini/")));
    QCOMPARE(f.dir_iniFileMain,
             native(QStringLiteral("D:/Apps/Tool/user-files/ini/ostrana-ayar.ini")));
    QCOMPARE(f.dir_Library, native(QStringLiteral("D:/Apps/Tool/app-data/library/")));
    QCOMPARE(f.dir_Download, native(QStringLiteral("D:/Apps/Tool/user-files/download/")));
    QCOMPARE(f.dir_dbYedek, native(QStringLiteral("c:/VelkoraDB/Ostrana/")));

    const QString design = QStringLiteral("D:/Apps/Tool/app-data/Skin/e-fatura/tasarim/");
    QCOMPARE(d.designFolder, native(design));
    QCOMPARE(d.designTempFolder, native(design + QStringLiteral("temp/")));
    QCOMPARE(d.tfTasarimFile.efatura_xmlFile,
             native(design + QStringLiteral("kavu-efatura-std.xml")));
    QCOMPARE(d.tfTasarimFile.efatura_xlstSablonFile,
             native(design + QStringLiteral("sablon/kavu-tasarim1-eftrstd.xslt")));
    QCOMPARE(d.tfTasarimFile.eirs_xmlFile,
             native(design + QStringLiteral("kavu-eirsaliye-std.xml")));
    QCOMPARE(d.tfTasarimFile.eirs_xlstSablonFile,
             native(design + QStringLiteral("sablon/kavu-tasarim1-eirsstd.xslt")));

    // The per-kind helpers select by DocumentKind: Despatch maps to the eirs template and Invoice
    // to the efatura sample.
    QCOMPARE(templateFilePath(d, DocumentKind::Despatch), d.tfTasarimFile.eirs_xlstSablonFile);
    QCOMPARE(sampleDocumentPath(d, DocumentKind::Invoice), d.tfTasarimFile.efatura_xmlFile);
    // The temporary stylesheet and document names differ by kind: "eftr" for invoices and "irs"
    // for despatches.
    QCOMPARE(temporaryStylesheetPath(d, DocumentKind::Invoice),
             native(design + QStringLiteral("_tmp-file-eftr.XSLT")));
    QCOMPARE(temporaryDocumentPath(d, DocumentKind::Despatch),
             native(design + QStringLiteral("_tmp-file-irs.xml")));
}

void TestFolderLayout::programFolderOfExecutable_data()
{
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("folder");
    // The returned folder keeps its trailing separator.
    QTest::newRow("drive folder") << QStringLiteral("D:/Apps/Tool/app.exe")
                                  << QStringLiteral("D:/Apps/Tool/");
    QTest::newRow("absolute folder")
        << QStringLiteral("/opt/brisolt/bin/brisolt") << QStringLiteral("/opt/brisolt/bin/");
}

void TestFolderLayout::programFolderOfExecutable()
{
    QFETCH(QString, executable);
    QFETCH(QString, folder);
    QCOMPARE(programFolderOf(executable), native(folder));
}

QTEST_GUILESS_MAIN(TestFolderLayout)
#include "TestFolderLayout.moc"
