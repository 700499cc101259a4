#include "cli/CliCommands.h"

#include "base/FileIo.h"
#include "engine/BuiltinResources.h"
#include "engine/StylesheetDesign.h"
#include "engine/TemplateBuffer.h"
#include "engine/TemplateSource.h"
#include "preview/RenderService.h"
#include "preview/Renderer.h"
#include "save/DesignCheck.h"
#include "settings/FolderLayout.h"
#include "settings/ProgramFolder.h"

#include <QFileInfo>
#include <QSaveFile>

#include <memory>
#include <vector>

namespace brisolt::cli {

namespace {

// An input named on the command line must be a readable file; the core would report a missing
// picture as "no picture" and a missing template as "use the built-in one".
bool checkInputFile(const QString& what, const QString& path, QString* error)
{
    const QFileInfo info(path);
    if (!info.exists())
        return fail(error, QStringLiteral("%1 not found: %2").arg(what, nativePath(path)));
    if (!info.isFile())
        return fail(error, QStringLiteral("%1 is not a file: %2").arg(what, nativePath(path)));
    if (!info.isReadable())
        return fail(error, QStringLiteral("%1 cannot be read: %2").arg(what, nativePath(path)));
    return true;
}

QString fileError(const QString& path, const QString& reason)
{
    return nativePath(path) + QStringLiteral(": ") + reason;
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
        return fail(
            error,
            QStringLiteral("program folder not found: %1").arg(nativePath(request.programFolder)));
    const ProgramFolderChoice folder = programFolderInUse(request.programFolder);
    const QString own = templateFilePath(
        designFolderPaths(activeFolderPaths(folder.folder, defaultBackupFolder())), request.kind);
    *templateFile = QFileInfo::exists(own) ? own : QString();
    return true;
}

} // namespace

bool writeAllOrNone(const QList<OutputFile>& files, QString* error)
{
    // Unwritten temporary files are removed when their QSaveFile goes without a commit.
    std::vector<std::unique_ptr<QSaveFile>> saves;
    for (const OutputFile& output : files) {
        auto save = std::make_unique<QSaveFile>(output.path);
        // Unbuffered, so that every failure to write shows in write() (see writeFileAtomically).
        if (!save->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return fail(error, fileError(output.path, save->errorString()));
        qint64 written = 0;
        while (written < output.bytes.size()) {
            const qint64 n =
                save->write(output.bytes.constData() + written, output.bytes.size() - written);
            if (n <= 0)
                return fail(error, fileError(output.path, save->errorString()));
            written += n;
        }
        saves.push_back(std::move(save));
    }
    // What stands at the targets now, to take a half-done renaming back.
    struct Previous {
        bool existed = false;
        bool readable = false;
        QByteArray bytes;
    };
    std::vector<Previous> previous(size_t(files.size()));
    for (qsizetype i = 0; i < files.size(); ++i) {
        QFile old(files.at(i).path);
        previous[size_t(i)].existed = old.exists();
        if (old.open(QIODevice::ReadOnly)) {
            previous[size_t(i)].readable = true;
            previous[size_t(i)].bytes = old.readAll();
        }
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (saves[size_t(i)]->commit())
            continue;
        const QString reason = fileError(files.at(i).path, saves[size_t(i)]->errorString());
        for (qsizetype done = 0; done < i; ++done) {
            const QString& path = files.at(done).path;
            if (!previous[size_t(done)].existed)
                QFile::remove(path);
            else if (previous[size_t(done)].readable)
                (void)writeFileAtomically(path, previous[size_t(done)].bytes);
        }
        return fail(error, reason);
    }
    return true;
}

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

    // The template is read the way the window reads its template file, built-in copy and all.
    QString templateText;
    if (templateFile.isEmpty()) {
        templateText = builtinTemplateText(request.kind);
    } else {
        const Result<QByteArray> bytes = readFile(templateFile);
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
    QString problem;
    if (!checkDesignUsable(bytes, request.kind, &problem, templateFile.isEmpty()))
        return fail(error, QStringLiteral("the design is not a usable stylesheet, nothing was "
                                          "written: ") +
                               problem);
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
