// Installs the build into a temporary prefix (cmake --install) and checks what a user of the
// package gets: the files of the desktop integration, and brisolt-cli working from a folder it
// cannot write, run as an ordinary user.

#include "tests/common/TestFiles.h"
#include "worker/RenderService.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace brisolt::test;
using namespace Qt::StringLiterals;

namespace {

// The reverse-domain id that names the installed desktop entry, metainfo file and icons; the
// desktop entry's Icon key must equal it exactly.
const QString kAppId = QStringLiteral("tr.com.velkora.Brisolt");
// Read and traverse for owner, group and others, with no write bit at all; the owner's write bit
// is also cleared, so even a non-root test user running the programs directly cannot create files
// there.
constexpr QFile::Permissions kReadOnlyFolder = QFile::ReadOwner | QFile::ExeOwner |
                                               QFile::ReadGroup | QFile::ExeGroup |
                                               QFile::ReadOther | QFile::ExeOther;
// The read-only set plus write for everyone, so that an unprivileged user can create files in home
// and out, and so that cleanup can delete entries that are below folders made read-only.
constexpr QFile::Permissions kOpenFolder =
    kReadOnlyFolder | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;

// Compares the effective uid with 0 on Unix; on other platforms it is always false, so the
// programs run directly as the test user.
bool runningAsRoot()
{
#ifdef Q_OS_UNIX
    return ::geteuid() == 0;
#else
    return false;
#endif
}

// The outcome of one finished process; exitCode stays -1 when the process did not finish in time,
// could not start, or crashed.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end with the given environment and an optional working folder, and
// collects both output streams only after it exits.
Run run(const QString& program, const QStringList& arguments, const QString& workingFolder = {},
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    Run result;
    // The wait is at most 300000 ms (five minutes); waitForFinished also returns false when the
    // program never started, so that case also lands here with exitCode -1.
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        result.err = "did not finish: " + program.toUtf8();
        return result;
    }
    // A crash maps to -1, so an exit code left over from a crashed process is never taken as
    // success.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// Every file and folder below a folder, relative to it, with its size, so a write shows.
QStringList snapshot(const QString& folder)
{
    QStringList entries;
    // Hidden and System entries are included so that dotfiles and special files count too; sizes
    // are added because a file that is rewritten with new content usually changes size.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries.append(QDir(folder).relativeFilePath(it.filePath()) + QLatin1Char(' ') +
                       QString::number(it.fileInfo().size()));
    }
    // The iteration order is not guaranteed, so the list is sorted before two snapshots are
    // compared.
    entries.sort();
    return entries;
}

// Sets the permissions on root and on every folder below it, hidden ones included; files keep the
// modes they were given at install.
void setFolderPermissions(const QString& root, QFile::Permissions permissions)
{
    QFile::setPermissions(root, permissions);
    QDirIterator it(root, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::setPermissions(it.next(), permissions);
}

} // namespace

// QTest runs the slots in declaration order, so prepareOrdinaryUser runs before the three tests
// that need the ordinary user, and the install done in initTestCase comes before everything else.
class TestInstall : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void installedFiles_data();
    void installedFiles();
    void desktopEntryNamesInstalledIcon();
    void iconSizesMatchTheirFolders();
    void workerInItsPrivateFolder();
    void prepareOrdinaryUser();
    void designFromReadOnlyFolderAsOrdinaryUser();
    void designStartsFromTemplateInUserDataFolder();
    void windowWorksInUserDataFolder();

private:
    QString installed(const QString& relative) const { return m_prefix + u'/' + relative; }
    QStringList userCommand(const QStringList& command) const;
    Run runAsUser(const QStringList& command) const;
    QString userDataFolder() const;
    void checkNothingWrittenOutsideHome();
    static QStringList designArguments(const QString& out);

    QString m_prefix;
    // Holds usr, home, out and work, and is removed when the test object is destroyed, which runs
    // after cleanupTestCase has reopened the folders.
    QTemporaryDir m_dir;
    QStringList m_asUser; // the command prefix that runs a program as the ordinary user
    // Becomes true only after every check in prepareOrdinaryUser has passed, so a user test that
    // follows a failed setup fails instead of running half prepared.
    bool m_userReady = false;
    const char* m_noUser = nullptr; // why there is no ordinary user to run the programs as
    QString m_home;
    QString m_out;
    QString m_work;
    // Taken once the permissions are set and before any program runs as the user;
    // checkNothingWrittenOutsideHome compares against these two snapshots.
    QStringList m_installedBefore;
    QStringList m_workBefore;
};

