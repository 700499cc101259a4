#include "cli/CliCommands.h"

#include "app/FolderLayout.h"
#include "engine/Base64Text.h"
#include "engine/BuiltinResources.h"
#include "engine/DesignApplication.h"
#include "engine/DesignSession.h"
#include "engine/TemplateBuffer.h"
#include "preview/RenderService.h"
#include "preview/Renderer.h"
#include "save/DesignCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace brisolt::cli {

namespace {

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// An input named on the command line must be a readable file; the core would report a missing
// picture as "no picture" and a missing template as "use the built-in one".
bool checkInputFile(const QString& what, const QString& path, QString* error)
{
    const QFileInfo info(path);
    if (!info.exists())
        return fail(error,
                    QStringLiteral("%1 not found: %2").arg(what, QDir::toNativeSeparators(path)));
    if (!info.isFile())
        return fail(
            error,
            QStringLiteral("%1 is not a file: %2").arg(what, QDir::toNativeSeparators(path)));
    if (!info.isReadable())
        return fail(
            error,
            QStringLiteral("%1 cannot be read: %2").arg(what, QDir::toNativeSeparators(path)));
    return true;
}

} // namespace

QByteArray textFileBytes(const QString& text)
{
    TemplateBuffer buffer;
    buffer.setText(text);
    return buffer.fileBytes();
}

bool runDesign(const DesignRequest& request, MessageBoxes& messages, QString* error)
{
    if (!request.settings.edtLogoImage.isEmpty() &&
        !checkInputFile(QStringLiteral("logo picture"), request.settings.edtLogoImage, error))
        return false;
    if (!request.settings.edtImzaImage.isEmpty() &&
        !checkInputFile(QStringLiteral("signature picture"), request.settings.edtImzaImage, error))
        return false;
    if (!request.templateFile.isEmpty() &&
        !checkInputFile(QStringLiteral("template file"), request.templateFile, error))
        return false;

    // A program folder of its own, so the design never reads or writes an installed tool's tree.
    QTemporaryDir temporary;
    if (!temporary.isValid())
        return fail(
            error,
            QStringLiteral("cannot create a temporary folder: %1").arg(temporary.errorString()));
    const std::unique_ptr<DesignSession> session =
        DesignSession::start(temporary.filePath(QStringLiteral("program")),
                             temporary.filePath(QStringLiteral("backup")));
    const DesignFolders& folders = session->designFolders();

    if (!request.templateFile.isEmpty()) {
        const QString target = templateFilePath(folders, request.kind);
        QFile source(request.templateFile);
        if (!source.copy(target))
            return fail(error,
                        QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(request.templateFile),
                                                     source.errorString()));
    }

    session->settings = request.settings;
    if (!ApplyDesign(*session, request.kind, messages, error))
        return false;

    QByteArray designed;
    if (!readWholeFile(temporaryStylesheetPath(folders, request.kind), &designed, error))
        return false;
    // What the window would refuse to save for the host application is not written either. A
    // template of the user's own need only compile: it may be meant for other documents than
    // the built-in sample.
    QString problem;
    if (!checkDesignUsable(designed, request.kind, &problem, request.templateFile.isEmpty()))
        return fail(error, QStringLiteral("the design is not a usable stylesheet, nothing was "
                                          "written: ") +
                               problem);
    return writeFileAtomically(request.out, designed, error);
}

bool runBuiltin(const BuiltinRequest& request, QString* error)
{
    struct Output {
        QString path;
        QString text;
    };
    QList<Output> outputs;
    if (!request.stylesheet.isEmpty()) {
        // What the design starts from when there is no template file: the built-in copy, decoded.
        outputs.append({request.stylesheet,
                        base64ToText(builtinCopyFromBytes(builtinStylesheet(request.kind)))});
    }
    if (!request.sample.isEmpty())
        outputs.append({request.sample, builtinSample(request.kind)});
    if (!request.customerFragment.isEmpty())
        outputs.append({request.customerFragment, customerFragment(request.kind)});
    for (const Output& output : outputs) {
        if (!writeFileAtomically(output.path, textFileBytes(output.text), error))
            return false;
    }
    return true;
}

bool renderPage(const RenderRequest& request, RenderResult* page, QString* error)
{
    if (!checkInputFile(QStringLiteral("document"), request.xml, error))
        return false;
    if (!request.xslt.isEmpty() &&
        !checkInputFile(QStringLiteral("stylesheet"), request.xslt, error))
        return false;
    // In the render worker, like the window's preview.
    const RenderResult result = RenderService::shared().render(
        request.xslt.isEmpty() ? RenderJob::documentFile(request.xml)
                               : RenderJob::withStylesheet(request.xml, request.xslt));
    if (!result.ok)
        return fail(error, result.error);
    *page = result;
    return true;
}

} // namespace brisolt::cli
