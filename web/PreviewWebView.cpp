#include "web/PreviewWebView.h"

#include "render/PagePolicy.h"
#include "web/EngineSwitches.h"
#include "worker/RenderService.h"
#include "xml/StylesheetLink.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QThread>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace brisolt {

namespace {

const char kScheme[] = "brisolt-preview";
// Page URLs kept for reloads of recent navigations.
constexpr int kRememberedPages = 8;
// A link navigation counts as the user's when it follows a mouse click or key press in the view
// by at most this long; anything else is a script's (a.click(), a timer, location=).
constexpr qint64 kUserGestureMs = 1000;

// Runs in every frame of every page before the page's own scripts (main world, document
// creation): removes WebRTC, the only way left for a page to open a connection of its own
// (its requests all pass the request interceptor), and turns the page's print() into nothing.
// The engine's switches (EngineSwitches) keep WebRTC and name lookups dead as well, should a
// page find the API elsewhere.
const char kPageLockScript[] = R"((function () {
  'use strict';
  var names = ['RTCPeerConnection', 'webkitRTCPeerConnection', 'RTCDataChannel',
    'RTCSessionDescription', 'RTCIceCandidate', 'RTCRtpSender', 'RTCRtpReceiver',
    'RTCRtpTransceiver', 'RTCDtlsTransport', 'RTCIceTransport', 'RTCSctpTransport',
    'RTCCertificate', 'RTCDTMFSender', 'RTCPeerConnectionIceEvent', 'RTCDataChannelEvent',
    'RTCTrackEvent', 'RTCError', 'RTCErrorEvent', 'RTCStatsReport', 'RTCEncodedAudioFrame',
    'RTCEncodedVideoFrame', 'MediaStreamTrackProcessor', 'WebTransport'];
  names.forEach(function (name) {
    try {
      Object.defineProperty(window, name,
        { value: undefined, writable: false, configurable: false, enumerable: false });
    } catch (e) { try { delete window[name]; } catch (e2) {} }
  });
  try {
    if (navigator.mediaDevices)
      Object.defineProperty(navigator, 'mediaDevices', { value: undefined, configurable: false });
  } catch (e) {}
  var quietPrint = function () { console.info('brisolt: print() ignored'); };
  try {
    Object.defineProperty(window, 'print',
      { value: quietPrint, writable: false, configurable: false });
  } catch (e) {}
})();)";

// Runs in the main frame before the page's own scripts (main world, document creation): notes
// the text a page hands the common QR library (QRCode.js, a global "QRCode" built with
// `new QRCode(element, options)` and drawn with `makeCode(text)`) on the QR element as
// data-brisolt-qr-text, with its error-correction level, before the library draws. The print
// step draws that text again at print resolution (PageExport), also when the library failed on
// it. The library keeps working as it is: the global is a proxy of it that only watches `new`.
const char kQrTextScript[] = R"((function () {
  'use strict';
  var elements = new WeakMap();
  function note(element, text, options) {
    if (typeof element === 'string') element = document.getElementById(element);
    if (!element || typeof element.setAttribute !== 'function') return;
    if (typeof text !== 'string' && typeof text !== 'number') return;
    try {
      element.setAttribute('data-brisolt-qr-text', String(text));
      if (options && typeof options === 'object' && typeof options.correctLevel === 'number')
        element.setAttribute('data-brisolt-qr-level', String(options.correctLevel));
    } catch (e) {}
  }
  function watchMakeCode(library) {
    var proto = library.prototype;
    if (proto && typeof proto.makeCode === 'function' && !proto.makeCode.brisoltWatched) {
      var makeCode = proto.makeCode;
      var watched = function (text) {
        var seen = elements.get(this);
        if (seen) note(seen.element, text, seen.options);
        return makeCode.apply(this, arguments);
      };
      Object.defineProperty(watched, 'brisoltWatched', { value: true });
      try { proto.makeCode = watched; } catch (e) {}
    }
  }
  function watch(library) {
    if (typeof library !== 'function') return library;
    return new Proxy(library, {
      construct: function (target, args, newTarget) {
        var element = args[0], options = args[1];
        if (typeof element === 'string') element = document.getElementById(element);
        note(element, typeof options === 'object' && options ? options.text : options,
             options);
        // The prototype is complete by the first `new`: its makeCode is watched from then on.
        watchMakeCode(target);
        var made = Reflect.construct(target, args, newTarget);
        if (made && typeof made === 'object')
          elements.set(made, { element: element,
                               options: typeof options === 'object' ? options : null });
        return made;
      }
    });
  }
  var current;
  try {
    Object.defineProperty(window, 'QRCode', {
      configurable: true, enumerable: false,
      get: function () { return current; },
      set: function (value) { current = watch(value); }
    });
  } catch (e) {}
})();)";

