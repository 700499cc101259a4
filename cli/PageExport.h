#pragma once

#include "cli/CliArguments.h"
#include "preview/Renderer.h"

#include <QByteArray>
#include <QString>

namespace brisolt {
class PreviewWebView;
}

namespace brisolt::cli {

// Prepares the process for a headless web engine; call before the application object exists.
// Chooses the offscreen platform unless QT_QPA_PLATFORM is set (so no display is needed and
// nothing is shown), turns off Chromium's sandbox when running as root (it refuses to start
// otherwise), and lets the web view share its graphics contexts as the engine requires.
void prepareWebEngineEnvironment();

// The PDF and PNG bytes of a rendered page (empty when not asked for).
struct PageOutputs {
    QByteArray pdf;
    QByteArray png;
};

// The web half of `render`: shows the rendered page in a headless preview browser (the window's
// browser, with its scheme, profile and restrictions), waits until the page's script drew the QR
// code, and makes the PDF and the PNG the request asks for. It writes nothing itself.
class PageExport
{
public:
    // How long the page may take to load, and then to draw its QR code.
    static constexpr int kLoadTimeoutMs = 60000;
    static constexpr int kQrTimeoutMs = 15000;
    // The screenshot is at least this wide; a wider page gives a wider picture.
    static constexpr int kMinimumScreenshotWidth = 1000;
    // The largest picture made: a taller, wider or larger page is refused before anything is
    // taken. The picture is joined from pieces of at most kScreenshotPieceHeight pixels.
    static constexpr int kMaximumScreenshotWidth = 16384;
    static constexpr int kMaximumScreenshotHeight = 100000;
    static constexpr qint64 kMaximumScreenshotPixels = 120000000;
    static constexpr int kScreenshotPieceHeight = 4096;
    // The picture is taken zoomed in (up to kMaximumScreenshotZoom times) when the page's QR code
    // would otherwise have fewer than kMinimumPixelsPerModule pixels per module.
    static constexpr double kMinimumPixelsPerModule = 3.0;
    static constexpr int kMaximumScreenshotZoom = 4;

    // Shows `page` (the request's document as the renderer gave it) in a preview browser and
    // fills `outputs` with the PDF and the PNG the request asks for.
    bool run(const RenderRequest& request, const RenderResult& page, PageOutputs* outputs,
             QString* error);
};

// A PNG picture of the whole page the browser shows, at least kMinimumScreenshotWidth pixels
// wide: the browser is resized to the page and the picture taken from a frame drawn after the
// resize. Waits with local event loops.
bool screenshotPage(PreviewWebView& browser, QByteArray* png, QString* error);

} // namespace brisolt::cli
