#include "preview/web/PagePrinting.h"

#include <QElapsedTimer>
#include <QMarginsF>
#include <QPageSize>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <memory>

namespace brisolt {

namespace {

// The QR library draws on a canvas, then puts a PNG of it into an <img> and hides the canvas; the
// image decodes asynchronously, so a canvas already hidden behind an undecoded image is not drawn
// yet. A code counts as drawn only when the canvas (or the table of cells the library draws where
// there is no canvas) holds dark pixels: when the library throws, for example on a text too long
// for any QR version, it leaves an empty canvas or nothing at all.
const char* const kQrStateScript = R"((function () {
  var box = document.getElementById('qrcode');
  if (!box) return 'none';
  function dark(r, g, b, a) { return a > 127 && r + g + b < 384; }
  var img = box.querySelector('img');
  if (img && img.getAttribute('src') && !(img.complete && img.naturalWidth > 0))
    return 'waiting';
  var canvas = box.querySelector('canvas');
  if (canvas) {
    if (!(canvas.width > 0 && canvas.height > 0)) return 'waiting';
    var data;
    try {
      data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    } catch (e) {
      return 'waiting';
    }
    for (var i = 0; i < data.length; i += 4)
      if (dark(data[i], data[i + 1], data[i + 2], data[i + 3]))
        return (img && img.getAttribute('src')) || canvas.style.display !== 'none'
          ? 'drawn' : 'waiting';
    return 'waiting';
  }
  var cells = box.querySelectorAll('td');
  for (var j = 0; j < cells.length; ++j) {
    var c = getComputedStyle(cells[j]).backgroundColor.match(/[0-9.]+/g);
    if (c && c.length >= 3 && dark(+c[0], +c[1], +c[2], c.length > 3 ? +c[3] * 255 : 255))
      return 'drawn';
  }
  return 'waiting';
})())";

constexpr int kPollIntervalMs = 50;

void pollQrState(const QPointer<QWebEnginePage>& page, const std::shared_ptr<QElapsedTimer>& clock,
                 int timeoutMs, const std::function<void(bool)>& done)
{
    if (!page)
        return;
    page->runJavaScript(QString::fromLatin1(kQrStateScript),
                        [page, clock, timeoutMs, done](const QVariant& result) {
                            if (!page)
                                return;
                            const QString state = result.toString();
                            if (state == u"none" || state == u"drawn") {
                                done(true);
                                return;
                            }
                            if (clock->elapsed() >= timeoutMs) {
                                done(false);
                                return;
                            }
                            QTimer::singleShot(kPollIntervalMs, page.data(),
                                               [=] { pollQrState(page, clock, timeoutMs, done); });
                        });
}

} // namespace

void whenQrCodeDrawn(QWebEnginePage* page, int timeoutMs,
                     const std::function<void(bool drawn)>& done)
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    pollQrState(QPointer<QWebEnginePage>(page), clock, timeoutMs, done);
}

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

void printPageToPdf(QWebEnginePage* page, const std::function<void(const QByteArray& pdf)>& done)
{
    QPointer<QWebEnginePage> guard(page);
    applyPrintRules(page, [guard, done](bool applied) {
        if (!guard)
            return;
        if (!applied) {
            done(QByteArray());
            return;
        }
        guard->printToPdf(done, pdfPageLayout());
    });
}

} // namespace brisolt
