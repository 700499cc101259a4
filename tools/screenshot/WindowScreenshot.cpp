// Opens the design window on a throw-away program folder, runs the invoice preview of the
// built-in sample, waits until the page (and its QR script) has been drawn and saves a picture of
// the window. Message boxes are answered at once and echoed on stderr. The window's state and
// geometry are printed on stderr, so the maximised start can be checked under a window manager.
// With --picture-dialog it takes a picture of the picture-open dialog instead, showing a logo it
// draws in a throw-away folder. With --documents it opens a throw-away folder of received
// documents made from the built-in samples on the "Belge Görüntüle" page, sorted by date (newest
// first) and searched for one series of numbers, the totals line under the list summing their
// amounts per currency. With --xml-view it shows that list with the selected document's XML in
// place of its page, searched for its payable amount. With --designed it picks a logo it draws and
// writes bottom notes with Turkish capitals and an ampersand before the invoice preview. The
// program's start (Turkish texts, fonts) is done as in main().
//
//   xvfb-run -a -s "-screen 0 1366x768x24" build/tools/screenshot/brisolt_window_screenshot out.png
//   xvfb-run -a -s "-screen 0 1366x768x24" build/tools/screenshot/brisolt_window_screenshot
//       --picture-dialog out.png
//   xvfb-run -a -s "-screen 0 1366x768x24" build/tools/screenshot/brisolt_window_screenshot
//       --documents out.png
//   xvfb-run -a -s "-screen 0 1366x768x24" build/tools/screenshot/brisolt_window_screenshot
//       --xml-view out.png
//   xvfb-run -a -s "-screen 0 1366x768x24" build/tools/screenshot/brisolt_window_screenshot
//       --designed out.png

#include "base/FileIo.h"
#include "engine/BuiltinResources.h"
#include "engine/Interaction.h"
#include "ui/DocumentViewer.h"
#include "ui/DocumentXmlView.h"
#include "ui/TfrmBrisolt.h"
#include "viewer/DocumentListModel.h"
#include "web/PreviewWebView.h"
#include "widgets/Localisation.h"
#include "widgets/PictureOpenDialog.h"
#include "widgets/WindowFonts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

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

// A company logo of the kind users pick: a 1200 x 600 picture with a mark and a name.
QImage sampleLogo()
{
    QImage image(1200, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xA7, 0x40, 0x4E));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(80, 130, 340, 340));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(170, 220, 160, 160));
    painter.setPen(QColor(0x66, 0x73, 0x82));
    QFont font(QStringLiteral("Tahoma"), 1);
    font.setPixelSize(130);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(470, 150, 700, 300), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("VELKORA"));
    return image;
}

bool savePicture(QWidget& widget, const QString& output)
{
    const QRect frame = widget.frameGeometry();
    const QPixmap picture =
        widget.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    return picture.save(output, "PNG");
}

int pictureDialogScreenshot(QApplication& app, const QString& output)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const QString logo = folder.filePath(QStringLiteral("firma-logosu.png"));
    const QString other = folder.filePath(QStringLiteral("imza.jpg"));
    QImage signature(900, 300, QImage::Format_RGB32);
    signature.fill(Qt::white);
    if (!sampleLogo().save(logo, "PNG") || !signature.save(other, "JPEG"))
        return 1;

    brisolt::PictureOpenDialog dialog;
    dialog.fileDialog()->setDirectory(folder.path());
    dialog.show();
    auto* list = dialog.fileDialog()->findChild<QListView*>(QStringLiteral("listView"));
    if (!list)
        return 1;
    int result = 1;
    auto* poll = new QTimer(&dialog);
    int waited = 0;
    QObject::connect(poll, &QTimer::timeout, &dialog, [&] {
        waited += 250;
        const QModelIndex item = list->model()
                                     ->match(list->model()->index(0, 0, list->rootIndex()),
                                             Qt::DisplayRole, QStringLiteral("firma-logosu.png"))
                                     .value(0);
        if (!item.isValid()) {
            if (waited > 10000)
                app.exit(1);
            return;
        }
        poll->stop();
        // Clicked as a user does, so the preview follows the file list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
        std::fprintf(stderr, "preview: %s\n", qUtf8Printable(dialog.previewCaption()->text()));
        QTimer::singleShot(500, &dialog, [&] {
            result = savePicture(dialog, output) ? 0 : 1;
            app.exit(result);
        });
    });
    poll->start(250);
    app.exec();
    return result;
}

