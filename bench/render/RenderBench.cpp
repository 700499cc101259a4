// Rendering time of large invoices through the built-in invoice stylesheet. The line rows use only
// relative paths and values computed once per document, so the time should grow linearly with the
// number of lines.
#include "engine/BuiltinResources.h"
#include "preview/Renderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace brisolt;

namespace
{

// The built-in sample with its lines replaced by `count` copies of its first line.
QByteArray invoiceWithLines(int count)
{
    const QString sample = builtinSample(DocumentKind::Invoice);
    const QString open = QStringLiteral("\t<cac:InvoiceLine>");
    const QString close = QStringLiteral("</cac:InvoiceLine>\r\n");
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

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QByteArray stylesheet = builtinStylesheet(DocumentKind::Invoice);
    std::printf("Rendering invoices through the built-in invoice stylesheet (best of 3 runs)\n");
    for (const int lines : {1000, 5000}) {
        const QByteArray xml = invoiceWithLines(lines);
        qint64 best = -1;
        qsizetype pageSize = 0;
        for (int run = 0; run < 3; ++run) {
            QElapsedTimer timer;
            timer.start();
            const RenderResult result =
                transformBytes(xml, stylesheet, QStringLiteral("efatura.xslt"));
            const qint64 elapsed = timer.elapsed();
            if (!result.ok) {
                std::fprintf(stderr, "rendering failed: %s\n", qPrintable(result.error));
                return 1;
            }
            pageSize = result.html.size();
            best = best < 0 ? elapsed : std::min(best, elapsed);
        }
        std::printf("%5d lines: %6lld ms (document %lld KB, page %lld KB)\n", lines,
                    static_cast<long long>(best), static_cast<long long>(xml.size() / 1024),
                    static_cast<long long>(pageSize / 1024));
    }
    return 0;
}
