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
#include <QPixmap>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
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

// After a resize the page lays itself out again and the compositor delivers frames of the new
// size to the view some time later; no signal tells when. So a marker of an unlikely colour is
// put into the page's bottom right corner, the view is grabbed until the marker shows, and the
// marker is removed and the view grabbed until it is gone: that last picture is a frame drawn
// after the resize, without the marker.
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

bool screenshot(PreviewWebView& browser, QByteArray* png, QString* error)
{
    QWebEnginePage* page = browser.page();
    QWebEngineView& view = *browser.view();
    // The layout may change with the width, so measure again until the view fits the content.
    for (int round = 0; round < 5; ++round) {
        const QSize content = contentSize(page);
        if (content.isEmpty())
            return fail(error,
                        QStringLiteral("the rendered page has no size to take a picture of"));
        const QSize target(std::max(PageExport::kMinimumScreenshotWidth, content.width()),
                           content.height());
        if (target.height() > PageExport::kMaximumScreenshotHeight)
            return fail(error, QStringLiteral("the rendered page is %1 pixels tall; a picture can "
                                              "hold at most %2")
                                   .arg(target.height())
                                   .arg(PageExport::kMaximumScreenshotHeight));
        if (target == view.size())
            break;
        // The browser lays its web view out over all of itself.
        browser.resize(target);
    }
    const QImage image = grabCurrentFrame(view);
    if (image.isNull() || image.width() < PageExport::kMinimumScreenshotWidth)
        return fail(error, QStringLiteral("the picture of the page could not be taken"));
    QBuffer buffer(png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return fail(error, QStringLiteral("the picture of the page could not be encoded as PNG"));
    return true;
}

} // namespace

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

bool PageExport::run(const RenderRequest& request, const RenderResult& page, QString* error)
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
        QString text = QStringLiteral("the page's QR code was not drawn within %1 seconds")
                           .arg(kQrTimeoutMs / 1000);
        if (!browser.consoleMessages().isEmpty())
            text += QStringLiteral(" (page script: %1)").arg(browser.consoleMessages().first());
        return fail(error, text);
    }

    QByteArray pdf;
    if (!request.pdf.isEmpty()) {
        Pending<QByteArray> printed;
        printPageToPdf(browser.page(), printed.callback());
        printed.wait(kLoadTimeoutMs);
        pdf = printed.value();
        if (pdf.isEmpty())
            return fail(error, QStringLiteral("the page could not be printed to PDF"));
    }
    QByteArray png;
    if (!request.png.isEmpty() && !screenshot(browser, &png, error))
        return false;

    if (!request.pdf.isEmpty() && !writeFileAtomically(request.pdf, pdf).report(error))
        return false;
    if (!request.png.isEmpty() && !writeFileAtomically(request.png, png).report(error))
        return false;
    return true;
}

} // namespace brisolt::cli