// The text between the first `open` tag after `from` and its end tag replaced by `value`.
void replaceFirst(QString& text, const QString& open, const QString& value, qsizetype from = 0)
{
    const qsizetype start = text.indexOf(open, from);
    if (start < 0)
        return;
    const qsizetype valueStart = text.indexOf(QLatin1Char('>'), start) + 1;
    text.replace(valueStart, text.indexOf(QLatin1Char('<'), valueStart) - valueStart, value);
}

// The sample with another number (its first cbc:ID), and for an invoice another date and amount.
QString sampleDocument(brisolt::DocumentKind kind, const QString& number,
                       const QString& date = QString(), const QString& amount = QString())
{
    QString text = brisolt::builtinSample(kind);
    replaceFirst(text, QStringLiteral("<cbc:ID>"), number);
    if (!date.isEmpty())
        replaceFirst(text, QStringLiteral("<cbc:IssueDate>"), date);
    if (!amount.isEmpty())
        replaceFirst(text, QStringLiteral("<cbc:PayableAmount"), amount,
                     text.indexOf(QStringLiteral("LegalMonetaryTotal")));
    return text;
}

// A folder of received documents: six invoices of several dates and amounts (one in US dollars),
// and a despatch advice.
bool writeInbox(const QString& folder)
{
    using brisolt::DocumentKind;
    QString error;
    bool ok = QDir().mkpath(folder);
    const QStringList dates = {QStringLiteral("2024-03-15"), QStringLiteral("2024-01-08"),
                               QStringLiteral("2023-12-29"), QStringLiteral("2024-02-20"),
                               QStringLiteral("2024-03-02"), QStringLiteral("2024-01-31")};
    const QStringList amounts = {QStringLiteral("29755.47"), QStringLiteral("1250.00"),
                                 QStringLiteral("87400.10"), QStringLiteral("432.75"),
                                 QStringLiteral("15980.00"), QStringLiteral("6210.30")};
    for (int i = 0; i < 6; ++i) {
        QString invoice =
            sampleDocument(DocumentKind::Invoice, QStringLiteral("ABC20240000001%1").arg(21 + i),
                           dates.at(i), amounts.at(i));
        if (i == 4) {
            invoice.replace(QStringLiteral("currencyID=\"TRY\""),
                            QStringLiteral("currencyID=\"USD\""));
            replaceFirst(invoice, QStringLiteral("<cbc:DocumentCurrencyCode>"),
                         QStringLiteral("USD"));
        }
        ok = ok && brisolt::writeFileAtomically(
                       folder + QStringLiteral("/fatura-%1.xml").arg(i + 1), invoice.toUtf8())
                       .report(&error);
    }
    ok = ok &&
         brisolt::writeFileAtomically(
             folder + QStringLiteral("/irsaliye.xml"),
             sampleDocument(DocumentKind::Despatch, QStringLiteral("IRS2024000000077")).toUtf8())
             .report(&error);
    return ok;
}

} // namespace

