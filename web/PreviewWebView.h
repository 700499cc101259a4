#pragma once

#include "engine/Interaction.h"
#include "render/Renderer.h"

#include <QElapsedTimer>
#include <QHash>
#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QStackedLayout;
class QWebEngineProfile;
class QWebEnginePage;
class QWebEngineView;

namespace brisolt {

// One embedded preview browser. navigate() takes the "file://" address of a document (a Windows
// or POSIX path after the prefix, unencoded) and returns at once; when the page loads, the
// document is rendered in the render worker (RenderService: its xml-stylesheet instruction
// applied with libxslt, in a capped process of its own, while the window goes on) and the HTML
// is served to the web view through the preview's own URL scheme, so its size is not limited and
// its scripts run. A worker that fails or is stopped gives the error page.
//
// The page is untrusted: the view uses its own off-the-record profile, the page may load nothing
// but its own page and data: URLs (every request passes an interceptor, and HTML pages carry a
// Content-Security-Policy of inline scripts and styles and data: pictures: PagePolicy.h), cannot
// open windows, connections (WebRTC is removed before its scripts run; the engine's switches keep
// name lookups and UDP dead, see EngineSwitches.h), use the clipboard, local storage or plugins.
// Its alert(), confirm(), prompt() and print() are answered silently and noted with the console
// messages. Its own navigations (location=, a script's a.click()) are dropped; a link the user
// clicks opens in the system browser after a question through setLinkQuestions(), and without
// one (the command-line tool) never.
class PreviewWebView : public QWidget, public PreviewBrowser
{
    Q_OBJECT

public:
    explicit PreviewWebView(QWidget* parent = nullptr);
    ~PreviewWebView() override;

    // Registers the preview's URL scheme with the web engine. Call once in main() before the
    // QApplication is created; later calls do nothing.
    static void registerScheme();
    // The scheme of the pages this view shows.
    static QByteArray schemeName();

    void navigate(const QString& url) override;
    // Shows a page the caller rendered already (the command-line tool renders a document with a
    // stylesheet of its choice), served through the preview's scheme like a navigated page.
    // `documentNumber` is the shown document's number, proposed as the name of its PDF.
    void showRendered(const RenderResult& page, const QString& documentNumber = QString());
    // The number given with the page on display by showRendered() (empty after navigate()).
    QString renderedDocumentNumber() const { return m_renderedNumber; }

    // A line shown in place of the empty browser until the first page is navigated to or shown
    // (the window's hint on how to start a preview). Without one the empty browser shows.
    void setPlaceholderText(const QString& text);
    // The label of that line; it is on display while isShowingPlaceholder() holds.
    QLabel* placeholder() const { return m_placeholder; }
    bool isShowingPlaceholder() const;

    QWebEngineView* view() const { return m_view; }
    QWebEnginePage* page() const;

    // The local path of the document last navigated to (empty before the first navigation).
    QString documentPath() const { return m_documentPath; }
    // The result of the last rendering served to the view: its kind, messages and error.
    const RenderResult& lastRender() const { return m_lastRender; }
    // True when the page on display is a document transformed by its stylesheet (not the XML
    // tree of a document without one, nor an error page).
    bool showsRenderedPage() const;

    // What the page's scripts wrote to their console since the last navigation (errors of the
    // page, refused resources), "level: message (line)" each.
    const QStringList& consoleMessages() const { return m_consoleMessages; }
    // The exceptions the page's scripts left uncaught since the last navigation ("Error: code
    // length overflow"), first first. The page is shown, printed and captured as it stands.
    const QStringList& scriptErrors() const { return m_scriptErrors; }

    // Where a clicked link goes once the user agreed; the default opens http, https and mailto
    // links with QDesktopServices and ignores every other scheme.
    void setExternalLinkHandler(std::function<void(const QUrl&)> handler);
    // Who is asked before a link the user clicked opens ("Önizlemedeki bağlantı sistemin
    // tarayıcısında açılsın mı?" and the address). Without it no link opens. Must outlive the
    // view.
    void setLinkQuestions(MessageBoxes* questions) { m_linkQuestions = questions; }

signals:
    // The view finished loading a page (ok is false when the engine could not show it).
    void pageLoaded(bool ok);
    // A request of the page was refused (a remote or local-file resource, another scheme).
    void requestBlocked(const QUrl& url);
    // A link was handed to the external link handler.
    void externalLinkOpened(const QUrl& url);
    // A script of the page left an exception uncaught (see scriptErrors()).
    void pageScriptError(const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class PreviewPage;
    friend class ExternalLinkPage;
    friend class PreviewSchemeHandler;
    friend class PreviewRequestInterceptor;

    // Renders the page for a URL of the scheme from the document behind it and hands it to
    // `reply` (at once for pages rendered already, else when the worker is done).
    void renderPageFor(
        const QUrl& url,
        const std::function<void(const QByteArray& mimeType, const QByteArray& page)>& reply);
    void setLastRender(const RenderResult& result);
    void linkRequested(const QUrl& url);
    void note(const QString& text);
    void noteScriptError(const QString& message);
    void noteBlockedRequest(const QUrl& url);
    void showBrowser();

    MessageBoxes* m_linkQuestions = nullptr;
    QElapsedTimer m_userGesture; // since the user's last click or key press in the view
    QWebEngineProfile* m_profile = nullptr;
    QWebEnginePage* m_page = nullptr;
    QWebEngineView* m_view = nullptr;
    QLabel* m_placeholder = nullptr;
    QStackedLayout* m_stack = nullptr;
    std::function<void(const QUrl&)> m_externalLinkHandler;
    QString m_documentPath;
    QString m_navigationError;
    quint64 m_generation = 0;
    QHash<QString, QString> m_pagePaths; // page URL path -> document path, recent navigations
    QHash<QString, RenderResult> m_renderedPages; // page URL path -> page given to showRendered
    RenderResult m_lastRender;
    QString m_renderedNumber;
    QStringList m_consoleMessages;
    QStringList m_scriptErrors;
};

} // namespace brisolt
