#include "preview/web/PreviewWebView.h"
#include "ui/Localisation.h"
#include "ui/TfrmBrisolt.h"
#include "ui/WindowFonts.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // The preview's URL scheme must be known before the application object exists.
    brisolt::PreviewWebView::registerScheme();
    // The web views share one GL context set up before the application object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Tahoma for the window and the preview pages alike, before anything asks for fonts.
    brisolt::addTahomaToFontconfig();
    QApplication app(argc, argv);
    brisolt::installTurkishTranslations(app);
    brisolt::registerWindowFonts();
    // The design window is the main window: closing it ends the loop and the program.
    brisolt::TfrmBrisolt window;
    window.show();
    return app.exec();
}
