#include "cli/PageExport.h"

#include "base/FileIo.h"
#include "preview/web/PagePrinting.h"
#include "preview/web/PreviewWebView.h"
#include "preview/web/WebEngineStartup.h"
#include "ui/WindowFonts.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace brisolt::cli {

namespace {

// The result of an asynchronous call, waited for with a local event loop. The callback holds the
// state it writes to, so a result that arrives after the wait gave up is dropped safely.
template <typename T> class Pending
{
public:
    std::function<void(const T&)> callback() const
    {
        return [state = m_state](const T& value) {
            state->value = value;
            state->finished = true;
            if (state->loop)
                state->loop->quit();
        };
    }
    // False when the time ran out first.
    bool wait(int timeoutMs)
    {
        if (!m_state->finished) {
            QEventLoop loop;
            m_state->loop = &loop;
            QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
            loop.exec();
            m_state->loop = nullptr;
        }
        return m_state->finished;
    }
    const T& value() const { return m_state->value; }

private:
    struct State {
        T value{};
        bool finished = false;
        QEventLoop* loop = nullptr;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

void pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QVariant evaluate(QWebEnginePage* page, const QString& script)
{
    Pending<QVariant> result;
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld, result.callback());
    result.wait(PageExport::kLoadTimeoutMs);
    return result.value();
}

QSize contentSize(QWebEnginePage* page)
{
    const QVariantList size =
        evaluate(page, QStringLiteral(
                           "(function () { var d = document.documentElement, b = document.body;"
                           " return [Math.max(d.scrollWidth, b ? b.scrollWidth : 0),"
                           " Math.max(d.scrollHeight, b ? b.scrollHeight : 0)]; })()"))
            .toList();
    if (size.size() != 2)
        return QSize();
    return QSize(size.at(0).toInt(), size.at(1).toInt());
}

// The zoom at which the QR code's modules get at least kMinimumPixelsPerModule pixels each: the
// module count is read from the code's canvas (the finder pattern in its top left corner is seven
// modules wide), its size on the page from the element shown.
int qrZoom(QWebEnginePage* page)
{
    const QVariantList measured = evaluate(page, QStringLiteral(R"((function () {
  var box = document.getElementById('qrcode');
  var canvas = box && box.querySelector('canvas');
  if (!canvas || !(canvas.width > 0 && canvas.height > 0)) return [];
  var shown = box.querySelector('img');
  if (!shown || shown.style.display === 'none') shown = canvas;
  var width = shown.getBoundingClientRect().width;
  var row = canvas.getContext('2d').getImageData(0, 0, canvas.width, 1).data;
  var run = 0;
  while (run < canvas.width && row[run * 4] + row[run * 4 + 1] + row[run * 4 + 2] < 384) ++run;
  return run > 0 ? [canvas.width * 7 / run, width] : [];
})())"))
                                      .toList();
    if (measured.size() != 2)
        return 1;
    const double modules = measured.at(0).toDouble();
    const double width = measured.at(1).toDouble();
    if (modules < 21 || width <= 0)
        return 1;
    const double zoom = std::ceil(PageExport::kMinimumPixelsPerModule * modules / width);
    return int(std::clamp(zoom, 1.0, double(PageExport::kMaximumScreenshotZoom)));
}

bool fitsPicture(QSize size)
{
    return size.width() <= PageExport::kMaximumScreenshotWidth &&
           size.height() <= PageExport::kMaximumScreenshotHeight &&
           qint64(size.width()) * size.height() <= PageExport::kMaximumScreenshotPixels;
}

// After a resize or a scroll the page lays itself out again and the compositor delivers frames of
// the new state to the view some time later; no signal tells when. So a marker of an unlikely
// colour is put into the view's bottom right corner, the view is grabbed until the marker shows,
// and the marker is removed and the view grabbed until it is gone: that last picture is a frame
// drawn after the change, without the marker.
const QRgb kMarkerColour = qRgb(1, 254, 3);
const char* const kAddMarker = R"((function () {
  var m = document.createElement('div');
  m.id = 'brisolt-frame-marker';
  m.style.cssText = 'position:fixed;right:0;bottom:0;width:8px;height:8px;margin:0;padding:0;'
    + 'border:0;background:rgb(1,254,3);z-index:2147483647;pointer-events:none';
  document.documentElement.appendChild(m);
  return true;
})())";
const char* const kRemoveMarker = R"((function () {
  var m = document.getElementById('brisolt-frame-marker');
  if (m) m.remove();
  return true;
})())";

