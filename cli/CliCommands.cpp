#include "cli/CliCommands.h"

#include "app/FolderLayout.h"
#include "engine/Base64Text.h"
#include "engine/BuiltinResources.h"
#include "engine/DesignApplication.h"
#include "engine/DesignSession.h"
#include "engine/TemplateBuffer.h"
#include "preview/Renderer.h"
#include "settings/ProgramFolder.h"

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

// The template file the design starts from: the one named with --template; otherwise the one in
// the design folder of the program folder the window would use, when it exists there, as the
// window's design starts from it. Creates nothing.
bool templateFileFor(const DesignRequest& request, QString* templateFile, QString* error)
{
    if (!request.templateFile.isEmpty()) {
        *templateFile = request.templateFile;
        return true;
    }
    if (!request.programFolder.isEmpty() && !QFileInfo(request.programFolder).isDir())
        return fail(error, QStringLiteral("program folder not found: %1")
                               .arg(QDir::toNativeSeparators(request.programFolder)));
    const ProgramFolderChoice folder = programFolderInUse(request.programFolder);
    const QString own = templateFilePath(
        designFolderPaths(activeFolderPaths(folder.folder, defaultBackupFolder())), request.kind);
    *templateFile = QFileInfo::exists(own) ? own : QString();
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
    QString templateFile;
    if (!templateFileFor(request, &templateFile, error))
        return false;
    if (!templateFile.isEmpty() &&
        !checkInputFile(QStringLiteral("template file"), templateFile, error))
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

    if (!templateFile.isEmpty()) {
        const QString target = templateFilePath(folders, request.kind);
        QFile source(templateFile);
        if (!source.copy(target))
            return fail(error, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(templateFile),
                                                            source.errorString()));
    }

    session->settings = request.settings;
    if (!ApplyDesign(*session, request.kind, messages, error))
        return false;

    QByteArray designed;
    if (!readWholeFile(temporaryStylesheetPath(folders, request.kind), &designed, error))
        return false;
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
    const RenderResult result = request.xslt.isEmpty()
                                    ? renderDocumentFile(request.xml)
                                    : renderWithStylesheet(request.xml, request.xslt);
    if (!result.ok)
        return fail(error, result.error);
    *page = result;
    return true;
}

} // namespace brisolt::cli
