#pragma once

#include "render/Renderer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace brisolt {

class PreviewWebView;

// The one step that turns a page of a preview browser into files, for every caller: the preview's
// "PDF olarak kaydet" and "Yazdır", the viewer's "Tümünü PDF olarak kaydet", `brisolt-cli render`
// and `brisolt-cli convert`. It shows the page (or takes the one on display), waits until the
// page's script drew its QR code, puts the print rules into the page, draws the page's QR code
// again at print resolution and makes the PDF and/or the PNG bytes. It writes nothing itself.
//
// A page is exported as a browser shows it: a script that fails (a QR library that throws "code
// length overflow") costs nothing but the QR code it would have drawn; the result names the
// script's message. The wait for the QR code ends at once when the page has no QR element or a
// script failed, and after kQrTimeoutMs at the latest.
//
// The QR redraw: a code the page's script drew from a known text (the text the page handed the
// common QR library, QRCode.js, noted by the browser before the library ran; else the text that
// library keeps in its element's title) is drawn again with the project's patched library, whole
// pixels per module at several times the page's resolution, at the same size and place. It shows
// in print and in the PNG only; on screen the page stays as the sender made it. A code the
// sender's library failed on is drawn from the text it was handed, when the text fits a QR code.
// A code already drawn at three or more picture pixels per page pixel (the built-in stylesheets'
// patched library draws four) is left as it is.
//
// A page made for printing (RenderResult::qrPicture: the built-in designs' QR code drawn as a
// picture at transform time, no script in the page) is printed at once: no wait, no redraw.

struct PageExportRequest {
    bool pdf = false;
    bool png = false;
};

// How long the steps of one export took, in milliseconds of wall-clock time (pages exported side by
// side share the processors, so their times overlap).
struct PageExportTimes {
    qint64 load = 0;    // from handing the page to the browser until it loaded: parsing, the page's
                        // scripts (the QR library among them), the first layout
    qint64 qrWait = 0;  // from the load until the page's QR code counted as drawn
    qint64 prepare = 0; // print rules and the QR redraw, its pictures decoded
    qint64 print = 0;   // printing to PDF (the print layout included)
    qint64 picture = 0; // taking the PNG
};

struct PageExportResult {
    bool ok = false;
    QString error; // why nothing was made (when !ok)
    // The exceptions the page's scripts left uncaught ("Error: code length overflow"); the page
    // was exported as it stands.
    QStringList scriptErrors;
    // The page has a QR element, but no code was drawn in it: not by its script, not again.
    bool qrMissing = false;
    int qrRedrawn = 0; // QR codes drawn again at print resolution
    QByteArray pdf;
    QByteArray png;
    PageExportTimes times;
};

namespace page_export {

// How long the page may take to load, to draw its QR code, and to be printed.
constexpr int kLoadTimeoutMs = 60000;
constexpr int kQrTimeoutMs = 15000;
constexpr int kPrintTimeoutMs = 60000;
// The PNG is at least this wide; a wider page gives a wider picture.
constexpr int kMinimumScreenshotWidth = 1000;
// The largest picture made: a taller, wider or larger page is refused before anything is taken.
// The picture is joined from pieces of at most kScreenshotPieceHeight pixels.
constexpr int kMaximumScreenshotWidth = 16384;
constexpr int kMaximumScreenshotHeight = 100000;
constexpr qint64 kMaximumScreenshotPixels = 120000000;
constexpr int kScreenshotPieceHeight = 4096;
// The picture is taken zoomed in (up to kMaximumScreenshotZoom times) when the page's QR code
// would otherwise have fewer than kMinimumPixelsPerModule pixels per module.
constexpr double kMinimumPixelsPerModule = 3.0;
constexpr int kMaximumScreenshotZoom = 4;

} // namespace page_export

using PageExportDone = std::function<void(const PageExportResult& result)>;

// Shows `page` in `browser` (as showRendered() does, `documentNumber` with it), then exports it
// as exportShownPage() does. The browser should be hidden (Qt::WA_DontShowOnScreen) and shown,
// and have no scroll bars when a PNG is asked for; exportBrowserSetup() does that.
void exportRenderedPage(PreviewWebView* browser, const RenderResult& page,
                        const QString& documentNumber, PageExportRequest what,
                        const PageExportDone& done);

// Exports the page `browser` has loaded. `done` is called exactly once, later, from the event
// loop; never when the browser was destroyed first. A PNG is taken with local event loops (the
// view is resized and grabbed until a frame after each change shows), so callers should not hold
// state a nested event loop could change.
void exportShownPage(PreviewWebView* browser, PageExportRequest what, const PageExportDone& done);

// The same steps short of the bytes: the page on display is readied for printing (QR code waited
// for, print rules, QR redraw). `done` as above, with ok and the warnings filled in.
void preparePageForPrinting(PreviewWebView* browser, const PageExportDone& done);

// A browser made for exports: hidden from the screen but shown, without scroll bars, at the
// picture's least width.
void exportBrowserSetup(PreviewWebView* browser);

// One Turkish line for the warnings of a result ("sayfanın betiği hata verdi, sayfa olduğu gibi
// alındı; ... Ayrıntı: Error: ..."), the script's own message last; empty when there are none.
QString exportWarningText(const PageExportResult& result);

} // namespace brisolt
