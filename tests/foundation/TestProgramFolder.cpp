/*
 * Checks how the program folder is chosen and reported. chooseProgramFolder takes a command-line
 * option, the executable's folder (with whether it is usable) and the user data folder, and
 * returns the folder with its source. canCreateFilesIn decides whether the executable's folder is
 * usable by probing it. isInstalledCopy recognises a packaged install from its metainfo file.
 * programFolderLogLine turns a choice into the line written to the log. Each test stands alone,
 * using data rows or a fresh temporary folder.
 */
#include "settings/ProgramFolder.h"

#include "tests/common/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace brisolt;
using namespace brisolt::test;
using namespace Qt::StringLiterals;

// Registers ProgramFolderSource with the meta-type system so it can serve as a QTest data column
// and be read back with QFETCH.
Q_DECLARE_METATYPE(ProgramFolderSource)

namespace {

// Gives a path in the form the chooser returns: native separators and exactly one trailing
// separator. For example "/srv/host" and "/srv/host/" both give "/srv/host/" on Unix, and
// "\srv\host\" on Windows.
QString folderPath(const QString& path)
{
    QString p = QDir::toNativeSeparators(path);
    return p.endsWith(QDir::separator()) ? p : p + QDir::separator();
}

} // namespace

class TestProgramFolder : public QObject
{
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
    void userDataFolderIsTheApplicationsOwn();
    void writableFolderTakesFiles();
    void readOnlyOrMissingFolderTakesNone();
    void installedCopyIsRecognised_data();
    void installedCopyIsRecognised();
    void logLineNamesFolderAndSource_data();
    void logLineNamesFolderAndSource();
};

// An empty option picks the executable's folder when it is usable and the user data folder when it
// is not. A non-empty option wins in both cases, and a trailing slash on it makes no difference.
void TestProgramFolder::choice_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("executableUsable");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<ProgramFolderSource>("source");
    QTest::newRow("portable copy")
        << QString() << true << u"/opt/host/"_s << ProgramFolderSource::Executable;
    QTest::newRow("installed or read-only")
        << QString() << false << u"/home/u/.local/share/Velkora/Brisolt/"_s
        << ProgramFolderSource::UserData;
    QTest::newRow("option over a portable copy")
        << u"/srv/host"_s << true << u"/srv/host/"_s << ProgramFolderSource::Option;
    QTest::newRow("option over the data folder")
        << u"/srv/host/"_s << false << u"/srv/host/"_s << ProgramFolderSource::Option;
}

void TestProgramFolder::choice()
{
    QFETCH(QString, option);
    QFETCH(bool, executableUsable);
    QFETCH(QString, expected);
    QFETCH(ProgramFolderSource, source);
    // The executable and user data folders are fixed, so only the option and the usable flag vary
    // between rows.
    const ProgramFolderChoice c = chooseProgramFolder(option, u"/opt/host"_s, executableUsable,
                                                      u"/home/u/.local/share/Velkora/Brisolt"_s);
    // The expectation is made absolute and cleaned before the comparison. Where "/srv/host" gains
    // a drive prefix from absolutePath, the comparison still holds.
    QCOMPARE(c.folder, folderPath(QDir::cleanPath(QDir(expected).absolutePath())));
    QCOMPARE(c.source, source);
}

void TestProgramFolder::userDataFolderIsTheApplicationsOwn()
{
    // The application identity must be set before asking for the folder, because Qt derives
    // AppDataLocation from it.
    setApplicationIdentity();
    const QString folder = userDataFolder();
    QVERIFY(folder.endsWith(QDir::separator()));
    QVERIFY2(QDir::fromNativeSeparators(folder).endsWith(u"/Velkora/Brisolt/"_s),
             qPrintable(folder));
    // The folder is Qt's writable AppDataLocation, brought to the trailing-separator form.
    QCOMPARE(folder, folderPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
}

void TestProgramFolder::writableFolderTakesFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The probe runs on a freshly made, empty folder, so the listing below can only find what the
    // probe left.
    QVERIFY(canCreateFilesIn(dir.path()));
    // The probe leaves nothing behind.
    QVERIFY(QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                .isEmpty());
}

void TestProgramFolder::readOnlyOrMissingFolderTakesNone()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A path that does not exist and a path that is a regular file both give false.
    QVERIFY(!canCreateFilesIn(dir.filePath(u"missing"_s)));
    QVERIFY(writeBytes(dir.filePath(u"file"_s), "x"));
    QVERIFY(!canCreateFilesIn(dir.filePath(u"file"_s)));

    const QString readOnly = dir.filePath(u"read-only"_s);
    QVERIFY(QDir().mkpath(readOnly));
    // Owner read and execute only: no write bit, so creating a file inside should fail.
    QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
    // Root writes into a folder whatever its permission bits say.
    const bool bitsHold = !QFile(readOnly + u"/probe"_s).open(QIODevice::WriteOnly);
    QFile::remove(readOnly + u"/probe"_s);
    // The result is taken first. Write permission is then restored before any skip or check
    // returns, so QTemporaryDir can still delete the folder.
    const bool result = canCreateFilesIn(readOnly);
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!bitsHold)
        QSKIP("permission bits do not hold for this user (root)");
    QVERIFY(!result);
}

void TestProgramFolder::installedCopyIsRecognised_data()
{
    QTest::addColumn<QString>("metainfo");
    QTest::addColumn<bool>("installed");
    // A metainfo file for this application under share/metainfo of the prefix marks an installed
    // copy. No file, or another application's file, does not.
    QTest::newRow("package prefix")
        << u"share/metainfo/tr.com.velkora.Brisolt.metainfo.xml"_s << true;
    QTest::newRow("portable folder") << QString() << false;
    QTest::newRow("another application's data")
        << u"share/metainfo/org.example.Other.metainfo.xml"_s << false;
}

void TestProgramFolder::installedCopyIsRecognised()
{
    QFETCH(QString, metainfo);
    QFETCH(bool, installed);
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    QVERIFY(QDir().mkpath(prefix.filePath(u"bin"_s)));
    if (!metainfo.isEmpty())
        QVERIFY(writeBytes(prefix.filePath(metainfo), "x"));
    // The bin folder is passed, and the metainfo file sits under its parent. So the check looks
    // one level above the executable's folder.
    QCOMPARE(isInstalledCopy(prefix.filePath(u"bin"_s)), installed);
}

void TestProgramFolder::logLineNamesFolderAndSource_data()
{
    QTest::addColumn<ProgramFolderSource>("source");
    QTest::addColumn<QString>("why");
    QTest::newRow("option") << ProgramFolderSource::Option
                            << u"--program-folder ile verilen klasör"_s;
    QTest::newRow("executable") << ProgramFolderSource::Executable
                                << u"programın bulunduğu klasör"_s;
    QTest::newRow("user data") << ProgramFolderSource::UserData << u"kullanıcı veri klasörü"_s;
}

void TestProgramFolder::logLineNamesFolderAndSource()
{
    QFETCH(ProgramFolderSource, source);
    QFETCH(QString, why);
    // A folder name with non-ASCII letters and a space checks that the folder goes into the line
    // unaltered.
    const QString folder = folderPath(u"/srv/Çalışma klasörü"_s);
    // The line carries the folder followed by a parenthesised phrase naming the source, one phrase
    // per source as listed in the data rows.
    QCOMPARE(programFolderLogLine({folder, source}),
             u"Program klasörü: %1 (%2)"_s.arg(folder, why));
}

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "TestProgramFolder.moc"
