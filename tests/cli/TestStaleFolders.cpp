/*
 * Tests removeStaleTemporaryFolders, which takes a parent folder, a program name and a `now` time,
 * and returns the absolute paths it removed. The data rows each build one entry in a fresh
 * QTemporaryDir. They vary the entry's name, whether it is a folder, and how far `now` lies past
 * its modification time. The other slots cover a symbolic link, a folder named by QTemporaryDir's
 * default template, and the built tool clearing an old folder at start when TMPDIR points at a
 * test folder. Every folder comes from makeRunFolder, so a removal must take nested content with
 * it.
 */
#include "cli/StaleFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/time.h>
#endif

using namespace brisolt::cli;

namespace {

// Passed as the program name: the rows show that only this name, a dash and exactly six letters or
// digits is taken.
const QString kApp = QStringLiteral("brisolt-cli");

// A folder as a killed design run leaves it: a program folder with content.
void makeRunFolder(const QString& path)
{
    // Nests a file two folders deep, so a removed folder has to go with its content, and a kept
    // one can be checked through that file.
    QVERIFY(QDir().mkpath(path + QStringLiteral("/program/Veri")));
    QFile file(path + QStringLiteral("/program/Veri/ayarlar.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

} // namespace

class TestStaleFolders : public QObject
{
    Q_OBJECT

private slots:
    void whatIsRemoved_data();
    void whatIsRemoved();
    void linkedFolderIsLeftAlone();
    void foldersOfDefaultNameAreFound();
    void cliRemovesOldFoldersAtStart();
};

void TestStaleFolders::whatIsRemoved_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");     // false: a plain file of that name
    QTest::addColumn<qint64>("ageHours"); // how long ago `now` says it was last changed
    QTest::addColumn<bool>("removed");

    // Ages of 23 and 25 hours bracket the cutoff. With the added minute, `now` is 23 h 1 min or 25
    // h 1 min past the change, and only the second removes.
    QTest::newRow("two days old") << "brisolt-cli-aBcDeF" << true << qint64(48) << true;
    QTest::newRow("with digits") << "brisolt-cli-Ab12Z9" << true << qint64(25) << true;
    QTest::newRow("an hour old") << "brisolt-cli-aBcDeF" << true << qint64(1) << false;
    QTest::newRow("23 hours old") << "brisolt-cli-aBcDeF" << true << qint64(23) << false;
    // Five and seven characters after the dash are both kept, so the count must be exactly six.
    QTest::newRow("five letters") << "brisolt-cli-aBcDe" << true << qint64(48) << false;
    QTest::newRow("seven letters") << "brisolt-cli-aBcDeFg" << true << qint64(48) << false;
    QTest::newRow("other name") << "brisolt-cli-notes" << true << qint64(48) << false;
    QTest::newRow("the window's") << "brisolt-aBcDeF" << true << qint64(48) << false;
    QTest::newRow("other program") << "other-aBcDeF" << true << qint64(48) << false;
    // A plain file with a matching name and age is kept: only folders are removed.
    QTest::newRow("a file") << "brisolt-cli-aBcDeF" << false << qint64(48) << false;
}

void TestStaleFolders::whatIsRemoved()
{
    QFETCH(QString, name);
    QFETCH(bool, folder);
    QFETCH(qint64, ageHours);
    QFETCH(bool, removed);
    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    const QString path = parent.filePath(name);
    if (folder) {
        makeRunFolder(path);
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The folder's own time is its last new entry; `now` is set that much later.
    const QDateTime changed = QFileInfo(path).lastModified();
    // The extra 60 seconds keep `now` past the whole hour. The 25-hour row lands 90,060 seconds
    // after the change rather than exactly on an hour.
    const QStringList result =
        removeStaleTemporaryFolders(parent.path(), kApp, changed.addSecs(ageHours * 3600 + 60));
    QCOMPARE(QFileInfo::exists(path), !removed);
    // The result holds the removed folder's absolute path, and is empty when the entry stays; the
    // parent itself always survives.
    QCOMPARE(result, removed ? QStringList{QFileInfo(path).absoluteFilePath()} : QStringList());
    QVERIFY(QFileInfo::exists(parent.path()));
}

void TestStaleFolders::linkedFolderIsLeftAlone()
{
    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    const QString target = parent.filePath(QStringLiteral("elsewhere"));
    makeRunFolder(target);
    const QString link = parent.filePath(QStringLiteral("brisolt-cli-LnKaBc"));
    // Where symbolic links cannot be made, the test is skipped rather than failed.
    if (!QFile::link(target, link))
        QSKIP("symbolic links cannot be made here");
    const QDateTime later = QDateTime::currentDateTime().addDays(3);
    // Three days on, the link's name and age would qualify, yet nothing is removed. The link
    // stays, and the folder it points to keeps its content.
    QCOMPARE(removeStaleTemporaryFolders(parent.path(), kApp, later), QStringList());
    QVERIFY(QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo::exists(target + QStringLiteral("/program/Veri/ayarlar.ini")));
}

// A QTemporaryDir made with the default name in this process's temporary folder is one of those
// the tool looks for.
void TestStaleFolders::foldersOfDefaultNameAreFound()
{
    QTemporaryDir parent;
    QVERIFY(parent.isValid());
    const bool hadTmpdir = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray previous = qgetenv("TMPDIR");
    // QTemporaryDir puts its default folder, named from the application name, in QDir::tempPath(),
    // which on Unix follows TMPDIR. The variable is restored right after this one construction, so
    // later tests see the old value.
    qputenv("TMPDIR", QFile::encodeName(parent.path()));
    QTemporaryDir run;
    // Left for the call under test to remove rather than for the destructor.
    run.setAutoRemove(false);
    if (hadTmpdir)
        qputenv("TMPDIR", previous);
    else
        qunsetenv("TMPDIR");
    QVERIFY(run.isValid());
    // Confirms the folder landed directly in parent, which shows TMPDIR was honoured.
    QCOMPARE(QFileInfo(run.path()).absolutePath(), QFileInfo(parent.path()).absoluteFilePath());
    QCOMPARE(removeStaleTemporaryFolders(parent.path(), QCoreApplication::applicationName(),
                                         QDateTime::currentDateTime().addDays(2)),
             QStringList{QFileInfo(run.path()).absoluteFilePath()});
}

// The tool removes a folder a killed run left two days ago and keeps one of a run in progress.
void TestStaleFolders::cliRemovesOldFoldersAtStart()
{
#ifndef Q_OS_UNIX
    QSKIP("sets a folder's time with utimes()");
#else
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const QString old = temp.filePath(QStringLiteral("brisolt-cli-OldRun"));
    const QString current = temp.filePath(QStringLiteral("brisolt-cli-NowRun"));
    makeRunFolder(old);
    makeRunFolder(current);
    const QByteArray oldPath = QFile::encodeName(old);
    const timeval twoDaysAgo{QDateTime::currentSecsSinceEpoch() - qint64{2} * 24 * 3600, 0};
    const timeval times[2] = {twoDaysAgo, twoDaysAgo};
    // The time is set after makeRunFolder, because creating entries inside a folder moves its
    // modification time to now. Both access and modification times go back two days.
    QCOMPARE(::utimes(oldPath.constData(), times), 0);

    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // TMPDIR points the tool's temporary folder at the test folder, so the real one is untouched.
    env.insert(QStringLiteral("TMPDIR"), temp.path());
    cli.setProcessEnvironment(env);
    // A builtin run that writes the invoice sample; the file it leaves shows the run completed
    // before the folders are checked.
    cli.start(QStringLiteral(BRISOLT_CLI_PATH),
              {QStringLiteral("builtin"), QStringLiteral("--kind"), QStringLiteral("invoice"),
               QStringLiteral("--sample"), temp.filePath(QStringLiteral("sample.xml"))});
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    QVERIFY(QFileInfo::exists(temp.filePath(QStringLiteral("sample.xml"))));
    QVERIFY(!QFileInfo::exists(old));
    QVERIFY(QFileInfo::exists(current + QStringLiteral("/program/Veri/ayarlar.ini")));
#endif
}

QTEST_GUILESS_MAIN(TestStaleFolders)
#include "TestStaleFolders.moc"
