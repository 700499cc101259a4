#pragma once

// Waits on pages shown in the real web view. Header-only: only tests that link the window's
// libraries include it.

#include "engine/DesignSession.h"
#include "preview/PreviewCommands.h"
#include "tests/common/FakeInteraction.h"
#include "web/PreviewWebView.h"

#include <QSignalSpy>
#include <QTest>
#include <QVariant>
#include <QWebEnginePage>

namespace brisolt::test {

// How long a page may take to load, or a script in it to answer.
inline constexpr int kLoadTimeout = 30000;

// Runs a script in the page and waits for its value; a warning and an invalid value when the
// script did not finish in time.
inline QVariant evaluate(QWebEnginePage* page, const QString& script, int timeoutMs = kLoadTimeout)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant& value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, timeoutMs))
        qWarning("script did not finish: %s", qPrintable(script));
    return result;
}

// Runs the kind's preview as the window does (the session's design, its built-in sample) in the
// shown view and waits until the page has loaded and its own QR library drew the code inside
// "#qrcode", with nothing on the page's console. A failed step fails the running test; the caller
// stops when QTest::currentTestFailed().
inline void previewWithQrCode(DesignSession& session, DocumentKind kind, PreviewWebView& view)
{
    view.resize(1000, 800);
    view.show();
    RecordingMessageBoxes messages;
    QSignalSpy loaded(&view, &PreviewWebView::pageLoaded);
    const Result<void> shown = runPreview(session, kind, messages, view);
    QVERIFY2(shown.ok(), qPrintable(shown.error()));
    QVERIFY(loaded.wait(kLoadTimeout));
    QVERIFY2(view.showsRenderedPage(), qPrintable(view.lastRender().error));

    QTRY_VERIFY_WITH_TIMEOUT(
        evaluate(view.page(),
                 QStringLiteral("document.querySelectorAll('#qrcode canvas, #qrcode img').length"))
                .toInt() > 0,
        kLoadTimeout);
    QVERIFY2(view.consoleMessages().isEmpty(), qPrintable(view.consoleMessages().join(u'\n')));
}

} // namespace brisolt::test
