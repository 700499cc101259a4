#pragma once

#include <QByteArray>
#include <QPageLayout>

#include <functional>

class QWebEnginePage;

namespace brisolt {

// Steps shared by everything that turns a shown preview page into a file: waiting for the page's
// QR code, which the page's own script draws after the load has finished, and printing to PDF.
// Callbacks run on the page's thread; none runs after the page was destroyed.

// Calls `done(true)` once the QR code inside the page's "#qrcode" element is drawn (a canvas or a
// table of cells with dark pixels in it, and the picture the QR library makes of the canvas fully
// decoded), or at once when the page has no such element; calls `done(false)` when it is still not
// drawn after `timeoutMs` (also when the library failed and left the element empty or blank).
void whenQrCodeDrawn(QWebEnginePage* page, int timeoutMs,
                     const std::function<void(bool drawn)>& done);

// Puts the tool's print rules into the shown page (the line table's heading repeated on every
// page, no row split across pages, the notes kept with the credit line, a page wider than the
// printable width of pdfPageLayout() scaled to fit). They bear on printing only; the page on
// screen stays as it is. `done(false)` when the page's script could not run.
void applyPrintRules(QWebEnginePage* page, const std::function<void(bool applied)>& done);

// A4 portrait with 10 mm margins: the layout of every PDF the tool writes.
QPageLayout pdfPageLayout();

// Prints the page with the print rules applied to PDF bytes in `pdfPageLayout()`; `done` receives
// empty bytes when printing failed.
void printPageToPdf(QWebEnginePage* page, const std::function<void(const QByteArray& pdf)>& done);

} // namespace brisolt
