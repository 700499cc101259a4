#include "web/PageExport.h"

#include "base/Result.h"
#include "web/PagePrinting.h"
#include "web/PreviewWebView.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>
#include <memory>

namespace brisolt {

using namespace page_export;

namespace {

// ---- Waiting for the page's QR code ----------------------------------------------------------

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
// How long a script's result is waited for before the script is run again (see evaluate()).
constexpr int kEvaluateRetryMs = 2000;

// ---- Drawing the page's QR codes again ---------------------------------------------------------

// Runs in the tool's own script world (the page's scripts cannot see it or its library) with the
// patched QR library in front of it (%1). Every element that names the text of a code the page's
// script drew (data-brisolt-qr-text, noted by the browser when the page handed the text to its QR
// library; else the title QRCode.js keeps on its element, when a canvas or table of it is there)
// gets the code again as a picture of the size the sender's code is shown at, right after it. The
// rules (a style element of their own) show the new picture instead of the sender's in print, and
// on screen only while the page is captured (class brisolt-qr-capture on the root element).
const char* const kQrRedrawScript = R"((function () {
%1
  var result = { redrawn: 0, sharp: 0, failed: [] };
  if (typeof QRCode !== 'function') { result.failed.push('no QR library'); return result; }
  if (!document.getElementById('brisolt-qr-rules')) {
    var style = document.createElement('style');
    style.id = 'brisolt-qr-rules';
    style.textContent = '.brisolt-print-qr { display: none !important; }'
      + ' @media print {'
      + ' .brisolt-sender-qr { display: none !important; }'
      + ' .brisolt-print-qr.brisolt-block { display: block !important; }'
      + ' .brisolt-print-qr.brisolt-inline { display: inline-block !important; } }'
      + ' html.brisolt-qr-capture .brisolt-sender-qr { display: none !important; }'
      + ' html.brisolt-qr-capture .brisolt-print-qr.brisolt-block { display: block !important; }'
      + ' html.brisolt-qr-capture .brisolt-print-qr.brisolt-inline'
      + ' { display: inline-block !important; }';
    (document.head || document.documentElement).appendChild(style);
  }
  function drawnPart(box) {
    for (var c = box.firstElementChild; c; c = c.nextElementSibling) {
      var tag = c.tagName;
      if (tag !== 'CANVAS' && tag !== 'IMG' && tag !== 'TABLE') continue;
      if (c.classList.contains('brisolt-print-qr')) continue;
      if (getComputedStyle(c).display === 'none') continue;
      var r = c.getBoundingClientRect();
      if (r.width > 0 && r.height > 0) return c;
    }
    return null;
  }
  // A code drawn with several pixels per displayed pixel (the patched library of the built-in
  // stylesheets draws at least four) already has print resolution.
  function sharp(shown) {
    var drawn = shown.tagName === 'CANVAS' ? shown.width
      : shown.tagName === 'IMG' ? shown.naturalWidth : 0;
    return drawn >= 3 * shown.getBoundingClientRect().width;
  }
  function hasLibraryPart(box) {
    for (var c = box.firstElementChild; c; c = c.nextElementSibling)
      if (c.tagName === 'CANVAS' || c.tagName === 'TABLE') return true;
    return false;
  }
  var boxes = document.querySelectorAll('[data-brisolt-qr-text], [title]');
  for (var i = 0; i < boxes.length; ++i) {
    var box = boxes[i];
    var text = box.getAttribute('data-brisolt-qr-text');
    if (text === null) {
      if (!box.title || !hasLibraryPart(box)) continue;
      text = box.title;
    }
    if (!text || box.querySelector(':scope > .brisolt-print-qr')) continue;
    var shown = drawnPart(box);
    if (shown && sharp(shown)) { result.sharp++; continue; }
    var width, height;
    if (shown) {
      var rect = shown.getBoundingClientRect();
      width = rect.width; height = rect.height;
    } else {
      // The library failed before it drew: the code takes the size the page asked for.
      width = height = 128;
    }
    var level = parseInt(box.getAttribute('data-brisolt-qr-level'), 10);
    if (!(level >= 0 && level <= 3)) level = QRCode.CorrectLevel.H;
    var holder = document.createElement('div');
    var made;
    try {
      made = new QRCode(holder, { text: text, width: Math.max(1, Math.round(width)),
        height: Math.max(1, Math.round(height)), correctLevel: level,
        colorDark: '#000000', colorLight: '#ffffff' });
    } catch (e) {
      result.failed.push(String(e && e.message || e));
      continue;
    }
    var canvas = holder.querySelector('canvas');
    if (!canvas) { result.failed.push('no canvas'); continue; }
    var picture = document.createElement('img');
    var display = shown ? getComputedStyle(shown).display : 'block';
    picture.className = 'brisolt-print-qr '
      + (display.indexOf('inline') === 0 ? 'brisolt-inline' : 'brisolt-block');
    picture.alt = '';
    if (made._oQRCode && typeof made._oQRCode.getModuleCount === 'function')
      picture.setAttribute('data-brisolt-modules', String(made._oQRCode.getModuleCount()));
    picture.style.width = width + 'px';
    picture.style.height = height + 'px';
    picture.style.imageRendering = 'pixelated';
    if (shown) {
      var s = getComputedStyle(shown);
      picture.style.margin = s.margin;
      picture.style.verticalAlign = s.verticalAlign;
      picture.style.cssFloat = s.cssFloat;
      shown.classList.add('brisolt-sender-qr');
    }
    picture.src = canvas.toDataURL('image/png');
    box.insertBefore(picture, shown ? shown.nextSibling : null);
    result.redrawn++;
  }
  return result;
})())";

