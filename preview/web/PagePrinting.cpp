#include "preview/web/PagePrinting.h"

#include <QElapsedTimer>
#include <QMarginsF>
#include <QPageSize>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>

#include <memory>

namespace brisolt {

namespace {

// The QR library draws on a canvas, then puts a PNG of it into an <img> and hides the canvas; the
// image decodes asynchronously, so a canvas already hidden behind an undecoded image is not drawn
// yet.
const char* const kQrStateScript = R"((function () {
  var box = document.getElementById('qrcode');
  if (!box) return 'none';
  var img = box.querySelector('img');
  if (img && img.getAttribute('src'))
    return img.complete && img.naturalWidth > 0 ? 'drawn' : 'waiting';
  var canvas = box.querySelector('canvas');
  if (canvas && canvas.width > 0 && canvas.style.display !== 'none') return 'drawn';
  return 'waiting';
})())";

constexpr int kPollIntervalMs = 50;

void pollQrState(QPointer<QWebEnginePage> page, std::shared_ptr<QElapsedTimer> clock, int timeoutMs,
                 std::function<void(bool)> done)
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

void whenQrCodeDrawn(QWebEnginePage* page, int timeoutMs, std::function<void(bool drawn)> done)
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    pollQrState(QPointer<QWebEnginePage>(page), clock, timeoutMs, std::move(done));
}

QPageLayout pdfPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                       QPageLayout::Millimeter);
}

void printPageToPdf(QWebEnginePage* page, std::function<void(const QByteArray& pdf)> done)
{
    page->printToPdf(done, pdfPageLayout());
}

} // namespace brisolt
