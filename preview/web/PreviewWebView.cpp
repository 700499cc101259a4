#include "preview/web/PreviewWebView.h"

#include "preview/StylesheetLink.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QStackedLayout>
#include <QThread>
#include <QWebEnginePage>
#include <QWebEngineProfile>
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
    QString path = resolveStylesheetHref(address, QString(), error);
    if (!path.isEmpty() && !QFileInfo(path).isAbsolute()) {
        *error = QStringLiteral("The preview address \"%1\" is not a local file.").arg(address);
        return QString();
    }
    return path;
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
            m_owner->openExternally(url);
            return false;
        }
        return isMainFrame && url.scheme() == schemeText();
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
            m_owner->openExternally(url);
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
        QByteArray mimeType;
        auto* buffer = new QBuffer;
        buffer->setData(m_owner->pageFor(job->requestUrl(), &mimeType));
        buffer->open(QIODevice::ReadOnly);
        // The engine reads the device until the job ends.
        connect(job, &QObject::destroyed, buffer, &QObject::deleteLater);
        job->reply(mimeType, buffer);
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
    connect(m_page, &QWebEnginePage::loadFinished, this, &PreviewWebView::pageLoaded);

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
    // Every page of the profile goes before the profile itself.
    delete m_view;
    m_view = nullptr;
    const QList<QWebEnginePage*> pages = findChildren<QWebEnginePage*>(Qt::FindDirectChildrenOnly);
    qDeleteAll(pages);
    m_page = nullptr;
    delete m_profile;
}

void PreviewWebView::registerScheme()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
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

void PreviewWebView::showRendered(const RenderResult& page)
{
    showBrowser();
    m_consoleMessages.clear();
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

QByteArray PreviewWebView::pageFor(const QUrl& url, QByteArray* mimeType)
{
    const QString path = m_pagePaths.value(url.path());
    const auto rendered = m_renderedPages.constFind(url.path());
    if (rendered != m_renderedPages.cend())
        m_lastRender = *rendered;
    else
        m_lastRender =
            path.isEmpty() ? errorPageResult(m_navigationError) : renderDocumentFile(path);
    *mimeType = m_lastRender.mimeType;
    if (*mimeType == QByteArrayLiteral("text/html"))
        *mimeType += QByteArrayLiteral(";charset=utf-8");
    return m_lastRender.html;
}

void PreviewWebView::openExternally(const QUrl& url)
{
    // A relative link resolves into the preview's own scheme: there is nothing behind it.
    if (url.scheme() == schemeText() || !url.isValid())
        return;
    if (m_externalLinkHandler)
        m_externalLinkHandler(url);
    emit externalLinkOpened(url);
}

void PreviewWebView::noteBlockedRequest(const QUrl& url)
{
    emit requestBlocked(url);
}

} // namespace brisolt
