// Installs the build into a temporary prefix (cmake --install) and checks what a user of the
// package gets: the files of the desktop integration, and brisolt-cli working from a folder it
// cannot write, run as an ordinary user.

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

using namespace Qt::StringLiterals;

namespace {

const QString kAppId = QStringLiteral("tr.com.velkora.Brisolt");
constexpr QFile::Permissions kReadOnlyFolder = QFile::ReadOwner | QFile::ExeOwner |
                                               QFile::ReadGroup | QFile::ExeGroup |
                                               QFile::ReadOther | QFile::ExeOther;
constexpr QFile::Permissions kOpenFolder =
    kReadOnlyFolder | QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;

bool runningAsRoot()
{
#ifdef Q_OS_UNIX
    return ::geteuid() == 0;
#else
    return false;
#endif
}

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run run(const QString& program, const QStringList& arguments, const QString& workingFolder = {},
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        result.err = "did not finish: " + program.toUtf8();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file and folder below a folder, relative to it, with its size, so a write shows.
QStringList snapshot(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        entries.append(QDir(folder).relativeFilePath(it.filePath()) + QLatin1Char(' ') +
                       QString::number(it.fileInfo().size()));
    }
    entries.sort();
    return entries;
}

void setFolderPermissions(const QString& root, QFile::Permissions permissions)
{
    QFile::setPermissions(root, permissions);
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::setPermissions(it.next(), permissions);
}

} // namespace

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
    void designFromReadOnlyFolderAsOrdinaryUser();

private:
    QString installed(const QString& relative) const { return m_prefix + u'/' + relative; }
    QString m_prefix;
    QTemporaryDir m_dir;
};

void TestInstall::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // An ordinary user other than the one running the test must reach the installed files.
    QVERIFY(QFile::setPermissions(m_dir.path(), kReadOnlyFolder | QFile::WriteOwner));
    m_prefix = m_dir.filePath(QStringLiteral("usr"));
    const Run install = run(QStringLiteral(BRISOLT_CMAKE_COMMAND),
                            {QStringLiteral("--install"), QStringLiteral(BRISOLT_BINARY_DIR),
                             QStringLiteral("--prefix"), m_prefix});
    QVERIFY2(install.exitCode == 0, install.out + install.err);
}

void TestInstall::cleanupTestCase()
{
    // The read-only folders are made writable again so the temporary folder can be removed.
    setFolderPermissions(m_dir.path(), kOpenFolder);
}

void TestInstall::installedFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("executable");
    QTest::newRow("window") << u"bin/brisolt"_s << true;
    QTest::newRow("cli") << u"bin/brisolt-cli"_s << true;
    QTest::newRow("desktop entry") << u"share/applications/%1.desktop"_s.arg(kAppId) << false;
    QTest::newRow("appstream") << u"share/metainfo/%1.metainfo.xml"_s.arg(kAppId) << false;
    QTest::newRow("scalable icon")
        << u"share/icons/hicolor/scalable/apps/%1.svg"_s.arg(kAppId) << false;
    QTest::newRow("window manual") << u"share/man/man1/brisolt.1.gz"_s << false;
    QTest::newRow("cli manual") << u"share/man/man1/brisolt-cli.1.gz"_s << false;
    QTest::newRow("copyright") << u"share/doc/brisolt/copyright"_s << false;
}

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

void TestInstall::iconSizesMatchTheirFolders()
{
    const QString theme = installed(u"share/icons/hicolor"_s);
    int pictures = 0;
    for (const QString& folder : QDir(theme).entryList({u"*x*"_s}, QDir::Dirs)) {
        const int size = folder.section(u'x', 0, 0).toInt();
        QVERIFY2(size > 0 && folder == u"%1x%1"_s.arg(size), qPrintable(folder));
        const QImage image(u"%1/%2/apps/%3.png"_s.arg(theme, folder, kAppId));
        QVERIFY2(!image.isNull(), qPrintable(folder));
        QCOMPARE(image.size(), QSize(size, size));
        // The sheet is drawn on a transparent background.
        QVERIFY(image.hasAlphaChannel());
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        ++pictures;
    }
    // The sizes a desktop needs for menus and launchers.
    for (int size : {16, 32, 48, 256})
        QVERIFY2(QFile::exists(u"%1/%2x%2/apps/%3.png"_s.arg(theme).arg(size).arg(kAppId)),
                 qPrintable(QString::number(size)));
    QVERIFY(pictures >= 4);
}

void TestInstall::designFromReadOnlyFolderAsOrdinaryUser()
{
    // As root the run goes through runuser as `nobody`; as any other user it runs directly.
    QStringList prefix;
    if (runningAsRoot()) {
        if (run(QStringLiteral("id"), {QStringLiteral("-u"), QStringLiteral("nobody")}).exitCode !=
            0)
            QSKIP("running as root and there is no user `nobody` to run the program as");
        const QString runuser = QStandardPaths::findExecutable(QStringLiteral("runuser"));
        if (runuser.isEmpty())
            QSKIP("running as root and runuser (util-linux) is missing");
        prefix = {runuser, QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--")};
    }

    // A fresh home, and an output folder, the user can write; a working folder it cannot.
    const QString home = m_dir.filePath(QStringLiteral("home"));
    const QString out = m_dir.filePath(QStringLiteral("out"));
    const QString work = m_dir.filePath(QStringLiteral("work"));
    for (const QString& folder : {home, out, work})
        QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::setPermissions(home, kOpenFolder));
    QVERIFY(QFile::setPermissions(out, kOpenFolder));
    QVERIFY(QFile::setPermissions(work, kReadOnlyFolder));
    // The installed tree is read-only for the user, as below /usr.
    setFolderPermissions(m_prefix, kReadOnlyFolder);
    const QStringList installedBefore = snapshot(m_prefix);
    const QStringList workBefore = snapshot(work);

    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    if (!prefix.isEmpty()) {
        QStringList id = prefix + QStringList{u"id"_s, u"-u"_s};
        const QString program = id.takeFirst();
        const Run who = run(program, id, work, env);
        QCOMPARE(who.exitCode, 0);
        QVERIFY2(who.out.trimmed() != "0", "the program would still run as root");
    }

    const QString cli = installed(u"bin/brisolt-cli"_s);
    const QStringList design = {QStringLiteral("design"), QStringLiteral("--kind"),
                                QStringLiteral("invoice"), QStringLiteral("--out")};
    QStringList command = prefix + QStringList{u"env"_s, u"HOME="_s + home, cli} + design +
                          QStringList{out + u"/fatura.xslt"_s};
    const QString program = command.takeFirst();
    const Run user = run(program, command, work, env);
    QVERIFY2(user.exitCode == 0, user.out + user.err);
    QVERIFY2(user.err.isEmpty(), user.err);

    // The same stylesheet the build tree's tool designs.
    QTemporaryDir reference;
    QVERIFY(reference.isValid());
    const Run built = run(QStringLiteral(BRISOLT_CLI_PATH),
                          design + QStringList{reference.filePath(u"fatura.xslt"_s)});
    QCOMPARE(built.exitCode, 0);
    const QByteArray designed = readAll(out + u"/fatura.xslt"_s);
    QVERIFY(designed.size() > 1000);
    QCOMPARE(designed, readAll(reference.filePath(u"fatura.xslt"_s)));

    // Nothing was written into the working folder or the installed tree.
    QCOMPARE(snapshot(work), workBefore);
    QCOMPARE(snapshot(m_prefix), installedBefore);
}

QTEST_GUILESS_MAIN(TestInstall)
#include "TestInstall.moc"
