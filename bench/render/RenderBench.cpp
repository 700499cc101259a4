// Rendering time of large invoices and despatch advices through the built-in stylesheets. The line
// rows use only relative paths and values computed once per document, so the time should grow
// linearly with the number of lines.
#include "engine/BuiltinResources.h"
#include "render/Renderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace brisolt;

namespace {

// The built-in sample of `kind` with its lines (elements `cac:<lineElement>`) replaced by `count`
// copies of its first line.
QByteArray sampleWithLines(DocumentKind kind, const QString& lineElement, int count)
{
    const QString sample = builtinSample(kind);
    const QString open = QStringLiteral("\t<cac:%1>").arg(lineElement);
    const QString close = QStringLiteral("</cac:%1>\r\n").arg(lineElement);
    const qsizetype first = sample.indexOf(open);
    const qsizetype firstEnd = sample.indexOf(close, first) + close.size();
    const qsizetype lastEnd = sample.lastIndexOf(close) + close.size();
    const QString line = sample.mid(first, firstEnd - first);
    const QString idOne = QStringLiteral("<cbc:ID>1</cbc:ID>");
    QString lines;
    lines.reserve(line.size() * count);
    for (int i = 1; i <= count; ++i)
        lines += QString(line).replace(idOne, QStringLiteral("<cbc:ID>%1</cbc:ID>").arg(i));
    return (sample.left(first) + lines + sample.mid(lastEnd)).toUtf8();
}

// Best of three renderings; false when rendering fails.
bool timeRendering(const QByteArray& xml, const QByteArray& stylesheet, const QString& name,
                   int lines)
{
    qint64 best = -1;
    qsizetype pageSize = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const RenderResult result = transformBytes(xml, stylesheet, name);
        const qint64 elapsed = timer.elapsed();
        if (!result.ok) {
            std::fprintf(stderr, "rendering failed: %s\n", qPrintable(result.error));
            return false;
        }
        pageSize = result.html.size();
        best = best < 0 ? elapsed : std::min(best, elapsed);
    }
    std::printf("%5d lines: %6lld ms (document %lld KB, page %lld KB)\n", lines,
                static_cast<long long>(best), static_cast<long long>(xml.size() / 1024),
                static_cast<long long>(pageSize / 1024));
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray invoiceStylesheet = builtinStylesheet(DocumentKind::Invoice);
    std::printf("Rendering invoices through the built-in invoice stylesheet (best of 3 runs)\n");
    for (const int lines : {1000, 5000}) {
        if (!timeRendering(
                sampleWithLines(DocumentKind::Invoice, QStringLiteral("InvoiceLine"), lines),
                invoiceStylesheet, QStringLiteral("efatura.xslt"), lines))
            return 1;
    }
    const QByteArray despatchStylesheet = builtinStylesheet(DocumentKind::Despatch);
    std::printf("Rendering despatch advices through the built-in despatch stylesheet (best of 3 "
                "runs)\n");
    for (const int lines : {1000, 5000}) {
        if (!timeRendering(
                sampleWithLines(DocumentKind::Despatch, QStringLiteral("DespatchLine"), lines),
                despatchStylesheet, QStringLiteral("eirsaliye.xslt"), lines))
            return 1;
    }
    return 0;
}