// True once every redrawn picture is decoded.
const char* const kRedrawnDecodedScript = R"((function () {
  var pictures = document.querySelectorAll('.brisolt-print-qr');
  for (var i = 0; i < pictures.length; ++i)
    if (!(pictures[i].complete && pictures[i].naturalWidth > 0)) return false;
  return true;
})())";

QString qrLibrarySource()
{
    static const QString source = [] {
        QFile file(QStringLiteral(":/builtin/qrcode/qrcode.min.js"));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        return QString::fromUtf8(file.readAll());
    }();
    return source;
}

// ---- Taking the picture ----------------------------------------------------------------------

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

// Runs a script in the page and waits for its result, at most kLoadTimeoutMs; a null result when
// none came or the page went. On a busy machine the engine has been seen to leave a call made from
// a nested event loop unanswered until that loop ends, while the same call made again is answered
// at once (it wakes the engine's work queue). So a call with no answer within
// kEvaluateRetryMs is made again: every script run through here must give the same result when it
// runs twice.
QVariant evaluate(QWebEnginePage* page, const QString& script)
{
    const QPointer<QWebEnginePage> alive(page);
    QElapsedTimer clock;
    clock.start();
    Pending<QVariant> result;
    while (alive) {
        page->runJavaScript(script, QWebEngineScript::ApplicationWorld, result.callback());
        const qint64 left = kLoadTimeoutMs - clock.elapsed();
        if (result.wait(int(std::min<qint64>(kEvaluateRetryMs, left))) ||
            clock.elapsed() >= kLoadTimeoutMs)
            break;
    }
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
// module count of a code drawn again is known; else it is read from the code's canvas (the finder
// pattern in its top left corner is seven modules wide), its size on the page from the element
// shown.
int qrZoom(QWebEnginePage* page)
{
    const QVariantList measured = evaluate(page, QStringLiteral(R"((function () {
  var best = [];
  var redrawn = document.querySelectorAll('.brisolt-print-qr[data-brisolt-modules]');
  for (var i = 0; i < redrawn.length; ++i) {
    var m = +redrawn[i].getAttribute('data-brisolt-modules');
    var w = redrawn[i].getBoundingClientRect().width;
    if (m > 0 && w > 0 && (best.length === 0 || m / w > best[0] / best[1])) best = [m, w];
  }
  if (best.length) return best;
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
    const double zoom = std::ceil(kMinimumPixelsPerModule * modules / width);
    return int(std::clamp(zoom, 1.0, double(kMaximumScreenshotZoom)));
}

bool fitsPicture(QSize size)
{
    return size.width() <= kMaximumScreenshotWidth && size.height() <= kMaximumScreenshotHeight &&
           qint64(size.width()) * size.height() <= kMaximumScreenshotPixels;
}

// After a resize or a scroll the page lays itself out again and the compositor delivers frames of
// the new state to the view some time later; no signal tells when. So a marker of an unlikely
// colour is put into the view's bottom right corner, the view is grabbed until the marker shows,
// and the marker is removed and the view grabbed until it is gone: that last picture is a frame
// drawn after the change, without the marker.
const QRgb kMarkerColour = qRgb(1, 254, 3);
const char* const kAddMarker = R"((function () {
  if (document.getElementById('brisolt-frame-marker')) return true;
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
    while (clock.elapsed() < kQrTimeoutMs) {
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
    return QStringLiteral("oluşan sayfa %1 x %2 piksel; bir resim en çok %3 piksel genişliğinde, "
                          "%4 piksel yüksekliğinde ve toplam %5 milyon piksel olabilir")
        .arg(size.width())
        .arg(size.height())
        .arg(kMaximumScreenshotWidth)
        .arg(kMaximumScreenshotHeight)
        .arg(kMaximumScreenshotPixels / 1000000);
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
            fail(error, QStringLiteral("oluşan sayfanın resmi alınacak bir boyutu yok"));
            return QSize();
        }
        picture = QSize(std::max(kMinimumScreenshotWidth, content.width()) * zoom,
                        content.height() * zoom);
        if (!fitsPicture(picture)) {
            fail(error, tooLarge(picture));
            return QSize();
        }
        // Pieces are whole multiples of the zoom, so every piece starts at a whole CSS pixel.
        const QSize view(picture.width(),
                         std::min(picture.height(), kScreenshotPieceHeight / zoom * zoom));
        if (view == browser.size())
            break;
        // The browser lays its web view out over all of itself.
        browser.resize(view);
    }
    return picture;
}

// A PNG picture of the whole page the browser shows, at least kMinimumScreenshotWidth pixels
// wide: the browser is resized to the page and the picture taken from a frame drawn after the
// resize. Waits with local event loops; the browser is checked after each.
bool screenshotPage(const QPointer<PreviewWebView>& browser, QByteArray* png, QString* error)
{
    QWebEnginePage* page = browser->page();
    int zoom = qrZoom(page);
    QSize picture;
    // A page too large for the zoomed picture is taken at a smaller zoom, down to none.
    for (;; --zoom) {
        if (!browser)
            return false;
        QString reason;
        picture = preparePicture(*browser, zoom, &reason);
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
    const int pieceHeight = browser->view()->height();
    for (int top = 0; top < picture.height(); top += pieceHeight) {
        if (!browser)
            return false;
        // The last piece ends with the page: it is scrolled up and overlaps the one before.
        const int scrolled = std::min(top, picture.height() - pieceHeight);
        const int cssTop = scrolled / zoom;
        const QVariant at =
            evaluate(page, QStringLiteral("window.scrollTo(0, %1); window.scrollY").arg(cssTop));
        if (!browser)
            return false;
        if (at.toInt() != cssTop)
            return fail(error, QStringLiteral("oluşan sayfa resmi için %1 konumuna "
                                              "kaydırılamadı")
                                   .arg(cssTop));
        const QImage frame = grabCurrentFrame(*browser->view());
        if (!browser)
            return false;
        if (frame.isNull() || frame.width() != picture.width())
            return fail(error, QStringLiteral("sayfanın resmi alınamadı"));
        const int skip = top - scrolled;
        painter.drawImage(QPoint(0, top), frame, QRect(0, skip, frame.width(), pieceHeight - skip));
    }
    painter.end();
    evaluate(page, QStringLiteral("window.scrollTo(0, 0); true"));
    if (!browser)
        return false;
    page->setZoomFactor(1.0);

    QBuffer buffer(png);
    buffer.open(QIODevice::WriteOnly);
    if (!joined.save(&buffer, "PNG"))
        return fail(error, QStringLiteral("sayfanın resmi PNG olarak kodlanamadı"));
    return true;
}

// ---- The export ------------------------------------------------------------------------------

// One export under way. Every step checks `finished` and the browser first, so a late callback of
// a step that timed out, or of a browser that went, does nothing; `done` is called once.
struct Export {
    QPointer<PreviewWebView> browser;
    PageExportRequest what;
    PageExportDone done;
    PageExportResult result;
    bool printOnly = false; // preparePageForPrinting: no bytes
    // The page carries its QR code as a picture drawn at transform time and runs no script
    // (RenderResult::qrPicture): nothing to wait for, nothing to draw again.
    bool qrPicture = false;
    bool finished = false;
    QElapsedTimer clock;
    QElapsedTimer step; // since the step under way began (result.times)
    QPointer<QTimer> watchdog;
    QMetaObject::Connection loaded;

    bool alive() const { return !finished && browser; }
    void finish()
    {
        if (finished)
            return;
        finished = true;
        QObject::disconnect(loaded);
        if (watchdog)
            watchdog->deleteLater();
        if (!browser)
            return;
        result.scriptErrors = browser->scriptErrors();
        // Called from the event loop, never from inside the engine's callbacks.
        QTimer::singleShot(0, browser.data(), [done = done, r = result] { done(r); });
    }
    void failWith(const QString& error)
    {
        result.ok = false;
        result.error = error;
        finish();
    }
};

using ExportPtr = std::shared_ptr<Export>;

void takeBytes(const ExportPtr& e);

void waitForDecodedRedraw(const ExportPtr& e, int roundsLeft)
{
    if (!e->alive())
        return;
    e->browser->page()->runJavaScript(
        QString::fromLatin1(kRedrawnDecodedScript), QWebEngineScript::ApplicationWorld,
        [e, roundsLeft](const QVariant& decoded) {
            if (!e->alive())
                return;
            if (decoded.toBool() || roundsLeft <= 0) {
                takeBytes(e);
                return;
            }
            QTimer::singleShot(kPollIntervalMs, e->browser.data(),
                               [e, roundsLeft] { waitForDecodedRedraw(e, roundsLeft - 1); });
        });
}

void redrawQrCodes(const ExportPtr& e, bool qrDrawn)
{
    const QString library = qrLibrarySource();
    if (e->qrPicture || library.isEmpty()) {
        e->result.qrMissing = !qrDrawn;
        takeBytes(e);
        return;
    }
    e->browser->page()->runJavaScript(
        QString::fromLatin1(kQrRedrawScript).arg(library), QWebEngineScript::ApplicationWorld,
        [e, qrDrawn](const QVariant& answer) {
            if (!e->alive())
                return;
            e->result.qrRedrawn = answer.toMap().value(QStringLiteral("redrawn")).toInt();
            e->result.qrMissing = !qrDrawn && e->result.qrRedrawn == 0;
            // The redrawn pictures decode asynchronously; printed before, they would be blank.
            if (e->result.qrRedrawn > 0)
                waitForDecodedRedraw(e, 2000 / kPollIntervalMs);
            else
                takeBytes(e);
        });
}

void printRules(const ExportPtr& e, bool qrDrawn)
{
    e->result.times.qrWait = e->step.restart();
    applyPrintRules(e->browser->page(), [e, qrDrawn](bool applied) {
        if (!e->alive())
            return;
        if (!applied) {
            e->failWith(QStringLiteral("baskı kuralları sayfaya eklenemedi"));
            return;
        }
        redrawQrCodes(e, qrDrawn);
    });
}

void pollQrCode(const ExportPtr& e, const std::shared_ptr<QElapsedTimer>& waited)
{
    if (!e->alive())
        return;
    if (e->qrPicture) {
        printRules(e, true);
        return;
    }
    e->browser->page()->runJavaScript(
        QString::fromLatin1(kQrStateScript), QWebEngineScript::ApplicationWorld,
        [e, waited](const QVariant& answer) {
            if (!e->alive())
                return;
            const QString state = answer.toString();
            if (state == u"none" || state == u"drawn") {
                printRules(e, true);
                return;
            }
            // A script that failed draws no more; a page that never draws is taken as it stands
            // after the longest wait.
            if (!e->browser->scriptErrors().isEmpty() || waited->elapsed() >= kQrTimeoutMs) {
                printRules(e, false);
                return;
            }
            QTimer::singleShot(kPollIntervalMs, e->browser.data(),
                               [e, waited] { pollQrCode(e, waited); });
        });
}

void takeBytes(const ExportPtr& e)
{
    e->result.times.prepare = e->step.restart();
    if (e->printOnly) {
        e->result.ok = true;
        e->finish();
        return;
    }
    auto picture = [e] {
        if (!e->alive())
            return;
        if (!e->what.png) {
            e->result.ok = true;
            e->finish();
            return;
        }
        // The picture is taken with local event loops of its own, each bounded; the export's
        // watchdog rests meanwhile. It starts from the event loop, not inside an engine callback,
        // where the engine would deliver no further results.
        if (e->watchdog)
            e->watchdog->stop();
        QTimer::singleShot(0, e->browser.data(), [e] {
            if (!e->alive())
                return;
            QWebEnginePage* page = e->browser->page();
            evaluate(page,
                     QStringLiteral(
                         "document.documentElement.classList.add('brisolt-qr-capture'); true"));
            QString error;
            QByteArray png;
            const bool taken = e->browser && screenshotPage(e->browser, &png, &error);
            if (!e->alive())
                return;
            evaluate(e->browser->page(),
                     QStringLiteral(
                         "document.documentElement.classList.remove('brisolt-qr-capture'); true"));
            if (!e->alive())
                return;
            if (!taken) {
                e->failWith(error);
                return;
            }
            e->result.png = png;
            e->result.times.picture = e->step.restart();
            e->result.ok = true;
            e->finish();
        });
    };
    if (!e->what.pdf) {
        picture();
        return;
    }
    e->browser->page()->printToPdf(
        [e, picture](const QByteArray& pdf) {
            if (!e->alive())
                return;
            if (pdf.isEmpty()) {
                e->failWith(QStringLiteral("sayfa PDF olarak basılamadı"));
                return;
            }
            e->result.pdf = pdf;
            e->result.times.print = e->step.restart();
            picture();
        },
        pdfPageLayout());
}

ExportPtr startExport(PreviewWebView* browser, PageExportRequest what, const PageExportDone& done,
                      int timeoutMs)
{
    auto e = std::make_shared<Export>();
    e->browser = browser;
    e->what = what;
    e->done = done;
    e->clock.start();
    e->step.start();
    auto* watchdog = new QTimer(browser);
    watchdog->setSingleShot(true);
    QObject::connect(watchdog, &QTimer::timeout, browser, [e, timeoutMs] {
        if (e->alive())
            e->failWith(
                QStringLiteral("sayfa %1 saniye içinde hazır olmadı").arg(timeoutMs / 1000));
    });
    watchdog->start(timeoutMs);
    e->watchdog = watchdog;
    return e;
}

void runShown(const ExportPtr& e)
{
    QTimer::singleShot(0, e->browser.data(),
                       [e] { pollQrCode(e, std::make_shared<QElapsedTimer>(e->clock)); });
}

} // namespace

void exportShownPage(PreviewWebView* browser, PageExportRequest what, const PageExportDone& done)
{
    const ExportPtr e = startExport(browser, what, done, kQrTimeoutMs + kPrintTimeoutMs);
    e->clock.start();
    runShown(e);
}

void preparePageForPrinting(PreviewWebView* browser, const PageExportDone& done)
{
    const ExportPtr e = startExport(browser, {}, done, kQrTimeoutMs + kPrintTimeoutMs);
    e->printOnly = true;
    runShown(e);
}

void exportRenderedPage(PreviewWebView* browser, const RenderResult& page,
                        const QString& documentNumber, PageExportRequest what,
                        const PageExportDone& done)
{
    const ExportPtr e =
        startExport(browser, what, done, kLoadTimeoutMs + kQrTimeoutMs + kPrintTimeoutMs);
    e->qrPicture = page.qrPicture;
    e->loaded = QObject::connect(browser, &PreviewWebView::pageLoaded, browser, [e](bool ok) {
        QObject::disconnect(e->loaded);
        if (!e->alive())
            return;
        if (!ok) {
            e->failWith(QStringLiteral("oluşan sayfa yüklenemedi"));
            return;
        }
        e->clock.start();
        e->result.times.load = e->step.restart();
        runShown(e);
    });
    browser->showRendered(page, documentNumber);
}

void exportBrowserSetup(PreviewWebView* browser)
{
    browser->setAttribute(Qt::WA_DontShowOnScreen);
    // The picture is of the whole page, so the view grows to the page and needs no scroll bars.
    browser->page()->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    browser->resize(kMinimumScreenshotWidth, 600);
    browser->show();
}

QString exportWarningText(const PageExportResult& result)
{
    QStringList parts;
    if (!result.scriptErrors.isEmpty())
        parts << QStringLiteral("sayfanın betiği hata verdi, sayfa olduğu gibi alındı");
    if (result.qrMissing)
        parts << QStringLiteral("sayfanın QR kodu çizilmedi");
    else if (!result.scriptErrors.isEmpty() && result.qrRedrawn > 0)
        parts << QStringLiteral("QR kodu sayfanın metninden yeniden çizildi");
    QString text = parts.join(QStringLiteral("; "));
    // The script's own message (the browser's words) comes last.
    if (!result.scriptErrors.isEmpty())
        text += QStringLiteral(". Ayrıntı: ") + result.scriptErrors.first();
    return text;
}

} // namespace brisolt