QString schemeText()
{
    return QString::fromLatin1(kScheme);
}

void openWithSystem(const QUrl& url)
{
    // Only addresses meant for a browser or a mail program; a file: link could start a program.
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto"))
        QDesktopServices::openUrl(url);
}

// The local path behind a "file://" address: the path as given after the prefix when that file
// exists, else the address read as a file URL (percent escapes decoded, Windows paths mapped).
QString localPathOf(const QString& address, QString* error)
{
    if (address.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)) {
        QString raw = address.mid(7);
        if (QFileInfo(raw).isFile())
            return raw;
    }
    const Result<QString> path = resolveStylesheetHref(address, QString());
    if (!path.report(error))
        return QString();
    if (!QFileInfo(path.value()).isAbsolute()) {
        *error = QStringLiteral("The preview address \"%1\" is not a local file.").arg(address);
        return QString();
    }
    return path.value();
}

} // namespace

// Opens clicked links outside; allows only the preview's own pages in the view.
class PreviewPage : public QWebEnginePage
{
public:
    PreviewPage(QWebEngineProfile* profile, PreviewWebView* owner)
        : QWebEnginePage(profile, owner), m_owner(owner)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (type == NavigationTypeLinkClicked) {
            m_owner->linkRequested(url);
            return false;
        }
        if (isMainFrame && url.scheme() == schemeText())
            return true;
        // A script's own navigation (location=, a form, a frame): dropped.
        m_owner->note(QStringLiteral("navigation dropped: %1").arg(url.toString()));
        return false;
    }

    // The page's dialogs never block and are never shown: they are answered as if dismissed
    // and noted with the console messages.
    void javaScriptAlert(const QUrl&, const QString& message) override
    {
        m_owner->note(QStringLiteral("alert() answered silently: %1").arg(message));
    }
    bool javaScriptConfirm(const QUrl&, const QString& message) override
    {
        m_owner->note(QStringLiteral("confirm() answered silently: %1").arg(message));
        return false;
    }
    bool javaScriptPrompt(const QUrl&, const QString& message, const QString&,
                          QString* result) override
    {
        m_owner->note(QStringLiteral("prompt() answered silently: %1").arg(message));
        if (result)
            result->clear();
        return false;
    }

    // A link with a target, or a script asking for a window: the address goes to the system
    // browser through a page that never shows anything.
    QWebEnginePage* createWindow(WebWindowType) override;

    // Kept with the view instead of going to the application's log.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString&) override
    {
        static const char* const names[] = {"info", "warning", "error"};
        m_owner->m_consoleMessages
            << QStringLiteral("%1: %2 (%3)")
                   .arg(QLatin1String(names[qBound(0, int(level), 2)]), message)
                   .arg(line);
        // An exception no script caught: the engine reports it as "Uncaught <error>". Refused
        // resources and the page's own console.error() calls are errors too, but no failure.
        if (level == ErrorMessageLevel && message.startsWith(QLatin1String("Uncaught")))
            m_owner->noteScriptError(message);
    }

private:
    PreviewWebView* m_owner;
};

class ExternalLinkPage : public QWebEnginePage
{
public:
    ExternalLinkPage(QWebEngineProfile* profile, PreviewWebView* owner)
        : QWebEnginePage(profile, owner), m_owner(owner)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (m_owner)
            m_owner->linkRequested(url);
        deleteLater();
        return false;
    }

