// Times the renderer: an invoice of many lines through a stylesheet that formats every amount
// with format-number() and looks values up with '//' paths, as invoice stylesheets do; and how
// long runaway stylesheets run before the default limits end them.
//
//   bench_renderer [lines] [runs]

#include "render/Renderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>

using namespace brisolt;

namespace {

QByteArray invoice(int lines)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\" "
                     "xmlns:cac=\"urn:cac\" xmlns:cbc=\"urn:cbc\">\n"
                     "<cbc:ID>GIB2024000000001</cbc:ID>\n";
    // Each line is appended to the same buffer, so the document's size grows linearly with
    // `lines`.
    for (int i = 1; i <= lines; ++i) {
        const QByteArray n = QByteArray::number(i);
        xml += "<cac:InvoiceLine><cbc:ID>" + n +
               "</cbc:ID>"
               "<cbc:InvoicedQuantity unitCode=\"C62\">" +
               QByteArray::number(i % 17 + 0.5) +
               "</cbc:InvoicedQuantity><cbc:LineExtensionAmount currencyID=\"TRY\">" +
               QByteArray::number(i * 1234.56, 'f', 2) +
               "</cbc:LineExtensionAmount><cac:Item><cbc:Name>Ürün " + n +
               "</cbc:Name></cac:Item><cac:Price><cbc:PriceAmount currencyID=\"TRY\">" +
               QByteArray::number(i * 12.3456, 'f', 4) +
               "</cbc:PriceAmount></cac:Price></cac:InvoiceLine>\n";
    }
    return xml + "</Invoice>\n";
}

// Prefix n1 names the invoice's default namespace, so the '//n1:Invoice' paths match; the xsl:if
// in each row searches the whole document again for every line, and NaN="" turns a value that is
// not a number into empty text.
const QByteArray kStylesheet = R"xsl(<?xml version="1.0" encoding="UTF-8"?>
<xsl:stylesheet version="2.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
    xmlns:n1="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"
    xmlns:cac="urn:cac" xmlns:cbc="urn:cbc" exclude-result-prefixes="n1 cac cbc">
<xsl:output method="html" encoding="UTF-8"/>
<xsl:decimal-format name="european" decimal-separator="," grouping-separator="." NaN=""/>
<xsl:template match="/">
<html><body><p><xsl:value-of select="//n1:Invoice/cbc:ID"/></p><table>
<xsl:for-each select="//n1:Invoice/cac:InvoiceLine">
<tr><td><xsl:value-of select="cbc:ID"/></td><td><xsl:value-of select="cac:Item/cbc:Name"/></td>
<td><xsl:value-of select="format-number(cbc:InvoicedQuantity, '###.###,####', 'european')"/>
<xsl:if test="cbc:InvoicedQuantity/@unitCode = 'C62'"> Adet</xsl:if></td>
<td><xsl:value-of select="format-number(cac:Price/cbc:PriceAmount, '###.##0,########', 'european')"/></td>
<td><xsl:value-of select="format-number(cbc:LineExtensionAmount, '###.##0,00', 'european')"/>
<xsl:if test="//n1:Invoice/cbc:ID"> TL</xsl:if></td></tr>
</xsl:for-each></table></body></html>
</xsl:template>
</xsl:stylesheet>
)xsl";

// An unreadable fixture gives an empty byte array, which is passed on to transformBytes as the
// stylesheet.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(BRISOLT_TEST_DATA_DIR "/renderer/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Times `runs` calls in milliseconds from the nanosecond clock and returns the middle of the
// sorted times; for an even count this is the upper middle one (4 runs give index 2). main keeps
// `runs` at least 1, so the list is never empty.
template <typename F> double medianMs(int runs, F&& f)
{
    QList<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        f();
        times << timer.nsecsElapsed() / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // atoi reads text that is not a number as 0, which max raises to 1.
    const int lines = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    const QByteArray xml = invoice(lines);
    RenderResult result;
    // `result` is captured by reference, so after timing it holds the last run's result, whose ok
    // flag and page size are printed.
    const double invoiceMs = medianMs(runs, [&] { result = transformBytes(xml, kStylesheet); });
    std::printf("invoice, %d lines (%lld kB): %.1f ms median of %d, ok=%d, page %lld kB\n", lines,
                qlonglong(xml.size() / 1024), invoiceMs, runs, int(result.ok),
                qlonglong(result.html.size() / 1024));

    // A small input of 300 empty children, so the time of the runaway stylesheets comes from the
    // stylesheets and not from the document.
    QByteArray small = "<r>";
    for (int i = 0; i < 300; ++i)
        small += "<a/>";
    small += "</r>";
    for (const char* name :
         {"endless-recursion.xslt", "branching-recursion.xslt", "xpath-blowup.xslt"}) {
        // One run per fixture; the time covers the run until it ends on its own or the limits end
        // it with an error.
        const double ms =
            medianMs(1, [&] { result = transformBytes(small, fixture(name), QString()); });
        std::printf("%s with the default limits: %.1f ms, ok=%d%s\n", name, ms, int(result.ok),
                    result.ok ? "" : " (ended with an error)");
    }
    return 0;
}
