// Starts the built window executable the way a user does and checks what start-up decides before
// the window works: the command line, the program folder, running as root and without a display.

#include "app/StartupEnvironment.h"
#include "engine/DesignSession.h"
#include "settings/ProgramFolder.h"
#include "tests/common/FakeInteraction.h"
#include "ui/TfrmBrisolt.h"
#include "web/PreviewWebView.h"
#include "web/WebEngineStartup.h"

#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace brisolt;
using namespace brisolt::test;
using namespace Qt::StringLiterals;

namespace {

// BRISOLT_WINDOW_PATH is set at build time, so every case starts the executable of the same build
// that compiled this test.
const QString kWindow = QStringLiteral(BRISOLT_WINDOW_PATH);

// The environment of a user's session: the test's own settings for Qt and the web engine removed.
QProcessEnvironment sessionEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Taking out DISPLAY and WAYLAND_DISPLAY together with the platform override leaves the child
    // without a display unless a case adds one back. QTWEBENGINE_DISABLE_SANDBOX is taken out as
    // well, so each case decides about the sandbox itself.
    for (const char* name :
         {"QT_QPA_PLATFORM", "QTWEBENGINE_DISABLE_SANDBOX", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// This is the session environment plus Qt's offscreen platform, so the window can get through
// start-up and create its folders with no display present.
QProcessEnvironment offscreenEnvironment()
{
    QProcessEnvironment env = sessionEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    return env;
}

// The design temp folder is the last folder start-up creates below the program folder.
QString designTempFolder(const QString& programFolder)
{
    // With a host of /tmp/x this gives /tmp/x/app-data/Skin/e-fatura/tasarim/temp. Once it exists,
    // a case may check every folder created before it.
    return programFolder + u"/app-data/Skin/e-fatura/tasarim/temp"_s;
}

} // namespace

// Each private slot is one QtTest case, run in declaration order. All cases except the last start
// the executable as a separate process, so their start-up decisions are seen from outside, as a
// user sees them.
class TestWindowStart : public QObject
{
    Q_OBJECT
private slots:
    void withoutDisplaySaysHowToStart();
    void helpNamesProgramFolderOption();
    void helpAndVersionNeedNoDisplay_data();
    void helpAndVersionNeedNoDisplay();
    void programFolderOptionIsWhereItWorks();
    void asRootStartsWithoutSandboxAndSaysSo();
    void infoLogNamesProgramFolder();
};

// Nothing here sets a display or a platform. The window must therefore end by itself, normally and
// with exit code 1; the 60-second wait turns a hang into a failure instead of a stuck run.
void TestWindowStart::withoutDisplaySaysHowToStart()
{
    QProcess window;
    window.setProcessEnvironment(sessionEnvironment());
    window.start(kWindow, {});
    QVERIFY(window.waitForFinished(60000));
    QCOMPARE(window.exitStatus(), QProcess::NormalExit);
    QCOMPARE(window.exitCode(), 1);
    const QString err = QString::fromLocal8Bit(window.readAllStandardError());
    // One line, naming both ways to start it, instead of Qt's platform plug-in text.
    QCOMPARE(err.count(u'\n'), 1);
    // Both hints must be in that single line: running inside a desktop session, and running under
    // xvfb-run with its -a flag.
    QVERIFY2(err.contains(u"desktop session"_s) && err.contains(u"xvfb-run -a"_s), qPrintable(err));
    QVERIFY2(!err.contains(u"plugin"_s), qPrintable(err));
}

// With the offscreen platform, --help must exit 0 and list the option together with its <DIR>
// argument on standard output.
void TestWindowStart::helpNamesProgramFolderOption()
{
    QProcess window;
    window.setProcessEnvironment(offscreenEnvironment());
    window.start(kWindow, {u"--help"_s});
    QVERIFY(window.waitForFinished(60000));
    QCOMPARE(window.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(window.readAllStandardOutput());
    QVERIFY2(out.contains(u"--program-folder <DIR>"_s), qPrintable(out));
}

// Each row is the command line plus the output expected from it. A text ending in a newline must
// equal the whole standard output; any other text only has to appear somewhere in it.
void TestWindowStart::helpAndVersionNeedNoDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    // The version line follows BRISOLT_VERSION. With that value at 2.0, for example, standard
    // output must be exactly "brisolt 2.0" followed by one newline.
    const QString version = u"brisolt %1\n"_s.arg(QStringLiteral(BRISOLT_VERSION));
    QTest::newRow("--version") << QStringList{u"--version"_s} << version;
    QTest::newRow("-v") << QStringList{u"-v"_s} << version;
    QTest::newRow("--help") << QStringList{u"--help"_s} << u"--program-folder <DIR>"_s;
    // The help option is honoured even after a document name. The help text shows the positional
    // documents as [belge...].
    QTest::newRow("-h after a document")
        << QStringList{u"fatura.xml"_s, u"-h"_s} << u"[belge...]"_s;
}

void TestWindowStart::helpAndVersionNeedNoDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    // A session without a display, as over ssh or in a package check.
    QProcess window;
    window.setProcessEnvironment(sessionEnvironment());
    window.start(kWindow, arguments);
    QVERIFY(window.waitForFinished(60000));
    QCOMPARE(window.exitStatus(), QProcess::NormalExit);
    const QString err = QString::fromLocal8Bit(window.readAllStandardError());
    // Standard error must be empty. Answering --help or --version therefore may not print any
    // warning, even though no display exists.
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QCOMPARE(window.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(window.readAllStandardOutput());
    // The version rows end in a newline and take the exact comparison. The help rows take the
    // containment check.
    if (expected.endsWith(u'\n'))
        QCOMPARE(out, expected);
    else
        QVERIFY2(out.contains(expected), qPrintable(out));
}

void TestWindowStart::programFolderOptionIsWhereItWorks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // filePath() only builds the name, so the host folder does not exist yet and start-up has to
    // create it.
    const QString host = dir.filePath(u"host"_s);
    QProcess window;
    QProcessEnvironment env = offscreenEnvironment();
    // The sandbox switch is added only in this case. The root case leaves it out on purpose,
    // because there the window has to turn the sandbox off by itself.
    env.insert(u"QTWEBENGINE_DISABLE_SANDBOX"_s, u"1"_s);
    window.setProcessEnvironment(env);
    window.start(kWindow, {u"--program-folder"_s, host});
    QVERIFY(window.waitForStarted());
    // The window runs until it is killed. The check polls for up to 60 seconds until the last
    // folder appears, then checks three folders below the host.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(designTempFolder(host)).isDir(), 60000);
    for (const char* folder : {"Veri/e-fatura-Data", "yazdir", "user-files/ini"})
        QVERIFY2(QFileInfo(host + u'/' + QString::fromLatin1(folder)).isDir(), folder);
    // Nothing closes the window on its own. Killing it and waiting for the end means the process
    // has stopped before QTemporaryDir removes the folder at the end of scope.
    window.kill();
    window.waitForFinished();
}

void TestWindowStart::asRootStartsWithoutSandboxAndSaysSo()
{
    // runningAsRoot() decides the case: for any other user it is skipped, not failed.
    if (!runningAsRoot())
        QSKIP("only run as root");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess window;
    window.setProcessEnvironment(offscreenEnvironment());
    window.start(kWindow, {u"--program-folder"_s, dir.path()});
    QVERIFY(window.waitForStarted());
    // The window and its web views exist once start-up created the design folder.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(designTempFolder(dir.path())).isDir(), 60000);
    QByteArray err;
    // readAllStandardError() hands over only what is new since the last call. Each poll therefore
    // adds to err, so a message arriving in pieces is still found whole.
    QTRY_VERIFY_WITH_TIMEOUT((err += window.readAllStandardError()).contains("without its sandbox"),
                             30000);
    // Chromium's own refusal would end the process.
    QTest::qWait(2000);
    // Still running after the two-second wait means neither the window nor the web engine ended
    // the process after the message.
    QCOMPARE(window.state(), QProcess::Running);
    err += window.readAllStandardError();
    // This check covers everything read, including the text that arrived during the wait.
    QVERIFY2(!err.contains("--no-sandbox"), err.constData());
    window.kill();
    window.waitForFinished();
}

// This case builds the window inside the test process, with the recording message boxes and
// scripted dialogs, instead of starting the executable.
void TestWindowStart::infoLogNamesProgramFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    RecordingMessageBoxes messages;
    ScriptedFileDialogs dialogs;
    const ProgramFolderChoice choice =
        chooseProgramFolder(dir.filePath(u"host"_s), QString(), false, QString());
    TfrmBrisolt window(choice.folder, dir.filePath(u"backup"_s), &messages, &dialogs);
    window.show();
    QVERIFY(window.session());
    // The log line must be the last line of the session's mmInfo text, exactly as
    // programFolderLogLine() builds it for the same choice, and it must contain the chosen folder.
    logProgramFolder(window, choice);
    const QString line = programFolderLogLine(choice);
    QVERIFY(line.contains(choice.folder));
    QCOMPARE(window.session()->mmInfo.lines().last(), line);
    // The same line must also be shown in the window's widget whose object name is mmInfo, not
    // only stored in the session.
    auto* shown = window.findChild<QPlainTextEdit*>(u"mmInfo"_s);
    QVERIFY(shown);
    QVERIFY2(shown->toPlainText().contains(line), qPrintable(shown->toPlainText()));
}

int main(int argc, char* argv[])
{
    // Both of these calls come before the QApplication is created, and Qt reads the
    // shared-OpenGL-contexts attribute only when the application object is made.
    PreviewWebView::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    // QTest::qExec is called directly rather than through QTEST_MAIN, so the set-up above runs
    // before any case.
    TestWindowStart test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestWindowStart.moc"
