// A web engine page with none of the preview's locks (no engine switches, no interceptor, no
// policy, no page script): it shows the page file named on the command line and keeps running
// until it is ended, or for two minutes. Under the lookup trace it shows what an engine does with
// a page that builds host names, so that an empty trace of the preview means the locks held and
// not that the trace missed the engine's way of looking names up.

#include <QApplication>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineSettings>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (application.arguments().size() != 2)
        return 2;
    QWebEnginePage page;
    // A page from a file may load from the network, as one from a server would.
    page.settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    page.load(QUrl::fromLocalFile(application.arguments().at(1)));
    QTimer::singleShot(120000, &application, &QCoreApplication::quit);
    return application.exec();
}
