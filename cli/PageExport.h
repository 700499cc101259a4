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

// The web half of `render`: shows the rendered page in a headless preview browser (the window's
// browser, with its scheme, profile and restrictions), waits until
// the page's script drew the QR code, and writes the PDF and the PNG the request asks for. Nothing
// is written unless every requested output could be made.
class PageExport
{
public:
    // How long the page may take to load, and then to draw its QR code.
    static constexpr int kLoadTimeoutMs = 60000;
    static constexpr int kQrTimeoutMs = 15000;
    // The screenshot is at least this wide; a wider page gives a wider picture.
    static constexpr int kMinimumScreenshotWidth = 1000;
    // Taller pages than this cannot be grabbed in one picture.
    static constexpr int kMaximumScreenshotHeight = 16384;

    // Shows `page` (the request's document as the renderer gave it) in a preview browser.
    bool run(const RenderRequest& request, const RenderResult& page, QString* error);
};

// A PNG picture of the whole page the browser shows, at least kMinimumScreenshotWidth pixels
// wide: the browser is resized to the page and the picture taken from a frame drawn after the
// resize. Waits with local event loops.
bool screenshotPage(PreviewWebView& browser, QByteArray* png, QString* error);

} // namespace brisolt::cli
