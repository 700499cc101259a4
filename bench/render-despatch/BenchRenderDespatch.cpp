// Times rendering large despatch advices through the built-in despatch stylesheet (with the
// customer block inserted, as the default design does). The stylesheet computes document-wide
// values once, so the time per line should stay flat as the line count grows.
//
//   bench_render_despatch [runs] [line counts...]     (default: 5 runs of 1000 and 5000 lines)

#include "engine/BlockReplace.h"
#include "engine/BuiltinResources.h"
#include "preview/Renderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>

#include <algorithm>
#include <cstdio>

using namespace brisolt;

namespace
{

// The built-in sample with its four lines replaced by `lines` copies of the first, numbered.
QByteArray despatchAdvice(int lines)
{
    const QString sample = builtinSample(DocumentKind::Despatch);
    const QString open = QStringLiteral("<cac:DespatchLine>");
    const QString close = QStringLiteral("</cac:DespatchLine>");
    const qsizetype first = sample.indexOf(open);
    const qsizetype firstEnd = sample.indexOf(close, first) + close.size();
    const qsizetype lastEnd = sample.lastIndexOf(close) + close.size();
    if (first < 0 || firstEnd < first || lastEnd < firstEnd)
        return QByteArray();
    const QString line = sample.mid(first, firstEnd - first);
    const QString id = QStringLiteral("<cbc:ID>1</cbc:ID>");
    const qsizetype idAt = line.indexOf(id);

    QString text = sample.left(first);
    text.reserve(sample.size() + lines * line.size());
    for (int i = 1; i <= lines; ++i) {
        text += line.left(idAt);
        text += QStringLiteral("<cbc:ID>%1</cbc:ID>").arg(i);
        text += QStringView(line).mid(idAt + id.size());
        text += QStringLiteral("\r\n\t");
    }
    text += QStringView(sample).mid(lastEnd);
    return text.toUtf8();
}

struct Stats {
    double min = 0;
    double median = 0;
};

template <typename F> Stats measure(int runs, F&& f)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        times.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return {times.first(), times.at(times.size() / 2)};
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    QList<int> counts;
    for (int i = 2; i < argc; ++i)
        counts.append(std::max(1, QByteArray(argv[i]).toInt()));
    if (counts.isEmpty())
        counts = {1000, 5000};

    const QByteArray stylesheet =
        replaceMarkedBlock(QString::fromUtf8(builtinStylesheet(DocumentKind::Despatch)),
                           QStringLiteral("<pnlAliciInfo_sol>"),
                           QStringLiteral("</pnlAliciInfo_sol>"),
                           customerFragment(DocumentKind::Despatch))
            .toUtf8();
    std::printf("despatch advice through the built-in stylesheet, %d runs\n", runs);
    for (int lines : counts) {
        const QByteArray xml = despatchAdvice(lines);
        if (xml.isEmpty()) {
            std::printf("the sample has no despatch lines to copy\n");
            return 1;
        }
        RenderResult result;
        const Stats stats = measure(runs, [&] { result = transformBytes(xml, stylesheet); });
        if (!result.ok) {
            std::printf("error: %s\n", qPrintable(result.error));
            return 1;
        }
        // Each line gives one row after the header row; shows that nothing was cut short.
        const qsizetype rows = result.html.count("<tr class=\"lineTableTr\">") - 1;
        std::printf("%6d lines (%7lld bytes): min %8.1f ms, median %8.1f ms, %.3f ms per line, "
                    "%lld line rows, %lld bytes of HTML\n",
                    lines, qint64(xml.size()), stats.min, stats.median, stats.min / lines,
                    qint64(rows), qint64(result.html.size()));
    }
    return 0;
}
