#include "base/FileIo.h"
#include "cli/CliArguments.h"
#include "cli/CliCommands.h"
#include "cli/CliOutput.h"
#include "cli/ConvertRun.h"
#include "cli/ListRun.h"
#include "cli/StaleFolders.h"
#include "cli/StderrMessageBoxes.h"
#include "cli/ValidateRun.h"
#include "render/PagePolicy.h"
#include "settings/ProgramFolder.h"
#include "web/PageExport.h"
#include "web/PreviewWebView.h"
#include "web/WebEngineStartup.h"
#include "widgets/WindowFonts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace brisolt;
using namespace brisolt::cli;

namespace {

// Standard error carries the tool's own messages. Qt's and the web engine's debug output and
// warnings (start-up notes, missing runtime folders, GPU fallbacks) would bury them, so only
// critical and fatal messages pass.
FILE* g_messages = stderr;

void quietMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // The page's console ("js") reports script errors of the rendered document; a failure they
    // cause is reported by the tool itself.
    const bool pageConsole = context.category && std::strcmp(context.category, "js") == 0;
    if ((type == QtCriticalMsg || type == QtFatalMsg) && !pageConsole)
        printLines(g_messages, message);
}

// Libraries below Qt write to the standard error descriptor directly (libpng's errors, the web
// engine's processes). The tool keeps a duplicate of it for its own messages and points the
// descriptor itself at the null device, so standard error carries the tool's messages only.
// BRISOLT_CLI_DEBUG set in the environment keeps everything.
FILE* reserveStandardError()
{
#ifdef Q_OS_UNIX
    if (qEnvironmentVariableIsSet("BRISOLT_CLI_DEBUG"))
        return stderr;
    std::fflush(stderr);
    const int own = ::dup(STDERR_FILENO);
    if (own < 0)
        return stderr;
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (devNull < 0) {
        ::close(own);
        return stderr;
    }
    ::dup2(devNull, STDERR_FILENO);
    ::close(devNull);
    ::fcntl(own, F_SETFD, FD_CLOEXEC);
    FILE* stream = ::fdopen(own, "w");
    return stream ? stream : stderr;
#else
    return stderr;
#endif
}

int failWith(const QString& error)
{
    printLines(g_messages, QStringLiteral("brisolt-cli: ") + oneLine(error));
    return kExitError;
}

// The web outputs take seconds to make; an output whose folder is missing is reported before.
Result<void> outputFoldersExist(const RenderRequest& request)
{
    for (const QString& out : {request.html, request.pdf, request.png}) {
        if (out.isEmpty())
            continue;
        const QDir folder = QFileInfo(out).absoluteDir();
        if (!folder.exists())
            return Failure(QStringLiteral("%1: klasör bulunamadı").arg(nativePath(out)));
    }
    return {};
}

// Prepares the process for a headless web engine; call before the application object exists.
// Chooses the offscreen platform unless QT_QPA_PLATFORM is set (so no display is needed and
// nothing is shown), turns off Chromium's sandbox when running as root (it refuses to start
// otherwise), and lets the web view share its graphics contexts as the engine requires.
void prepareWebEngineEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Standard error carries the tool's own messages only, so running without the sandbox as
    // root goes unsaid here.
    prepareWebEngineStartup();
    // The pages' Tahoma, as the window's preview shows them.
    addTahomaToFontconfig();
}

// The PDF and the PNG of a rendered page, made by the page-export step in a headless preview
// browser (the window's browser, with its scheme, profile and restrictions).
PageExportResult exportPage(const RenderRequest& request, const RenderResult& page)
{
    PreviewWebView browser;
    exportBrowserSetup(&browser);
    PageExportResult result;
    bool finished = false;
    QEventLoop loop;
    exportRenderedPage(&browser, page, QString(),
                       {.pdf = !request.pdf.isEmpty(), .png = !request.png.isEmpty()},
                       [&](const PageExportResult& r) {
                           result = r;
                           finished = true;
                           loop.quit();
                       });
    if (!finished)
        loop.exec();
    return result;
}