void TestInstall::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // An ordinary user other than the one running the test must reach the installed files.
    QVERIFY(QFile::setPermissions(m_dir.path(), kReadOnlyFolder | QFile::WriteOwner));
    m_prefix = m_dir.filePath(QStringLiteral("usr"));
    // BRISOLT_CMAKE_COMMAND and BRISOLT_BINARY_DIR are build-time macros that give the cmake
    // program and the build tree to install from.
    const Run install = run(QStringLiteral(BRISOLT_CMAKE_COMMAND),
                            {QStringLiteral("--install"), QStringLiteral(BRISOLT_BINARY_DIR),
                             QStringLiteral("--prefix"), m_prefix});
    QVERIFY2(install.exitCode == 0, install.out + install.err);
}

// Also reopens m_dir itself, which initTestCase left writable by its owner only.
void TestInstall::cleanupTestCase()
{
    // The read-only folders are made writable again so the temporary folder can be removed.
    setFolderPermissions(m_dir.path(), kOpenFolder);
}

// Each row is a path relative to the prefix and whether it must be executable; the workers must be
// below lib/brisolt and not in bin.
void TestInstall::installedFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    QTest::newRow("window") << u"bin/brisolt"_s << true;
    QTest::newRow("cli") << u"bin/brisolt-cli"_s << true;
    QTest::newRow("render worker") << u"lib/brisolt/brisolt-render-worker"_s << true;
    QTest::newRow("check worker") << u"lib/brisolt/brisolt-check-worker"_s << true;
    QTest::newRow("desktop entry") << u"share/applications/%1.desktop"_s.arg(kAppId) << false;
    QTest::newRow("appstream") << u"share/metainfo/%1.metainfo.xml"_s.arg(kAppId) << false;
    QTest::newRow("scalable icon")
        << u"share/icons/hicolor/scalable/apps/%1.svg"_s.arg(kAppId) << false;
    QTest::newRow("window manual") << u"share/man/man1/brisolt.1.gz"_s << false;
    QTest::newRow("cli manual") << u"share/man/man1/brisolt-cli.1.gz"_s << false;
    QTest::newRow("copyright") << u"share/doc/brisolt/copyright"_s << false;
}

// A row passes when its file is a non-empty regular file whose executable bit matches exactly, so
// a data file marked executable also fails, and when others can read it so the unprivileged user
// can read it.
void TestInstall::installedFiles()
{
    QFETCH(QString, path);
    QFETCH(bool, executable);
    const QFileInfo info(installed(path));
    QVERIFY2(info.isFile(), qPrintable(info.filePath()));
    QVERIFY(info.size() > 0);
    QCOMPARE(info.isExecutable(), executable);
    QVERIFY(info.permissions() & QFile::ReadOther);
}

