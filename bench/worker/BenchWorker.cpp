// What rendering in the worker process costs a preview: the built-in sample of each kind,
// written as the preview writes it (the document with an instruction naming the stylesheet
// file), rendered in this process and by a warm render worker; the difference is what a warm
// preview pays for the isolation (the goal is under 50 ms). Also the time a fresh worker takes
// to start and answer its first job.
#include "engine/BuiltinResources.h"
#include "render/Renderer.h"
#include "worker/RenderService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace brisolt;

namespace {

constexpr int kRuns = 15;

double medianMs(const std::function<bool()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!run())
            return -1;
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    std::printf("Warm preview render, in this process and in the render worker (median of %d)\n",
                kRuns);
    for (const DocumentKind kind : {DocumentKind::Invoice, DocumentKind::Despatch}) {
        const QString name =
            kind == DocumentKind::Invoice ? QStringLiteral("efatura") : QStringLiteral("eirsaliye");
        const QString stylesheet = dir.filePath(name + QStringLiteral(".xslt"));
        const QString document = dir.filePath(name + QStringLiteral(".xml"));
        QByteArray sample = builtinSample(kind).toUtf8();
        const QByteArray instruction = "<?xml-stylesheet type=\"text/xsl\" href=\"" +
                                       QDir::toNativeSeparators(stylesheet).toUtf8() + "\"?>\n";
        if (sample.startsWith("\xEF\xBB\xBF"))
            sample.remove(0, 3);
        sample.insert(sample.startsWith("<?xml ") ? sample.indexOf("?>") + 2 : 0,
                      "\n" + instruction);
        if (!write(stylesheet, builtinStylesheet(kind)) || !write(document, sample))
            return 1;

        RenderService service;
        QElapsedTimer cold;
        cold.start();
        const RenderResult first = service.render(RenderJob::documentFile(document));
        if (!first.ok) {
            std::fprintf(stderr, "\nrendering in the worker failed: %s\n", qPrintable(first.error));
            return 1;
        }
        const double coldMs = double(cold.nsecsElapsed()) / 1e6;
        renderDocumentFile(document); // warm the libraries of this process too
        const double inProcess = medianMs([&] { return renderDocumentFile(document).ok; });
        const double inWorker =
            medianMs([&] { return service.render(RenderJob::documentFile(document)).ok; });
        std::printf("%-9s in process %7.1f ms, in the worker %7.1f ms: %+6.1f ms "
                    "(first job of a fresh worker %7.1f ms)\n",
                    qPrintable(name), inProcess, inWorker, inWorker - inProcess, coldMs);
    }
    return 0;
}