int runRender(const RenderRequest& request)
{
    if (const Result<void> folders = outputFoldersExist(request); !folders)
        return failWith(folders.error());
    const Result<RenderResult> rendered = renderPage(request);
    if (!rendered)
        return failWith(rendered.error());
    const RenderResult& page = rendered.value();
    // Every output is made first and written only when all could be made, all of them or none.
    PageExportResult web;
    if (request.needsWebEngine()) {
        web = exportPage(request, page);
        if (!web.ok)
            return failWith(web.error);
    }
    QList<FileBytes> outputs;
    if (!request.html.isEmpty())
        outputs.append({request.html, savedPageBytes(page)});
    if (!request.pdf.isEmpty())
        outputs.append({request.pdf, web.pdf});
    if (!request.png.isEmpty())
        outputs.append({request.png, web.png});
    if (const Result<void> written = writeFilesAtomically(outputs); !written)
        return failWith(written.error());
    const QString warning = exportWarningText(web);
    if (!warning.isEmpty())
        printLines(g_messages, QStringLiteral("brisolt-cli: uyarı: %1: %2")
                                   .arg(oneLine(nativePath(request.xml)), oneLine(warning)));
    if (page.kind == RenderKind::XmlTree)
        printLines(g_messages,
                   QStringLiteral("brisolt-cli: not: belge bir stil dosyası adlandırmıyor, sayfa "
                                  "XML ağacını gösteriyor; `brisolt-cli convert` onu kendi ya da "
                                  "yerleşik stil dosyasıyla gösterir"));
    return kExitOk;
}

} // namespace

int main(int argc, char* argv[])
{
    g_messages = reserveStandardError();
    qInstallMessageHandler(quietMessageHandler);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const ParseResult parsed = parseArguments(arguments);
    if (!parsed.ok) {
        printText(g_messages,
                  QStringLiteral("brisolt-cli: %1\n\n%2").arg(parsed.error, usageText()));
        return kExitUsage;
    }
    const Arguments& a = parsed.arguments;
    // Every command first removes what killed runs of the tool left in the temporary folder.
    switch (a.command) {
    case Command::Help:
        printText(stdout, usageText());
        return kExitOk;
    case Command::Version:
        printText(stdout, versionText());
        return kExitOk;
    case Command::Design: {
        QCoreApplication app(argc, argv);
        removeOwnStaleTemporaryFolders();
        // The design may start from the template file of the window's program folder.
        setApplicationIdentity();
        StderrMessageBoxes messages(g_messages);
        const Result<void> designed = runDesign(a.design, messages);
        return designed ? kExitOk : failWith(designed.error());
    }
    case Command::Builtin: {
        QCoreApplication app(argc, argv);
        removeOwnStaleTemporaryFolders();
        const Result<void> written = runBuiltin(a.builtin);
        return written ? kExitOk : failWith(written.error());
    }
    case Command::Render: {
        std::unique_ptr<QCoreApplication> app;
        if (a.render.needsWebEngine()) {
            prepareWebEngineEnvironment();
            app = std::make_unique<QApplication>(argc, argv);
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
        removeOwnStaleTemporaryFolders();
        return runRender(a.render);
    }
    case Command::Convert: {
        std::unique_ptr<QCoreApplication> app;
        if (a.convert.needsWebEngine()) {
            prepareWebEngineEnvironment();
            app = std::make_unique<QApplication>(argc, argv);
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
        return runConvert(a.convert, g_messages);
    }
    case Command::Validate: {
        QCoreApplication app(argc, argv);
        return runValidate(a.validate, stdout, g_messages);
    }
    case Command::List: {
        QCoreApplication app(argc, argv);
        return runList(a.list, stdout, g_messages);
    }
    }
    return kExitError;
}