private:
    QPointer<PreviewWebView> m_owner;
};

QWebEnginePage* PreviewPage::createWindow(WebWindowType)
{
    return new ExternalLinkPage(profile(), m_owner);
}

class PreviewSchemeHandler : public QWebEngineUrlSchemeHandler
{
public:
    explicit PreviewSchemeHandler(PreviewWebView* owner)
        : QWebEngineUrlSchemeHandler(owner), m_owner(owner)
    {
    }

    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        // The engine calls scheme handlers on the thread of the profile (the UI thread), where
        // the view's state lives and the renderer may run.
        Q_ASSERT(QThread::currentThread() == m_owner->thread());
        if (job->requestMethod() != QByteArrayLiteral("GET") ||
            !m_owner->m_pagePaths.contains(job->requestUrl().path())) {
            // Nothing but the page itself is served: no file behind a relative reference.
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // The job may be cancelled (another navigation) before the worker is done.
        QPointer<QWebEngineUrlRequestJob> pending(job);
        m_owner->renderPageFor(
            job->requestUrl(), [pending](const QByteArray& mimeType, const QByteArray& page) {
                if (!pending)
                    return;
                auto* buffer = new QBuffer;
                buffer->setData(mimeType.startsWith("text/html") ? withContentSecurityPolicy(page)
                                                                 : page);
                buffer->open(QIODevice::ReadOnly);
                // The engine reads the device until the job ends.
                connect(pending.data(), &QObject::destroyed, buffer, &QObject::deleteLater);
                pending->reply(mimeType, buffer);
            });
    }

private:
    PreviewWebView* m_owner;
};

class PreviewRequestInterceptor : public QWebEngineUrlRequestInterceptor
{
public:
    explicit PreviewRequestInterceptor(PreviewWebView* owner)
        : QWebEngineUrlRequestInterceptor(owner), m_owner(owner)
    {
    }

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QString scheme = info.requestUrl().scheme();
        if (scheme == schemeText() || scheme == QLatin1String("data"))
            return;
        info.block(true);
        const QUrl url = info.requestUrl();
        QPointer<PreviewWebView> owner = m_owner;
        QMetaObject::invokeMethod(
            m_owner,
            [owner, url] {
                if (owner)
                    owner->noteBlockedRequest(url);
            },
            Qt::QueuedConnection);
    }

private:
    QPointer<PreviewWebView> m_owner;
};

