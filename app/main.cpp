#include "app/StartupEnvironment.h"
#include "settings/FolderLayout.h"
#include "ui/TfrmBrisolt.h"
#include "web/PreviewWebView.h"
#include "widgets/Localisation.h"
#include "widgets/WindowFonts.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[])
{
    // --help and --version answer without a display.
    if (const int answered =
            brisolt::answerInformationOptions(argc, argv, QStringLiteral(BRISOLT_VERSION));
        answered >= 0)
        return answered;
    // A missing display, the application's identity and running as root are settled first.
    if (!brisolt::prepareWindowProcess())
        return 1;
    // The preview's URL scheme must be known before the application object exists.
    brisolt::PreviewWebView::registerScheme();
    // The web views share one GL context set up before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Tahoma for the window and the preview pages alike, before anything asks for fonts.
    brisolt::addTahomaToFontconfig();
    QApplication app(argc, argv);
    brisolt::installTurkishTranslations(app);
    brisolt::registerWindowFonts();
    QCommandLineParser parser;
    brisolt::setUpWindowCommandLine(parser);
    parser.process(app);
    const brisolt::ProgramFolderChoice folder = brisolt::programFolderFor(parser);
    // The design window is the main window: closing it ends the loop and the program.
    brisolt::TfrmBrisolt window(folder.folder, brisolt::defaultBackupFolder(), nullptr, nullptr);
    window.show();
    brisolt::logProgramFolder(window, folder);
    if (!parser.positionalArguments().isEmpty())
        window.openDocuments(parser.positionalArguments());
    return app.exec();
}
