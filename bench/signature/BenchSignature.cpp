// Times signature verification: one signed invoice verified many times in a row and from two
// threads at once, and the same invoice grown by repeating its lines, to show that the time
// follows the document's size.
//
//   bench_signature [signed-document.xml] [runs]
//
// Without a file it uses the authority's basic invoice (tests/data/ubl-tr-samples), whose
// signature is checked in full although it no longer matches (the document was edited).

#include "signature/SignatureVerification.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <thread>
#include <vector>

using brisolt::validation::statusName;
using brisolt::validation::verifySignature;

namespace {

double secondsFor(int runs, int threads, const QByteArray& xml)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> workers;
    workers.reserve(size_t(threads));
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < runs / threads; ++i)
                verifySignature(xml);
        });
    }
    for (std::thread& w : workers)
        w.join();
    return timer.nsecsElapsed() / 1e9;
}

// The invoice with its lines repeated `times` times in all.
QByteArray grown(const QByteArray& xml, int times)
{
    const qsizetype first = xml.indexOf("<cac:InvoiceLine>");
    const qsizetype last = xml.lastIndexOf("</cac:InvoiceLine>");
    if (first < 0 || last < 0 || times <= 1)
        return xml;
    const qsizetype end = last + qsizetype(sizeof("</cac:InvoiceLine>") - 1);
    const QByteArray lines = xml.mid(first, end - first);
    QByteArray out = xml.left(end);
    for (int i = 1; i < times; ++i)
        out += lines;
    out += xml.mid(end);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString path = args.size() > 1 ? args.at(1)
                                         : QStringLiteral(BRISOLT_TEST_DATA_DIR
                                                          "/ubl-tr-samples/1_TEMEL_FATURA.xml");
    const int runs = args.size() > 2 ? args.at(2).toInt() : 40;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return 2;
    }
    const QByteArray xml = file.readAll();
    std::printf("%s: %s (%s)\n", qPrintable(path),
                qPrintable(statusName(verifySignature(xml).status)),
                qPrintable(verifySignature(xml).reason));

    for (int threads : {1, 2}) {
        const double s = secondsFor(runs, threads, xml);
        std::printf("%d verifications, %d thread(s): %.3f s, %.1f documents/s, %.2f ms each\n",
                    runs, threads, s, runs / s, s * 1000 / runs);
    }
    for (int times : {1, 10, 100, 1000, 4000}) {
        const QByteArray big = grown(xml, times);
        const double s = secondsFor(5, 1, big) / 5;
        std::printf("lines x%-4d %8.2f MB: %8.2f ms, %.1f ms/MB\n", times, big.size() / 1e6,
                    s * 1000, s * 1000 / (big.size() / 1e6));
    }
    return 0;
}
