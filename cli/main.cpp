#include "cli/CliArguments.h"
#include "cli/CliCommands.h"
#include "cli/PageExport.h"
#include "cli/StderrMessageBoxes.h"
#include "engine/TemplateBuffer.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <memory>

using namespace brisolt;
using namespace brisolt::cli;

namespace
{

void printTo(FILE* stream, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

// Standard error carries the tool's own messages. Qt's and the web engine's debug output and
// warnings (start-up notes, missing runtime folders, GPU fallbacks) would bury them, so only
// critical and fatal messages pass.
void quietMessageHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        printLines(stderr, message);
}

int failWith(const QString& error)
{
    printLines(stderr, QStringLiteral("brisolt-cli: ") + oneLine(error));
    return kExitError;
}

int runRender(const RenderRequest& request)
{
    QString error;
    QByteArray html;
    if (!renderPage(request, &html, &error))
        return failWith(error);
    // The web outputs come first: they are the ones that can still fail, and a failed run should
    // not leave some of its outputs behind.
    if (request.needsWebEngine()) {
        PageExport exporter;
        if (!exporter.run(request, html, &error))
            return failWith(error);
    }
    if (!request.html.isEmpty() && !writeFileAtomically(request.html, html, &error))
        return failWith(error);
    return kExitOk;
}

} // namespace

int main(int argc, char* argv[])
{
    qInstallMessageHandler(quietMessageHandler);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const ParseResult parsed = parseArguments(arguments);
    if (!parsed.ok) {
        printTo(stderr, QStringLiteral("brisolt-cli: %1\n\n%2").arg(parsed.error, usageText()));
        return kExitUsage;
    }
    const Arguments& a = parsed.arguments;
    switch (a.command) {
    case Command::Help:
        printTo(stdout, usageText());
        return kExitOk;
    case Command::Version:
        printTo(stdout, versionText());
        return kExitOk;
    case Command::Design: {
        QCoreApplication app(argc, argv);
        StderrMessageBoxes messages;
        QString error;
        return runDesign(a.design, messages, &error) ? kExitOk : failWith(error);
    }
    case Command::Builtin: {
        QCoreApplication app(argc, argv);
        QString error;
        return runBuiltin(a.builtin, &error) ? kExitOk : failWith(error);
    }
    case Command::Render: {
        std::unique_ptr<QCoreApplication> app;
        if (a.render.needsWebEngine()) {
            prepareWebEngineEnvironment();
            app = std::make_unique<QApplication>(argc, argv);
        } else {
            app = std::make_unique<QCoreApplication>(argc, argv);
        }
        return runRender(a.render);
    }
    }
    return kExitError;
}