// Reads the desktop entry as an INI file and follows its Icon and Exec keys to files that must
// exist under the prefix.
void TestInstall::desktopEntryNamesInstalledIcon()
{
    QSettings entry(installed(u"share/applications/%1.desktop"_s.arg(kAppId)),
                    QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    const QString icon = entry.value(QStringLiteral("Icon")).toString();
    QCOMPARE(icon, kAppId);
    QVERIFY(QFile::exists(installed(u"share/icons/hicolor/scalable/apps/%1.svg"_s.arg(icon))));
    // The command the entry starts is the installed window.
    const QString exec = entry.value(QStringLiteral("Exec")).toString().section(u' ', 0, 0);
    QVERIFY2(QFileInfo(installed(u"bin/"_s + exec)).isExecutable(), qPrintable(exec));
}

void TestInstall::workerInItsPrivateFolder()
{
    // Off the PATH, below lib/brisolt/, where the installed programs look for it.
    QVERIFY(!QFileInfo::exists(installed(u"bin/brisolt-render-worker"_s)));
    // The expected path is passed through cleanPath, so workerProgramFor must return it in
    // normalized form for the comparison to hold.
    QCOMPARE(brisolt::RenderService::workerProgramFor(installed(u"bin"_s)),
             QDir::cleanPath(installed(u"lib/brisolt/brisolt-render-worker"_s)));
}

// Each size folder of the hicolor theme must be named NxN and hold a PNG of exactly N by N pixels;
// the scalable folder has no 'x' in its name, so the glob skips it.
void TestInstall::iconSizesMatchTheirFolders()
{
    const QString theme = installed(u"share/icons/hicolor"_s);
    int pictures = 0;
    for (const QString& folder : QDir(theme).entryList({u"*x*"_s}, QDir::Dirs)) {
        // For "48x48" the text before the first 'x' is 48 and the rebuilt name "48x48" matches;
        // "48x32" rebuilds as "48x48" and fails.
        const int size = folder.section(u'x', 0, 0).toInt();
        QVERIFY2(size > 0 && folder == u"%1x%1"_s.arg(size), qPrintable(folder));
        const QImage image(u"%1/%2/apps/%3.png"_s.arg(theme, folder, kAppId));
        QVERIFY2(!image.isNull(), qPrintable(folder));
        QCOMPARE(image.size(), QSize(size, size));
        // The sheet is drawn on a transparent background.
        QVERIFY(image.hasAlphaChannel());
        // Only the top-left pixel is checked to be fully transparent.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        ++pictures;
    }
    // The sizes a desktop needs for menus and launchers.
    for (int size : {16, 32, 48, 256})
        QVERIFY2(QFile::exists(u"%1/%2x%2/apps/%3.png"_s.arg(theme).arg(size).arg(kAppId)),
                 qPrintable(QString::number(size)));
    // At least four size folders must be present, which the four required sizes already ensure.
    QVERIFY(pictures >= 4);
}

void TestInstall::prepareOrdinaryUser()
{
    // As root the programs run as `nobody` through setpriv, which replaces itself with the program
    // (so the test can end a window it started); as any other user they run directly.
    if (runningAsRoot()) {
        // id prints the uid or gid followed by a newline, which is trimmed before the value is put
        // into the setpriv options.
        const Run uid = run(u"id"_s, {u"-u"_s, u"nobody"_s});
        const Run gid = run(u"id"_s, {u"-g"_s, u"nobody"_s});
        if (uid.exitCode != 0 || gid.exitCode != 0)
            m_noUser = "running as root and there is no user `nobody` to run the programs as";
        const QString setpriv = QStandardPaths::findExecutable(u"setpriv"_s);
        if (!m_noUser && setpriv.isEmpty())
            m_noUser = "running as root and setpriv (util-linux) is missing";
        // The reason stays in m_noUser, and each test that needs the user skips with the same
        // message.
        if (m_noUser)
            QSKIP(m_noUser);
        // --clear-groups drops root's supplementary groups, so the programs reach files only
        // through the nobody ids and the "other" permission bits.
        m_asUser = {setpriv, u"--reuid="_s + QString::fromLatin1(uid.out.trimmed()),
                    u"--regid="_s + QString::fromLatin1(gid.out.trimmed()), u"--clear-groups"_s};
    }

    // A fresh home, and an output folder, the user can write; a working folder it cannot.
    m_home = m_dir.filePath(u"home"_s);
    m_out = m_dir.filePath(u"out"_s);
    m_work = m_dir.filePath(u"work"_s);
    for (const QString& folder : {m_home, m_out, m_work})
        QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(m_home, kOpenFolder));
    QVERIFY(QFile::setPermissions(m_out, kOpenFolder));
    // Any attempt by a program to write into its working folder fails here, and any change shows
    // in the work snapshot.
    QVERIFY(QFile::setPermissions(m_work, kReadOnlyFolder));
    // The installed tree is read-only for the user, as below /usr.
    setFolderPermissions(m_prefix, kReadOnlyFolder);
    m_installedBefore = snapshot(m_prefix);
    m_workBefore = snapshot(m_work);

    // This checks the command prefix end to end: id run through runAsUser must succeed and report
    // a uid other than 0.
    const Run who = runAsUser({u"id"_s, u"-u"_s});
    QCOMPARE(who.exitCode, 0);
    QVERIFY2(who.out.trimmed() != "0", "the programs would still run as root");
    m_userReady = true;
}