bool markerShown(const QImage& image, QSize size)
{
    return image.size() == size &&
           image.pixel(size.width() - 3, size.height() - 3) == kMarkerColour;
}

// Grabs the view until `accept` holds for the picture; returns the last picture, or a null
// picture when the time is up.
template <typename Accept> QImage grabUntil(QWidget& view, Accept accept)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < PageExport::kQrTimeoutMs) {
        QImage image = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (accept(image))
            return image;
        pause(20);
    }
    return QImage();
}

QImage grabCurrentFrame(QWebEngineView& view)
{
    const QSize size = view.size();
    evaluate(view.page(), QString::fromLatin1(kAddMarker));
    if (grabUntil(view, [size](const QImage& i) { return markerShown(i, size); }).isNull())
        return QImage();
    evaluate(view.page(), QString::fromLatin1(kRemoveMarker));
    return grabUntil(view,
                     [size](const QImage& i) { return i.size() == size && !markerShown(i, size); });
}

QString tooLarge(QSize size)
{
    return QStringLiteral("the rendered page is %1 x %2 pixels; a picture can be at most %3 "
                          "pixels wide, %4 pixels tall and %5 million pixels in all")
        .arg(size.width())
        .arg(size.height())
        .arg(PageExport::kMaximumScreenshotWidth)
        .arg(PageExport::kMaximumScreenshotHeight)
        .arg(PageExport::kMaximumScreenshotPixels / 1000000);
}

// Sizes the browser for a picture of the whole page at `zoom` and returns the picture's size in
// pixels (the page's size in CSS pixels times the zoom, at least kMinimumScreenshotWidth wide), or
// an empty size with `error` set. The view is never made larger than the picture may be.
QSize preparePicture(PreviewWebView& browser, int zoom, QString* error)
{
    QWebEnginePage* page = browser.page();
    page->setZoomFactor(zoom);
    QSize picture;
    // The layout may change with the width, so measure again until the view fits the content.
    for (int round = 0; round < 5; ++round) {
        const QSize content = contentSize(page);
        if (content.isEmpty()) {
            fail(error, QStringLiteral("the rendered page has no size to take a picture of"));
            return QSize();
        }
        picture = QSize(std::max(PageExport::kMinimumScreenshotWidth, content.width()) * zoom,
                        content.height() * zoom);
        if (!fitsPicture(picture)) {
            fail(error, tooLarge(picture));
            return QSize();
        }
        // Pieces are whole multiples of the zoom, so every piece starts at a whole CSS pixel.
        const QSize view(
            picture.width(),
            std::min(picture.height(), PageExport::kScreenshotPieceHeight / zoom * zoom));
        if (view == browser.size())
            break;
        // The browser lays its web view out over all of itself.
        browser.resize(view);
    }
    return picture;
}

} // namespace

