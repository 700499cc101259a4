// Opens the design window on a throw-away program folder, runs the invoice preview of the
// built-in sample, waits until the page (and its QR script) has been drawn and saves a picture of
// the window. Message boxes are answered at once and echoed on stderr.
//
//   xvfb-run -a -s "-screen 0 1366x900x24" build/tools/screenshot/brisolt_window_screenshot out.png

#include "engine/Interaction.h"
#include "preview/web/PreviewWebView.h"
#include "ui/TfrmBrisolt.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

class EchoMessageBoxes : public brisolt::MessageBoxes
{
public:
    void showMessage(const QString& text) override
    {
        std::fprintf(stderr, "message: %s\n", qUtf8Printable(text));
    }
    void showError(const QString& text) override
    {
        std::fprintf(stderr, "error: %s\n", qUtf8Printable(text));
        ++errors;
    }
    int errors = 0;
};

class NoFileDialogs : public brisolt::FileDialogs
{
public:
    QString openPicture() override { return {}; }
    QString openFile(const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&) override { return {}; }
};

} // namespace

int main(int argc, char* argv[])
{
    brisolt::PreviewWebView::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    EchoMessageBoxes messages;
    NoFileDialogs dialogs;
    brisolt::TfrmBrisolt window(folder.filePath(QStringLiteral("program")),
                                folder.filePath(QStringLiteral("backup")), &messages, &dialogs);
    window.show();

    auto* invoiceBrowser =
        window.findChild<brisolt::PreviewWebView*>(QStringLiteral("WBrow_EFAtura"));
    if (!invoiceBrowser)
        return 1;
    bool loaded = false;
    QObject::connect(invoiceBrowser, &brisolt::PreviewWebView::pageLoaded,
                     [&loaded](bool ok) { loaded = ok; });

    int result = 1;
    QTimer::singleShot(500, &window, [&] {
        window.findChild<QPushButton*>(QStringLiteral("btnOnizleme_FTR"))->click();
    });
    // Polls until the page has loaded, then gives its script a moment to draw the QR code.
    auto* poll = new QTimer(&window);
    int waited = 0;
    QObject::connect(poll, &QTimer::timeout, &window, [&] {
        waited += 250;
        if (messages.errors > 0 || waited > 30000) {
            std::fprintf(stderr, "no preview to take a picture of\n");
            app.exit(1);
            return;
        }
        if (!loaded)
            return;
        poll->stop();
        QTimer::singleShot(2000, &window, [&] {
            const QRect frame = window.frameGeometry();
            const QPixmap picture =
                window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
            result = picture.save(output, "PNG") ? 0 : 1;
            app.exit(result);
        });
    });
    poll->start(250);
    app.exec();
    return result;
}
