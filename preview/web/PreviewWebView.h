#pragma once

#include "engine/Interaction.h"
#include "preview/Renderer.h"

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
// document is rendered by the core renderer (its xml-stylesheet instruction applied with
// libxslt) and the HTML is served to the web view through the preview's own URL scheme, so its
// size is not limited and its scripts run.
//
// The page is untrusted: the view uses its own off-the-record profile, the page may load nothing
// but its own page and data: URLs, cannot open windows, use the clipboard, local storage or
// plugins, and a link it offers opens in the system browser instead of replacing the preview.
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
    void showRendered(const RenderResult& page);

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

    // Where a clicked link goes; the default opens http, https and mailto links with
    // QDesktopServices and ignores every other scheme.
    void setExternalLinkHandler(std::function<void(const QUrl&)> handler);

signals:
    // The view finished loading a page (ok is false when the engine could not show it).
    void pageLoaded(bool ok);
    // A request of the page was refused (a remote or local-file resource, another scheme).
    void requestBlocked(const QUrl& url);
    // A link was handed to the external link handler.
    void externalLinkOpened(const QUrl& url);

private:
    friend class PreviewPage;
    friend class ExternalLinkPage;
    friend class PreviewSchemeHandler;
    friend class PreviewRequestInterceptor;

    // The page served for a URL of the scheme, rendered now from the document behind it.
    QByteArray pageFor(const QUrl& url, QByteArray* mimeType);
    void openExternally(const QUrl& url);
    void noteBlockedRequest(const QUrl& url);
    void showBrowser();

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
    QStringList m_consoleMessages;
};

} // namespace brisolt
