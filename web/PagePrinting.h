#pragma once

#include <QPageLayout>

#include <functional>

class QWebEnginePage;

namespace brisolt {

// The print rules and the page layout of everything the tool prints (see PageExport.h for the
// whole step from a shown page to PDF or PNG bytes). Callbacks run on the page's thread; none runs
// after the page was destroyed.

// Puts the tool's print rules into the shown page (the line table's heading repeated on every
// page, no row split across pages, the notes kept with the credit line, a page wider than the
// printable width of pdfPageLayout() scaled to fit). They bear on printing only; the page on
// screen stays as it is. `done(false)` when the page's script could not run.
void applyPrintRules(QWebEnginePage* page, const std::function<void(bool applied)>& done);

// A4 portrait with 10 mm margins: the layout of every PDF the tool writes.
QPageLayout pdfPageLayout();

} // namespace brisolt
