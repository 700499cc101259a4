#include "app/StartupEnvironment.h"

#include "engine/DesignSession.h"
#include "ui/TfrmBrisolt.h"
#include "web/WebEngineStartup.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace brisolt {

namespace {

const QString kProgramFolderOption = QStringLiteral("program-folder");

void printLine(const char* text)
{
    std::fprintf(stderr, "brisolt: %s\n", text);
    std::fflush(stderr);
}

// X11 and Wayland desktops name their display in the environment; without one (and without a
// platform chosen by QT_QPA_PLATFORM) Qt cannot open a window and aborts.
bool displayMissing()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS) && !defined(Q_OS_ANDROID)
    return qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
           qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return false;
#endif
}

} // namespace

void setUpWindowCommandLine(QCommandLineParser& parser)
{
    parser.addHelpOption();
    parser.addVersionOption();
    addWindowOptions(parser);
    // `brisolt FILE...` opens received documents (XML files, folders, ZIP archives) on the
    // "Belge Görüntüle" page.
    parser.addPositionalArgument(QStringLiteral("belge"),
                                 QStringLiteral("Açılacak e-belgeler: XML dosyaları, klasörler, "
                                                "ZIP arşivleri."),
                                 QStringLiteral("[belge...]"));
}

int answerInformationOptions(int argc, char* argv[], const QString& version)
{
    // Most starts ask for neither: they go on without a first application object.
    bool asked = false;
    for (int i = 1; i < argc && !asked; ++i) {
        const QByteArray argument(argv[i]);
        asked = argument == "--help" || argument == "-h" || argument == "-?" ||
                argument == "--help-all" || argument == "--version" || argument == "-v";
    }
    if (!asked)
        return -1;
    // A core application needs no display; the parser takes the program's name from it.
    QCoreApplication core(argc, argv);
    setApplicationIdentity();
    QCoreApplication::setApplicationName(QStringLiteral("brisolt"));
    QCoreApplication::setApplicationVersion(version);
    QCommandLineParser parser;
    setUpWindowCommandLine(parser);
    if (!parser.parse(QCoreApplication::arguments()))
        return -1; // the window's own parser reports the mistake
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        std::fputs(parser.helpText().toLocal8Bit().constData(), stdout);
        std::fflush(stdout);
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        std::fprintf(stdout, "brisolt %s\n", version.toLocal8Bit().constData());
        std::fflush(stdout);
        return 0;
    }
    return -1;
}

bool prepareWindowProcess()
{
    if (displayMissing()) {
        printLine("no display to show the window on; start it from a desktop session, or "
                  "without one with: xvfb-run -a brisolt");
        return false;
    }
    setApplicationIdentity();
    if (disableWebEngineSandboxWhenRoot())
        printLine("running as root: the preview's web engine runs without its sandbox; start "
                  "the program as an ordinary user to keep it");
    return true;
}

void addWindowOptions(QCommandLineParser& parser)
{
    parser.addOption(QCommandLineOption(
        kProgramFolderOption,
        QStringLiteral("Work below DIR (the accounting application's folder) instead of the "
                       "executable's folder or the per-user data folder."),
        QStringLiteral("DIR")));
}

ProgramFolderChoice programFolderFor(const QCommandLineParser& parser)
{
    return programFolderInUse(parser.value(kProgramFolderOption));
}

void logProgramFolder(TfrmBrisolt& window, const ProgramFolderChoice& choice)
{
    if (DesignSession* session = window.session())
        session->mmInfo.append(programFolderLogLine(choice));
}

} // namespace brisolt
