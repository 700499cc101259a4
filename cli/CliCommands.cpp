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
Result<void> checkInputFile(const QString& what, const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return Failure(QStringLiteral("%1 bulunamadı: %2").arg(what, nativePath(path)));
    if (!info.isFile())
        return Failure(QStringLiteral("%1 bir dosya değil: %2").arg(what, nativePath(path)));
    if (!info.isReadable())
        return Failure(QStringLiteral("%1 okunamıyor: %2").arg(what, nativePath(path)));
    return {};
}

// The template file the design starts from: the one named with --template; otherwise the one in
// the design folder of the program folder the window would use, when it exists there, as the
// window's design starts from it. Creates nothing.
// Empty: the built-in template.
Result<QString> templateFileFor(const DesignRequest& request)
{
    if (!request.templateFile.isEmpty())
        return request.templateFile;
    if (!request.programFolder.isEmpty() && !QFileInfo(request.programFolder).isDir())
        return Failure(QStringLiteral("program klasörü bulunamadı: %1")
                           .arg(nativePath(request.programFolder)));
    const ProgramFolderChoice folder = programFolderInUse(request.programFolder);
    const QString own = templateFilePath(
        designFolderPaths(activeFolderPaths(folder.folder, defaultBackupFolder())), request.kind);
    return QFileInfo::exists(own) ? own : QString();
}

} // namespace

QByteArray textFileBytes(const QString& text)
{
    TemplateBuffer buffer;
    buffer.setText(text);
    return buffer.fileBytes();
}

Result<void> runDesign(const DesignRequest& request, MessageBoxes& messages)
{
    if (!request.settings.edtLogoImage.isEmpty()) {
        if (Result<void> checked =
                checkInputFile(QStringLiteral("logo resmi"), request.settings.edtLogoImage);
            !checked)
            return checked;
    }
    if (!request.settings.edtImzaImage.isEmpty()) {
        if (Result<void> checked =
                checkInputFile(QStringLiteral("imza resmi"), request.settings.edtImzaImage);
            !checked)
            return checked;
    }
    const Result<QString> chosen = templateFileFor(request);
    if (!chosen)
        return Failure(chosen.error());
    const QString& templateFile = chosen.value();
    if (!templateFile.isEmpty()) {
        if (Result<void> checked = checkInputFile(QStringLiteral("şablon dosyası"), templateFile);
            !checked)
            return checked;
    }

    // The template is read the way the window reads its template file, built-in copy and all.
    QString templateText;
    if (templateFile.isEmpty()) {
        templateText = builtinTemplateText(request.kind);
    } else {
        const Result<QByteArray> bytes = readFile(templateFile, kMaxInputFileBytes);
        if (!bytes)
            return Failure(bytes.error());
        templateText = templateTextOfFile(request.kind, bytes.value());
    }

    PictureFiles pictures(messages);
    const Result<QString> designed = designStylesheet(templateText, customerFragment(request.kind),
                                                      request.settings, request.kind, pictures);
    if (!designed)
        return Failure(designed.error());
    // What the window would refuse to save for the host application is not written either. A
    // template of the user's own need only compile: it may be meant for other documents than
    // the built-in sample.
    const QByteArray bytes = textFileBytes(designed.value());
    if (const Result<void> usable = checkDesignUsable(bytes, request.kind, templateFile.isEmpty());
        !usable)
        return Failure(QStringLiteral("tasarım kullanılabilir bir stil dosyası değil, bir "
                                      "şey yazılmadı: ") +
                       usable.error());
    return writeFileAtomically(request.out, bytes);
}

Result<void> runBuiltin(const BuiltinRequest& request)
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
        if (Result<void> written = writeFileAtomically(output.path, textFileBytes(output.text));
            !written)
            return written;
    }
    return {};
}

Result<RenderResult> renderPage(const RenderRequest& request)
{
    if (Result<void> checked = checkInputFile(QStringLiteral("document"), request.xml); !checked)
        return Failure(checked.error());
    if (!request.xslt.isEmpty()) {
        if (Result<void> checked = checkInputFile(QStringLiteral("stylesheet"), request.xslt);
            !checked)
            return Failure(checked.error());
    }
    // In the render worker, like the window's preview.
    RenderResult result = RenderService::shared().render(
        request.xslt.isEmpty() ? RenderJob::documentFile(request.xml)
                               : RenderJob::withStylesheet(request.xml, request.xslt));
    if (!result.ok)
        return Failure(result.error);
    return result;
}

} // namespace brisolt::cli