PreviewWebView::PreviewWebView(QWidget* parent)
    : QWidget(parent), m_externalLinkHandler(&openWithSystem)
{
    if (QWebEngineUrlScheme::schemeByName(kScheme).name() != QByteArray(kScheme))
        qWarning("PreviewWebView: the preview scheme was not registered before the application "
                 "was created (call PreviewWebView::registerScheme() in main)");

    // No storage name: off the record, nothing of a page is kept on disk.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setSpellCheckEnabled(false);
    m_profile->setUrlRequestInterceptor(new PreviewRequestInterceptor(this));
    m_profile->installUrlSchemeHandler(kScheme, new PreviewSchemeHandler(this));

    QWebEngineScript lock;
    lock.setName(QStringLiteral("brisolt-page-lock"));
    lock.setSourceCode(QString::fromLatin1(kPageLockScript));
    lock.setInjectionPoint(QWebEngineScript::DocumentCreation);
    lock.setWorldId(QWebEngineScript::MainWorld);
    lock.setRunsOnSubFrames(true);
    m_profile->scripts()->insert(lock);
    QWebEngineScript qrText;
    qrText.setName(QStringLiteral("brisolt-qr-text"));
    qrText.setSourceCode(QString::fromLatin1(kQrTextScript));
    qrText.setInjectionPoint(QWebEngineScript::DocumentCreation);
    qrText.setWorldId(QWebEngineScript::MainWorld);
    qrText.setRunsOnSubFrames(false);
    m_profile->scripts()->insert(qrText);

    QWebEngineSettings* s = m_profile->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled,
                    true);                                     // the QR code is drawn by a script
    s->setAttribute(QWebEngineSettings::AutoLoadImages, true); // data: pictures
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    s->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, true);

    m_page = new PreviewPage(m_profile, this);
    m_view = new QWebEngineView(this);
    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_view->setAcceptDrops(false);
    m_view->installEventFilter(this);
    for (QWidget* child : m_view->findChildren<QWidget*>())
        child->installEventFilter(this);
    connect(m_page, &QWebEnginePage::loadFinished, this, &PreviewWebView::pageLoaded);
    // window.print() of a frame the page script could not reach: noted, nothing printed.
    connect(m_page, &QWebEnginePage::printRequested, this,
            [this] { note(QStringLiteral("print() ignored")); });
    // The first preview need not wait for the worker to start.
    QTimer::singleShot(0, this, [] { RenderService::shared().warmUp(); });

    m_placeholder = new QLabel(this);
    m_placeholder->setObjectName(QStringLiteral("lblOnizlemeIpucu"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setAutoFillBackground(true);
    m_placeholder->setStyleSheet(QStringLiteral("background-color: white; color: #667382;"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_view);
    m_stack->addWidget(m_placeholder);
    m_stack->setCurrentWidget(m_view);
}

void PreviewWebView::setPlaceholderText(const QString& text)
{
    m_placeholder->setText(text);
    if (m_generation == 0)
        m_stack->setCurrentWidget(text.isEmpty() ? static_cast<QWidget*>(m_view) : m_placeholder);
}

bool PreviewWebView::isShowingPlaceholder() const
{
    return m_stack->currentWidget() == m_placeholder;
}

void PreviewWebView::showBrowser()
{
    m_stack->setCurrentWidget(m_view);
}

PreviewWebView::~PreviewWebView()
{
    // The engine may still start a request of the scheme while the view and its pages go (a
    // navigation that was under way); with the handler gone it fails instead of reaching a page
    // that is half destroyed.
    m_profile->removeAllUrlSchemeHandlers();
    m_page = nullptr;
    // Every page of the profile goes before the profile itself.
    delete m_view;
    m_view = nullptr;
    const QList<QWebEnginePage*> pages = findChildren<QWebEnginePage*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(pages);
    delete m_profile;
}

void PreviewWebView::registerScheme()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    applyEngineSwitches();
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    // A secure context with an opaque origin: no storage, no access to other origins.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::NoAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QByteArray PreviewWebView::schemeName()
{
    return QByteArray(kScheme);
}

QWebEnginePage* PreviewWebView::page() const
{
    return m_page;
}

bool PreviewWebView::showsRenderedPage() const
{
    return m_lastRender.ok && m_lastRender.kind == RenderKind::Transformed;
}

void PreviewWebView::setExternalLinkHandler(std::function<void(const QUrl&)> handler)
{
    m_externalLinkHandler = std::move(handler);
}

void PreviewWebView::navigate(const QString& url)
{
    QString error;
    m_consoleMessages.clear();
    m_scriptErrors.clear();
    m_renderedNumber.clear();
    showBrowser();
    m_documentPath = localPathOf(url, &error);
    m_navigationError = m_documentPath.isEmpty() ? error : QString();

    const QString pagePath = QStringLiteral("/page/%1").arg(++m_generation);
    m_pagePaths.insert(pagePath, m_documentPath);
    m_pagePaths.remove(QStringLiteral("/page/%1").arg(qint64(m_generation) - kRememberedPages));
    m_renderedPages.remove(QStringLiteral("/page/%1").arg(qint64(m_generation) - kRememberedPages));
    // The page is rendered when the engine asks for it; the call returns at once.
    m_view->setUrl(QUrl(schemeText() + QLatin1Char(':') + pagePath));
}

void PreviewWebView::showRendered(const RenderResult& page, const QString& documentNumber)
{
    showBrowser();
    m_renderedNumber = documentNumber;
    m_consoleMessages.clear();
    m_scriptErrors.clear();
    m_documentPath.clear();
    m_navigationError.clear();
    const QString pagePath = QStringLiteral("/page/%1").arg(++m_generation);
    const QString forgotten =
        QStringLiteral("/page/%1").arg(qint64(m_generation) - kRememberedPages);
    m_pagePaths.insert(pagePath, QString());
    m_pagePaths.remove(forgotten);
    m_renderedPages.insert(pagePath, page);
    m_renderedPages.remove(forgotten);
    m_view->setUrl(QUrl(schemeText() + QLatin1Char(':') + pagePath));
}

void PreviewWebView::renderPageFor(
    const QUrl& url,
    const std::function<void(const QByteArray& mimeType, const QByteArray& page)>& reply)
{
    auto answer = [this, reply](const RenderResult& result) {
        setLastRender(result);
        // Scripts run only in HTML pages, which carry the content security policy; an XML or
        // text result (which could hold XHTML script elements) is shown without them. Set before
        // the reply, so the page's document is made with it.
        const bool html = result.mimeType == QByteArrayLiteral("text/html");
        if (m_page)
            m_page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, html);
        QByteArray mimeType = result.mimeType;
        if (mimeType == QByteArrayLiteral("text/html"))
            mimeType += QByteArrayLiteral(";charset=utf-8");
        reply(mimeType, result.html);
    };
    const QString path = m_pagePaths.value(url.path());
    const auto rendered = m_renderedPages.constFind(url.path());
    if (rendered != m_renderedPages.cend())
        answer(*rendered);
    else if (path.isEmpty())
        answer(errorPageResult(m_navigationError));
    else
        RenderService::shared().renderAsync(RenderJob::documentFile(path), this, answer);
}

void PreviewWebView::setLastRender(const RenderResult& result)
{
    m_lastRender = result;
}

void PreviewWebView::linkRequested(const QUrl& url)
{
    // A relative link resolves into the preview's own scheme: there is nothing behind it.
    if (url.scheme() == schemeText() || !url.isValid())
        return;
    // One link per click or key press of the user, within a second of it; a script's clicks
    // and navigations on its own are dropped.
    if (!m_userGesture.isValid() || m_userGesture.elapsed() > kUserGestureMs) {
        note(QStringLiteral("script navigation dropped: %1").arg(url.toString()));
        return;
    }
    m_userGesture.invalidate();
    if (!m_linkQuestions) {
        note(QStringLiteral("link not opened (nobody to ask): %1").arg(url.toString()));
        return;
    }
    // Asked from the event loop, not from inside the engine's navigation callback.
    QPointer<PreviewWebView> self(this);
    QTimer::singleShot(0, this, [self, url] {
        if (!self || !self->m_linkQuestions)
            return;
        const QString question =
            QStringLiteral("Önizlemedeki bağlantı sistemin tarayıcısında açılsın mı?\n\n%1")
                .arg(url.toDisplayString());
        if (!self->m_linkQuestions->askYesNo(question)) {
            self->note(QStringLiteral("link not opened (declined): %1").arg(url.toString()));
            return;
        }
        if (self->m_externalLinkHandler)
            self->m_externalLinkHandler(url);
        emit self->externalLinkOpened(url);
    });
}

void PreviewWebView::noteScriptError(const QString& message)
{
    QString text = message;
    if (text.startsWith(QLatin1String("Uncaught ")))
        text = text.mid(9);
    m_scriptErrors << text;
    emit pageScriptError(text);
}

void PreviewWebView::note(const QString& text)
{
    m_consoleMessages << QStringLiteral("note: %1").arg(text);
}

bool PreviewWebView::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
        // Events the window system delivers; a page's script cannot make them.
        m_userGesture.start();
        break;
    case QEvent::ChildAdded:
        // The engine puts its render widget into the view when a page is first shown.
        if (watched == m_view) {
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
                child->installEventFilter(this);
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void PreviewWebView::noteBlockedRequest(const QUrl& url)
{
    emit requestBlocked(url);
}

} // namespace brisolt