// env -i clears the whole environment and passes only PATH, LC_ALL and HOME, so no QT_ or XDG_
// variable reaches the program; with XDG_DATA_HOME unset, the data folder falls under
// HOME/.local/share, which userDataFolder relies on.
QStringList TestInstall::userCommand(const QStringList& command) const
{
    // A session of the user's own: its home, no display, the test's settings for Qt left out.
    return m_asUser +
           QStringList{u"env"_s, u"-i"_s, u"PATH="_s + qEnvironmentVariable("PATH"),
                       u"LC_ALL=C.UTF-8"_s, u"HOME="_s + m_home} +
           command;
}

// The first word becomes the program, which is setpriv as root and env otherwise, and the rest
// become its arguments; the working folder is always the read-only work.
Run TestInstall::runAsUser(const QStringList& command) const
{
    QStringList full = userCommand(command);
    const QString program = full.takeFirst();
    return run(program, full, m_work);
}

QString TestInstall::userDataFolder() const
{
    return m_home + u"/.local/share/Velkora/Brisolt"_s;
}

// Fails when any file is created, removed or resized in the working folder or the installed tree.
void TestInstall::checkNothingWrittenOutsideHome()
{
    QCOMPARE(snapshot(m_work), m_workBefore);
    QCOMPARE(snapshot(m_prefix), m_installedBefore);
}

QStringList TestInstall::designArguments(const QString& out)
{
    return {u"design"_s, u"--kind"_s, u"invoice"_s, u"--out"_s, out};
}

void TestInstall::designFromReadOnlyFolderAsOrdinaryUser()
{
    if (m_noUser)
        QSKIP(m_noUser);
    QVERIFY(m_userReady);
    // The installed tool runs as the ordinary user from the read-only working folder, with only an
    // output path it can write.
    const Run user = runAsUser(QStringList{installed(u"bin/brisolt-cli"_s)} +
                               designArguments(m_out + u"/a.xslt"_s));
    QVERIFY2(user.exitCode == 0, user.out + user.err);
    // Standard error must also be empty, so a warning printed while the exit code is still 0 also
    // fails the test.
    QVERIFY2(user.err.isEmpty(), user.err);

    // The same stylesheet the build tree's tool designs.
    QTemporaryDir reference;
    QVERIFY(reference.isValid());
    // The build tree's tool runs as the test user with the normal environment and writes into its
    // own temporary folder; the two outputs must be identical byte for byte.
    const Run built =
        run(QStringLiteral(BRISOLT_CLI_PATH), designArguments(reference.filePath(u"a.xslt"_s)));
    QCOMPARE(built.exitCode, 0);
    const QByteArray designed = readBytes(m_out + u"/a.xslt"_s);
    // More than 1000 bytes, so that two empty or truncated outputs cannot pass the comparison by
    // being equal.
    QVERIFY(designed.size() > 1000);
    QCOMPARE(designed, readBytes(reference.filePath(u"a.xslt"_s)));
    checkNothingWrittenOutsideHome();
}

