#include "cli/CliCommands.h"

#include "base/FileIo.h"
#include "engine/BuiltinResources.h"
#include "engine/StylesheetDesign.h"
#include "engine/TemplateBuffer.h"
#include "engine/TemplateSource.h"
#include "render/Renderer.h"
#include "save/DesignCheck.h"
#include "settings/FolderLayout.h"
#include "settings/ProgramFolder.h"
#include "worker/RenderService.h"

#include <QFileInfo>

namespace brisolt::cli {

namespace {

// An input named on the command line must be a readable file; the core would report a missing
// picture as "no picture" and a missing template as "use the built-in one".
bool checkInputFile(const QString& what, const QString& path, QString* error)
{
    const QFileInfo info(path);
    if (!info.exists())
        return fail(error, QStringLiteral("%1 bulunamadı: %2").arg(what, nativePath(path)));
    if (!info.isFile())
        return fail(error, QStringLiteral("%1 bir dosya değil: %2").arg(what, nativePath(path)));
    if (!info.isReadable())
        return fail(error, QStringLiteral("%1 okunamıyor: %2").arg(what, nativePath(path)));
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
        return fail(error, QStringLiteral("program klasörü bulunamadı: %1")
                               .arg(nativePath(request.programFolder)));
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
        !checkInputFile(QStringLiteral("logo resmi"), request.settings.edtLogoImage, error))
        return false;
    if (!request.settings.edtImzaImage.isEmpty() &&
        !checkInputFile(QStringLiteral("imza resmi"), request.settings.edtImzaImage, error))
        return false;
    QString templateFile;
    if (!templateFileFor(request, &templateFile, error))
        return false;
    if (!templateFile.isEmpty() &&
        !checkInputFile(QStringLiteral("şablon dosyası"), templateFile, error))
        return false;

    // The template is read the way the window reads its template file, built-in copy and all.
    QString templateText;
    if (templateFile.isEmpty()) {
        templateText = builtinTemplateText(request.kind);
    } else {
        const Result<QByteArray> bytes = readFile(templateFile, kMaxInputFileBytes);
        if (!bytes.report(error))
            return false;
        templateText = templateTextOfFile(request.kind, bytes.value());
    }

    PictureFiles pictures(messages);
    const Result<QString> designed = designStylesheet(templateText, customerFragment(request.kind),
                                                      request.settings, request.kind, pictures);
    if (!designed.report(error))
        return false;
    // What the window would refuse to save for the host application is not written either. A
    // template of the user's own need only compile: it may be meant for other documents than
    // the built-in sample.
    const QByteArray bytes = textFileBytes(designed.value());
    if (const Result<void> usable = checkDesignUsable(bytes, request.kind, templateFile.isEmpty());
        !usable)
        return fail(error, QStringLiteral("tasarım kullanılabilir bir stil dosyası değil, bir "
                                          "şey yazılmadı: ") +
                               usable.error());
    return writeFileAtomically(request.out, bytes).report(error);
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
        outputs.append({request.stylesheet, builtinTemplateText(request.kind)});
    }
    if (!request.sample.isEmpty())
        outputs.append({request.sample, builtinSample(request.kind)});
    if (!request.customerFragment.isEmpty())
        outputs.append({request.customerFragment, customerFragment(request.kind)});
    for (const Output& output : outputs) {
        if (!writeFileAtomically(output.path, textFileBytes(output.text)).report(error))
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