int main(int argc, char* argv[])
{
    brisolt::PreviewWebView::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    brisolt::addTahomaToFontconfig();
    QApplication app(argc, argv);
    brisolt::installTurkishTranslations(app);
    brisolt::registerWindowFonts();
    const QStringList arguments = app.arguments().mid(1);
    const bool pictureDialog =
        arguments.size() == 2 && arguments.first() == QStringLiteral("--picture-dialog");
    const bool xmlView = arguments.size() == 2 && arguments.first() == QStringLiteral("--xml-view");
    const bool documents =
        xmlView || (arguments.size() == 2 && arguments.first() == QStringLiteral("--documents"));
    const bool designed =
        arguments.size() == 2 && arguments.first() == QStringLiteral("--designed");
    if (arguments.size() != 1 && !pictureDialog && !documents && !designed) {
        std::fprintf(stderr,
                     "usage: %s [--picture-dialog | --documents | --xml-view | --designed] "
                     "OUTPUT.png\n",
                     argv[0]);
        return 2;
    }
    const QString& output = arguments.constLast();
    if (pictureDialog)
        return pictureDialogScreenshot(app, output);

    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    EchoMessageBoxes messages;
    NoFileDialogs dialogs;
    brisolt::TfrmBrisolt window(folder.filePath(QStringLiteral("program")),
                                folder.filePath(QStringLiteral("backup")), &messages, &dialogs);
    window.show();

    auto* invoiceBrowser =
        documents ? window.documentViewer()->browser()
                  : window.findChild<brisolt::PreviewWebView*>(QStringLiteral("WBrow_EFAtura"));
    if (!invoiceBrowser)
        return 1;
    bool loaded = false;
    if (documents)
        QObject::connect(window.documentViewer(), &brisolt::DocumentViewer::documentShown,
                         [&loaded](bool ok) { loaded = ok; });
    else
        QObject::connect(invoiceBrowser, &brisolt::PreviewWebView::pageLoaded,
                         [&loaded](bool ok) { loaded = ok; });

    int result = 1;
    const QString inbox = folder.filePath(QStringLiteral("gelen"));
    if (documents && !writeInbox(inbox))
        return 1;
    if (designed) {
        const QString logo = folder.filePath(QStringLiteral("firma-logosu.png"));
        auto* logoEdit = window.findChild<QLineEdit*>(QStringLiteral("edtLogoImage"));
        auto* notes = window.findChild<QPlainTextEdit*>(QStringLiteral("edtAltAciklama"));
        if (!sampleLogo().save(logo, "PNG") || !logoEdit || !notes)
            return 1;
        logoEdit->setText(logo);
        notes->setPlainText(
            QStringLiteral("BANKA BİLGİSİ\nYılmaz & Oğulları Ltd. Şti. — İŞ BANKASI "
                           "İSTANBUL ÇARŞI ŞUBESİ\nIBAN: TR12 0006 4000 0011 "
                           "2345 6789 01"));
    }
    QTimer::singleShot(500, &window, [&] {
        if (documents) {
            window.openDocuments({inbox});
            // The list as a user leaves it: the newest first, searched for one sender's series.
            auto* list = window.findChild<QTreeView*>(QStringLiteral("lstBelgeler"));
            list->sortByColumn(brisolt::DocumentListModel::Date, Qt::DescendingOrder);
            window.findChild<QLineEdit*>(QStringLiteral("edtBelgeAra"))
                ->setText(QStringLiteral("ABC2024"));
        } else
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
        if (xmlView) {
            // Once the page is shown: the XML in its place, searched once it is there.
            static bool switched = false;
            static bool xmlReady = false;
            brisolt::DocumentXmlView* view = window.documentViewer()->xmlView();
            if (!switched) {
                switched = true;
                QObject::connect(view, &brisolt::DocumentXmlView::xmlShown,
                                 [&xmlReady = xmlReady] { xmlReady = true; });
                window.findChild<QPushButton*>(QStringLiteral("btnXmlGorunum"))->click();
            }
            if (!xmlReady)
                return;
            view->findField()->setText(QStringLiteral("payableamount"));
        }
        poll->stop();
        QTimer::singleShot(2000, &window, [&] {
            const QRect frame = window.frameGeometry();
            const QRect available = window.screen()->availableGeometry();
            std::fprintf(stderr, "window: %s, frame %dx%d+%d+%d, screen area %dx%d+%d+%d\n",
                         window.isMaximized() ? "maximised" : "not maximised", frame.width(),
                         frame.height(), frame.x(), frame.y(), available.width(),
                         available.height(), available.x(), available.y());
            result = savePicture(window, output) ? 0 : 1;
            app.exit(result);
        });
    });
    poll->start(250);
    app.exec();
    return result;
}
