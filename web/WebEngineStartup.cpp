/*
 * Readies the process for the web engine before the application object exists: the sandbox rule
 * for root, the graphics contexts the web views share and the preview's URL scheme.
 */
#include "web/WebEngineStartup.h"

#include "web/PreviewWebView.h"

#include <QCoreApplication>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace brisolt {

bool runningAsRoot()
{
#ifdef Q_OS_UNIX
    return ::geteuid() == 0;
#else
    return false;
#endif
}

bool disableWebEngineSandboxWhenRoot()
{
    if (!runningAsRoot())
        return false;
    // A value the environment already sets, even one other than 1, is left as it stands, and true
    // is still returned.
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    return true;
}

bool prepareWebEngineStartup()
{
    const bool withoutSandbox = disableWebEngineSandboxWhenRoot();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    PreviewWebView::registerScheme();
    return withoutSandbox;
}

} // namespace brisolt
