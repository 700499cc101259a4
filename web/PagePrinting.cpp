#include "web/PagePrinting.h"

#include <QMarginsF>
#include <QPageSize>
#include <QPointer>
#include <QRectF>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace brisolt {

namespace {

// Rules for the printed page, put into the page just before it is printed (the stylesheets stay as
// they are; on screen nothing changes):
// - the line table's heading row moves into a <thead>, which the browser repeats on every page;
// - no table row is split across pages;
// - the notes and the credit line below them stay together, so no last page holds only the
//   credit line;
// - a page wider than the printable width is scaled down to fit it (its zoom is set for print
//   only), so no column is cut off.
const char* const kPrintRulesScript = R"((function (printableWidth) {
  var style = document.getElementById('brisolt-print-rules');
  if (!style) {
    var lines = document.getElementById('lineTable');
    if (lines && !lines.tHead && lines.tBodies.length > 0 && lines.tBodies[0].rows.length > 1) {
      var heading = lines.tBodies[0].rows[0];
      lines.createTHead().appendChild(heading);
    }
    var notes = document.getElementById('notesTable');
    if (notes && notes.parentNode && !notes.parentNode.classList.contains('brisolt-keep-together')) {
      var keep = document.createElement('div');
      keep.className = 'brisolt-keep-together';
      notes.parentNode.insertBefore(keep, notes);
      var last = document.getElementById('notesTable2');
      var node = notes;
      while (node) {
        var next = node.nextSibling;
        keep.appendChild(node);
        if (!last || node === last) break;
        node = next;
      }
    }
    style = document.createElement('style');
    style.id = 'brisolt-print-rules';
    (document.head || document.documentElement).appendChild(style);
  }
  var width = Math.max(document.documentElement.scrollWidth,
                       document.body ? document.body.scrollWidth : 0);
  var zoom = width > printableWidth ? printableWidth / width : 1;
  style.textContent = '@media print {'
    + ' tr, td, th { break-inside: avoid; page-break-inside: avoid; }'
    + ' thead { display: table-header-group; }'
    + ' .brisolt-keep-together { break-inside: avoid; page-break-inside: avoid; }'
    + ' .brisolt-keep-together > table { float: none; }'
    + (zoom < 1 ? ' html { zoom: ' + zoom + '; }' : '')
    + ' }';
  return zoom;
})(%1))";

} // namespace

void applyPrintRules(QWebEnginePage* page, const std::function<void(bool applied)>& done)
{
    // The printable width of pdfPageLayout() in CSS pixels (96 per inch).
    const QRectF printable = pdfPageLayout().paintRect(QPageLayout::Inch);
    const double printableWidth = printable.width() * 96.0;
    QPointer<QWebEnginePage> guard(page);
    page->runJavaScript(QString::fromLatin1(kPrintRulesScript).arg(printableWidth),
                        QWebEngineScript::ApplicationWorld, [guard, done](const QVariant& zoom) {
                            if (guard)
                                done(zoom.isValid());
                        });
}

QPageLayout pdfPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

} // namespace brisolt