bool screenshotPage(PreviewWebView& browser, QByteArray* png, QString* error)
{
    QWebEnginePage* page = browser.page();
    QWebEngineView& view = *browser.view();
    int zoom = qrZoom(page);
    QSize picture;
    // A page too large for the zoomed picture is taken at a smaller zoom, down to none.
    for (;; --zoom) {
        QString reason;
        picture = preparePicture(browser, zoom, &reason);
        if (picture.isValid() && !picture.isEmpty())
            break;
        if (zoom == 1)
            return fail(error, reason);
    }

    QImage joined(picture, QImage::Format_RGB888);
    if (joined.isNull())
        return fail(error, QStringLiteral("no memory for a picture of %1 x %2 pixels")
                               .arg(picture.width())
                               .arg(picture.height()));
    joined.fill(Qt::white);
    QPainter painter(&joined);
    const int pieceHeight = view.height();
    for (int top = 0; top < picture.height(); top += pieceHeight) {
        // The last piece ends with the page: it is scrolled up and overlaps the one before.
        const int scrolled = std::min(top, picture.height() - pieceHeight);
        const int cssTop = scrolled / zoom;
        const QVariant at =
            evaluate(page, QStringLiteral("window.scrollTo(0, %1); window.scrollY").arg(cssTop));
        if (at.toInt() != cssTop)
            return fail(error, QStringLiteral("the rendered page could not be scrolled to %1 for "
                                              "its picture")
                                   .arg(cssTop));
        const QImage frame = grabCurrentFrame(view);
        if (frame.isNull() || frame.width() != picture.width())
            return fail(error, QStringLiteral("the picture of the page could not be taken"));
        const int skip = top - scrolled;
        painter.drawImage(QPoint(0, top), frame, QRect(0, skip, frame.width(), pieceHeight - skip));
    }
    painter.end();
    evaluate(page, QStringLiteral("window.scrollTo(0, 0); true"));
    page->setZoomFactor(1.0);

    QBuffer buffer(png);
    buffer.open(QIODevice::WriteOnly);
    if (!joined.save(&buffer, "PNG"))
        return fail(error, QStringLiteral("the picture of the page could not be encoded as PNG"));
    return true;
}

void prepareWebEngineEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Standard error carries the tool's own messages only, so running without the sandbox as
    // root goes unsaid here.
    prepareWebEngineStartup();
    // The pages' Tahoma, as the window's preview shows them.
    addTahomaToFontconfig();
}

bool PageExport::run(const RenderRequest& request, const RenderResult& page, PageOutputs* outputs,
                     QString* error)
{
    PreviewWebView browser;
    browser.setAttribute(Qt::WA_DontShowOnScreen);
    // The picture is of the whole page, so the view grows to the page and needs no scroll bars.
    browser.page()->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    browser.resize(kMinimumScreenshotWidth, 600);
    browser.show();

    Pending<bool> loaded;
    QObject::connect(&browser, &PreviewWebView::pageLoaded, &browser, loaded.callback());
    browser.showRendered(page);
    if (!loaded.wait(kLoadTimeoutMs))
        return fail(error, QStringLiteral("the rendered page did not load within %1 seconds")
                               .arg(kLoadTimeoutMs / 1000));
    if (!loaded.value())
        return fail(error, QStringLiteral("the rendered page could not be loaded"));

    Pending<bool> drawn;
    whenQrCodeDrawn(browser.page(), kQrTimeoutMs, drawn.callback());
    if (!drawn.wait(kQrTimeoutMs + kLoadTimeoutMs) || !drawn.value()) {
        QString text = QStringLiteral("QR kodu çizilemedi: the page's QR code was not drawn "
                                      "within %1 seconds")
                           .arg(kQrTimeoutMs / 1000);
        if (!browser.consoleMessages().isEmpty())
            text += QStringLiteral(" (page script: %1)").arg(browser.consoleMessages().first());
        return fail(error, text);
    }

    if (!request.pdf.isEmpty()) {
        Pending<QByteArray> printed;
        printPageToPdf(browser.page(), printed.callback());
        printed.wait(kLoadTimeoutMs);
        outputs->pdf = printed.value();
        if (outputs->pdf.isEmpty())
            return fail(error, QStringLiteral("the page could not be printed to PDF"));
    }
    if (!request.png.isEmpty() && !screenshotPage(browser, &outputs->png, error))
        return false;
    return true;
}

} // namespace brisolt::cli