void TestInstall::designStartsFromTemplateInUserDataFolder()
{
    if (m_noUser)
        QSKIP(m_noUser);
    QVERIFY(m_userReady);
    // A template of the user's own: the built-in stylesheet with a comment of its own.
    QTemporaryDir reference;
    QVERIFY(reference.isValid());
    const QString builtin = reference.filePath(u"builtin.xslt"_s);
    QCOMPARE(run(QStringLiteral(BRISOLT_CLI_PATH),
                 {u"builtin"_s, u"--kind"_s, u"invoice"_s, u"--stylesheet"_s, builtin})
                 .exitCode,
             0);
    QByteArray text = readBytes(builtin);
    // root > 0 means something, the XML declaration, comes before the root element, so the
    // inserted comment lands after the declaration, which has to stay first in the file.
    const qsizetype root = text.indexOf("<xsl:stylesheet");
    QVERIFY(root > 0);
    text.insert(root, "<!-- kendi şablonum -->\r\n");
    // The installed tool has to find this template in the user data folder without being told,
    // while the build-tree tool below is given it with --template.
    const QString sablon = userDataFolder() + u"/app-data/Skin/e-fatura/tasarim/sablon"_s;
    QVERIFY(QDir().mkpath(sablon));
    // The folders were made by the test process, which may be root, so they are opened to everyone
    // so that the ordinary user can read and write below them.
    setFolderPermissions(m_home, kOpenFolder);
    const QString own = sablon + u"/kavu-tasarim1-eftrstd.xslt"_s;
    QFile file(own);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(text), text.size());
    file.close();

    const Run user = runAsUser(QStringList{installed(u"bin/brisolt-cli"_s)} +
                               designArguments(m_out + u"/b.xslt"_s));
    QVERIFY2(user.exitCode == 0, user.out + user.err);
    const Run built =
        run(QStringLiteral(BRISOLT_CLI_PATH),
            designArguments(reference.filePath(u"b.xslt"_s)) + QStringList{u"--template"_s, own});
    QCOMPARE(built.exitCode, 0);
    const QByteArray designed = readBytes(m_out + u"/b.xslt"_s);
    // The comment contains non-ASCII letters, so finding it also shows that the template was read
    // and written back as UTF-8.
    QVERIFY(designed.contains("kendi şablonum"));
    QCOMPARE(designed, readBytes(reference.filePath(u"b.xslt"_s)));
    checkNothingWrittenOutsideHome();
    // The template is removed so that the window test that follows starts without it.
    QVERIFY(QFile::remove(own));
}

void TestInstall::windowWorksInUserDataFolder()
{
    if (m_noUser)
        QSKIP(m_noUser);
    QVERIFY(m_userReady);
    // env sets the two variable assignments before starting the window: the offscreen platform
    // needs no display, and the other variable turns off the web engine's sandbox.
    QStringList command =
        userCommand({u"QT_QPA_PLATFORM=offscreen"_s, u"QTWEBENGINE_DISABLE_SANDBOX=1"_s,
                     installed(u"bin/brisolt"_s)});
    // A QProcess is used directly because run waits for the exit, and the window does not exit on
    // its own.
    QProcess window;
    window.setWorkingDirectory(m_work);
    window.start(command.takeFirst(), command);
    QVERIFY(window.waitForStarted());
    // Start-up creates the design temp folder last.
    const QString temp = userDataFolder() + u"/app-data/Skin/e-fatura/tasarim/temp"_s;
    // The wait ends when the temp folder appears or when the window exits early, for example by
    // crashing, and at the latest after 60000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(temp).isDir() || window.state() != QProcess::Running, 60000);
    // Standard error is read before the kill; its last 3000 bytes become the failure message.
    const QByteArray err = window.readAllStandardError();
    // env and setpriv both replace themselves with the program they start, so this kill reaches
    // the window itself.
    window.kill();
    window.waitForFinished();
    QVERIFY2(QFileInfo(temp).isDir(), err.right(3000).constData());
    for (const char* folder : {"Veri/e-fatura-Data", "yazdir", "user-files/ini"})
        QVERIFY2(QFileInfo(userDataFolder() + u'/' + QString::fromLatin1(folder)).isDir(), folder);
    checkNothingWrittenOutsideHome();
}

QTEST_GUILESS_MAIN(TestInstall)
#include "TestInstall.moc"
