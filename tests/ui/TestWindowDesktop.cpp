#include "engine/DesignSession.h"
#include "settings/FolderLayout.h"
#include "tests/common/FakeInteraction.h"
#include "tests/common/PictureFixtures.h"
#include "tests/common/TestFiles.h"
#include "ui/TfrmBrisolt.h"
#include "web/PreviewWebView.h"
#include "widgets/CaptionPanel.h"
#include "widgets/DialogTitles.h"
#include "widgets/Localisation.h"
#include "widgets/PictureOpenDialog.h"
#include "widgets/WindowFonts.h"
#include "widgets/WrappingCheckBox.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontInfo>
#include <QGroupBox>
#include <QImageWriter>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>

#include <memory>

using namespace brisolt;
using namespace brisolt::test;

namespace {

constexpr int kTimeout = 60000;

QString withoutMnemonic(QString text)
{
    return text.remove(u'&');
}

QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(image);
    return bytes;
}

} // namespace

// The window as a user lives with it: Qt's own texts in Turkish, its fonts, the maximised start,
// the picture dialog's preview, the hint of the empty preview, readable errors for the user's own
// XML and the confirmed PDF save.
class TestWindowDesktop : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void qtDialogsSpeakTurkish();
    void init();
    void cleanup();

    void standardDialogsSpeakTurkish();
    void windowAndSavePanelFonts();
    void windowOpensMaximised();
    void emptyPreviewShowsAHint();
    void ownXmlErrorNamesTheUsersFile();
    void picturePreview_data();
    void picturePreview();
    void picturePreviewFollowsTheFileList();
    void savedPdfIsNamedAfterTheDocumentAndLogged();
    void fontconfigSeesTahoma();
    void dialogTitlesFit();
    void captionsFitTheirControls();

private:
    template <typename T> T* find(const char* name) const
    {
        T* widget = m_window->findChild<T*>(QLatin1String(name));
        if (!widget)
            qWarning("no control named %s", name);
        return widget;
    }
    QString path(const char* name) const { return m_dir->filePath(QLatin1String(name)); }
    void openWindow(bool show = true);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingMessageBoxes> m_messages;
    std::unique_ptr<ScriptedFileDialogs> m_dialogs;
    std::unique_ptr<TfrmBrisolt> m_window;
};

void TestWindowDesktop::initTestCase()
{
    // What the program's start does; the setup installs the catalogue and the fonts.
    QVERIFY2(installTurkishTranslations(*qApp),
             "Qt's Turkish catalogue qtbase_tr is missing (qt6-translations-l10n)");
    registerWindowFonts();
}

void TestWindowDesktop::qtDialogsSpeakTurkish()
{
    // The file dialogs write sizes and dates through the default locale: Turkish whatever the
    // system's language (the tests run under LC_ALL=C.UTF-8).
    QCOMPARE(QLocale().formattedDataSize(7782), QStringLiteral("7,60 KiB"));
    QCOMPARE(QLocale().toString(QDate(2026, 12, 13), QStringLiteral("d MMM")),
             QStringLiteral("13 Ara"));
}

void TestWindowDesktop::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_messages = std::make_unique<RecordingMessageBoxes>();
    m_dialogs = std::make_unique<ScriptedFileDialogs>();
}

void TestWindowDesktop::cleanup()
{
    m_window.reset();
    m_dialogs.reset();
    m_messages.reset();
    m_dir.reset();
}

void TestWindowDesktop::openWindow(bool show)
{
    m_window = std::make_unique<TfrmBrisolt>(path("program"), path("backup"), m_messages.get(),
                                             m_dialogs.get());
    if (!show)
        return;
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(m_window->session());
}

void TestWindowDesktop::standardDialogsSpeakTurkish()
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes |
                           QMessageBox::No);
    QCOMPARE(withoutMnemonic(box.button(QMessageBox::Ok)->text()), QStringLiteral("Tamam"));
    QCOMPARE(withoutMnemonic(box.button(QMessageBox::Cancel)->text()), QStringLiteral("İptal"));
    QCOMPARE(withoutMnemonic(box.button(QMessageBox::Yes)->text()), QStringLiteral("Evet"));
    QCOMPARE(withoutMnemonic(box.button(QMessageBox::No)->text()), QStringLiteral("Hayır"));

    // Qt's own file dialog, as the picture dialog embeds it.
    QFileDialog files;
    files.setOption(QFileDialog::DontUseNativeDialog, true);
    files.setAcceptMode(QFileDialog::AcceptOpen);
    auto* buttons = files.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QCOMPARE(withoutMnemonic(buttons->button(QDialogButtonBox::Open)->text()),
             QStringLiteral("Aç"));
    QCOMPARE(withoutMnemonic(buttons->button(QDialogButtonBox::Cancel)->text()),
             QStringLiteral("İptal"));
    files.setAcceptMode(QFileDialog::AcceptSave);
    QCOMPARE(withoutMnemonic(buttons->button(QDialogButtonBox::Save)->text()),
             QStringLiteral("Kaydet"));
}

void TestWindowDesktop::windowAndSavePanelFonts()
{
    openWindow();
    // The window's fonts are there: Tahoma itself or its stand-in, Arial through its
    // metric-compatible substitute.
    const QString tahoma = QFontInfo(m_window->font()).family();
    QVERIFY2(tahoma == QStringLiteral("Tahoma") || tahoma == tahomaStandIn(), qPrintable(tahoma));
    const QString arial = QFontInfo(find<QPushButton>("btnOnizleme_FTR")->font()).family();
    QVERIFY2(arial == QStringLiteral("Arial") || arial == QStringLiteral("Liberation Sans"),
             qPrintable(arial));

    // The long caption of the program target, its warning included, wraps within its panel and
    // is shown whole: with Tahoma's metrics that takes three lines at the panel's width.
    m_window->btnKaydet_FTRClick();
    m_window->btnKaydet_IRSClick();
    for (const char* name : {"cbProgramaKAydet_ftr", "cbProgramaKAydet_irs"}) {
        auto* box = find<WrappingCheckBox>(name);
        QVERIFY(box->isVisible());
        QCOMPARE(QFontInfo(box->font()).family(), tahoma);
        QCOMPARE(box->captionLineCount(box->width()), 3);
        QVERIFY(box->height() >= box->heightForWidth(box->width()));
        QVERIFY(box->geometry().bottom() < box->parentWidget()->height() - 56);
    }
    auto* shortBox = find<WrappingCheckBox>("cb_save_ftr_file_xlst");
    QCOMPARE(shortBox->captionLineCount(shortBox->width()), 1);
}

void TestWindowDesktop::windowOpensMaximised()
{
    // Maximised from creation on, before the first show, so the window manager never places a
    // smaller window first.
    openWindow(false);
    QVERIFY(m_window->windowState() & Qt::WindowMaximized);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QVERIFY(m_window->isMaximized());
    // It covers the screen's free area: the log and the bottom strip are on the screen.
    const QRect available = m_window->screen()->availableGeometry();
    QTRY_COMPARE(m_window->frameGeometry().size(), available.size());
    const QWidget* bottom = find<QWidget>("pnlAltPanel");
    const QPoint bottomRight = bottom->mapToGlobal(QPoint(bottom->width(), bottom->height()));
    QVERIFY(available.contains(bottomRight - QPoint(1, 1)));
}

void TestWindowDesktop::emptyPreviewShowsAHint()
{
    openWindow();
    const QString hint = QStringLiteral("Tasarımı görmek için ÖNİZLEME düğmesine basın.");
    auto* invoice = find<PreviewWebView>("WBrow_EFAtura");
    auto* despatch = find<PreviewWebView>("WBrow_EIrsaliye");
    for (PreviewWebView* browser : {invoice, despatch}) {
        QVERIFY(browser->isShowingPlaceholder());
        QCOMPARE(browser->placeholder()->text(), hint);
    }
    QVERIFY(invoice->placeholder()->isVisible());
    // One line: the label needs no more height than one line of its font.
    QCOMPARE(invoice->placeholder()->sizeHint().height(),
             QFontMetrics(invoice->placeholder()->font()).height() +
                 2 * invoice->placeholder()->frameWidth());

    // The first invoice preview replaces the hint of the invoice page only.
    QSignalSpy loaded(invoice, &PreviewWebView::pageLoaded);
    QTest::mouseClick(find<QPushButton>("btnOnizleme_FTR"), Qt::LeftButton);
    QVERIFY(!invoice->isShowingPlaceholder());
    QVERIFY(invoice->view()->isVisible());
    QVERIFY(!invoice->placeholder()->isVisible());
    QVERIFY(despatch->isShowingPlaceholder());
    QVERIFY(loaded.wait(kTimeout));
    QVERIFY(loaded.first().first().toBool());
}

void TestWindowDesktop::ownXmlErrorNamesTheUsersFile()
{
    openWindow();
    const QString own = path("benim-faturam.xml");
    QVERIFY(
        QFile::copy(fixturePath(QStringLiteral("preview"), QStringLiteral("malformed.xml")), own));
    m_dialogs->openFiles = {own};
    find<QAction>("KendiXMLdosyandaDene1")->trigger();

    QCOMPARE(m_messages->errors.size(), 1);
    const QString error = m_messages->errors.constFirst();
    const QString copy = QDir::toNativeSeparators(
        sampleDocumentPath(m_window->session()->designFolders(), DocumentKind::Invoice));
    const QStringList lines = error.split(u'\n');
    QCOMPARE(lines.value(0),
             QStringLiteral("Kendi XML dosyanız okunamadı: ") + QDir::toNativeSeparators(own));
    QVERIFY2(lines.value(1).endsWith(
                 QStringLiteral("Örnek belgeye dönmek için şu kopyayı silin: ") + copy),
             qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("Ayrıntı: ") + QDir::toNativeSeparators(own) +
                            QStringLiteral(":3: ")),
             qPrintable(error));
    // The user's file is named, the copy only where the way back is told.
    QCOMPARE(error.count(copy), 1);

    // The next invoice preview fails the same way and says so again.
    QTest::mouseClick(find<QPushButton>("btnOnizleme_FTR"), Qt::LeftButton);
    QCOMPARE(m_messages->errors.size(), 2);
    QCOMPARE(m_messages->errors.constLast(), error);
}

void TestWindowDesktop::picturePreview_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("shown"); // size of the preview picture; 0 x 0: none
    QTest::addColumn<QString>("colours");

    QTest::newRow("landscape png") << "logo.png" << encoded(quarters(640, 480), "png")
                                   << "640 × 480 piksel" << QSize(236, 177) << "rgbw";
    QTest::newRow("small bmp, not enlarged") << "imza.bmp" << encoded(quarters(80, 40), "bmp")
                                             << "80 × 40 piksel" << QSize(80, 40) << "rgbw";
    // A phone photo stored lying on its side: shown upright, with its upright size.
    QTest::newRow("jpeg turned by its tag")
        << "telefon.jpg" << withOrientationTag(encoded(quarters(320, 160), "jpeg"), 6, "II")
        << "160 × 320 piksel" << QSize(118, 236) << "brwg";
    QTest::newRow("not a picture") << "bozuk.png" << QByteArray("no picture here")
                                   << "Bu dosya önizlenemiyor" << QSize(0, 0) << QString();
}

void TestWindowDesktop::picturePreview()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, caption);
    QFETCH(QSize, shown);
    QFETCH(QString, colours);
    const QString file = m_dir->filePath(name);
    QVERIFY(writeBytes(file, bytes));

    PictureOpenDialog dialog;
    QCOMPARE(dialog.previewCaption()->text(), QStringLiteral("Önizleme için bir resim seçin"));
    dialog.showPreview(file);
    QCOMPARE(dialog.previewCaption()->text(), caption);
    const QPixmap picture = dialog.previewPicture()->pixmap();
    QCOMPARE(picture.size(), shown);
    if (!shown.isEmpty())
        QCOMPARE(quarterColours(picture.toImage()), colours);

    dialog.showPreview(QString());
    QVERIFY(dialog.previewPicture()->pixmap().isNull());
}

void TestWindowDesktop::picturePreviewFollowsTheFileList()
{
    const QString file = path("logo.png");
    QVERIFY(writeBytes(file, encoded(quarters(300, 200), "png")));

    PictureOpenDialog dialog;
    QCOMPARE(dialog.objectName(), QStringLiteral("OpenPictureDialog1"));
    // The preview stands beside the file list.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QVERIFY(dialog.previewPicture()->isVisible());
    QVERIFY(dialog.fileDialog()->isVisible());
    QVERIFY(dialog.previewPicture()->mapTo(&dialog, QPoint(0, 0)).x() >=
            dialog.fileDialog()->mapTo(&dialog, QPoint(dialog.fileDialog()->width(), 0)).x());

    // A click on the file in the list shows it.
    dialog.fileDialog()->setDirectory(m_dir->path());
    auto* list = dialog.fileDialog()->findChild<QListView*>(QStringLiteral("listView"));
    QVERIFY(list);
    QModelIndex item;
    QTRY_VERIFY((item = list->model()
                            ->match(list->model()->index(0, 0, list->rootIndex()), Qt::DisplayRole,
                                    QStringLiteral("logo.png"))
                            .value(0))
                    .isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(item).center());
    QCOMPARE(dialog.previewCaption()->text(), QStringLiteral("300 × 200 piksel"));
    QVERIFY(!dialog.previewPicture()->pixmap().isNull());

    // Accepting the file list ends the dialog with the chosen file.
    QSignalSpy finished(&dialog, &QDialog::finished);
    static_cast<QDialog*>(dialog.fileDialog())->accept(); // as its Open button does
    QCOMPARE(finished.size(), 1);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.selectedFile(), file);
}

void TestWindowDesktop::savedPdfIsNamedAfterTheDocumentAndLogged()
{
    openWindow();
    auto* invoice = find<PreviewWebView>("WBrow_EFAtura");
    QSignalSpy loaded(invoice, &PreviewWebView::pageLoaded);
    QTest::mouseClick(find<QPushButton>("btnOnizleme_FTR"), Qt::LeftButton);
    QVERIFY(loaded.wait(kTimeout));
    QVERIFY(loaded.first().first().toBool());

    const QString target = path("GIB2009000000011.pdf");
    m_dialogs->saveFiles = {target};
    QAction* savePdf = nullptr;
    for (QAction* action : invoice->view()->actions())
        if (action->objectName() == QStringLiteral("actPdfOlarakKaydet"))
            savePdf = action;
    QVERIFY(savePdf);
    QTRY_VERIFY_WITH_TIMEOUT(savePdf->isEnabled(), kTimeout);
    savePdf->trigger();
    QCOMPARE(m_dialogs->saveCalls.size(), 1);
    QCOMPARE(m_dialogs->saveCalls.constFirst().constFirst(),
             QStringLiteral("GIB2009000000011.pdf"));
    const QString line = QStringLiteral("PDF kaydedildi: ") + QDir::toNativeSeparators(target);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->session()->mmInfo.lines().contains(line), kTimeout);
    QVERIFY(QFile::exists(target));
    QVERIFY(m_messages->errors.isEmpty());
}

void TestWindowDesktop::fontconfigSeesTahoma()
{
    const QByteArray before = qgetenv("FONTCONFIG_FILE");
    const bool wasSet = qEnvironmentVariableIsSet("FONTCONFIG_FILE");
    qunsetenv("FONTCONFIG_FILE");
    // Without the stand-in's files nothing is written.
    const QString without = addTahomaToFontconfig({path("no-fonts-here")});
    const QString config = addTahomaToFontconfig();
    const QByteArray pointedAt = qgetenv("FONTCONFIG_FILE");
    // Set by the user, the variable is left alone.
    const QString untouched = addTahomaToFontconfig();
    if (wasSet)
        qputenv("FONTCONFIG_FILE", before);
    else
        qunsetenv("FONTCONFIG_FILE");

    QVERIFY(without.isEmpty());
    if (config.isEmpty())
        QSKIP("DejaVu Sans Condensed (fonts-dejavu-extra) is needed; scripts/setup installs it");
    QVERIFY(untouched.isEmpty());
    QCOMPARE(QString::fromLocal8Bit(pointedAt), config);
    QFile file(config);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.contains(QStringLiteral("<include ignore_missing=\"yes\">/etc/fonts/fonts.conf"
                                          "</include>")) ||
                 qEnvironmentVariableIsSet("FONTCONFIG_PATH"),
             qPrintable(text));

    // Through that configuration fontconfig, and so the web engine, finds a font of the family
    // Tahoma, plain and bold: the stand-in's files through their links. The system's fonts keep
    // their names, and Arial keeps its own substitute.
    const QString fcMatch = QStandardPaths::findExecutable(QStringLiteral("fc-match"));
    if (fcMatch.isEmpty())
        QSKIP("fc-match (fontconfig) is needed; scripts/setup installs it");
    const auto match = [&](const char* pattern) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), config);
        process.setProcessEnvironment(environment);
        process.start(fcMatch, {QStringLiteral("-f"), QStringLiteral("%{family}|%{file}"),
                                QString::fromLatin1(pattern)});
        return process.waitForFinished(kTimeout)
                   ? QString::fromUtf8(process.readAllStandardOutput())
                   : QString();
    };
    const QString plain = match("Tahoma");
    QVERIFY2(plain.startsWith(QStringLiteral("Tahoma|")), qPrintable(plain));
    QVERIFY2(plain.endsWith(QStringLiteral("/brisolt-fonts/tahoma-standin.ttf")),
             qPrintable(plain));
    QVERIFY(QFileInfo(plain.section(u'|', 1))
                .symLinkTarget()
                .endsWith(QStringLiteral("/DejaVuSansCondensed.ttf")));
    const QString bold = match("Tahoma:bold");
    QVERIFY2(bold.endsWith(QStringLiteral("/brisolt-fonts/tahoma-standin-bold.ttf")),
             qPrintable(bold));
    const QString system = match("DejaVu Sans:condensed");
    QVERIFY2(system.startsWith(QStringLiteral("DejaVu Sans")) &&
                 !system.contains(QStringLiteral("brisolt-fonts")),
             qPrintable(system));
    const QString arial = match("Arial");
    QVERIFY2(arial.startsWith(QStringLiteral("Liberation Sans|")), qPrintable(arial));
}

void TestWindowDesktop::dialogTitlesFit()
{
    openWindow();
    const QString title = QStringLiteral("Tümünü PDF olarak kaydet");
    // A progress dialog with a short text sizes itself narrower than its title needs.
    QProgressDialog alone(QStringLiteral("Kaydediliyor…"), QStringLiteral("Vazgeç"), 0, 3);
    alone.setWindowTitle(title);
    QVERIFY(alone.sizeHint().width() < titleBarWidth(title));

    // Opened while the window runs, it is widened so the window manager shows the title whole.
    QProgressDialog progress(QStringLiteral("Kaydediliyor…"), QStringLiteral("Vazgeç"), 0, 3,
                             m_window.get());
    progress.setWindowTitle(title);
    progress.show();
    QVERIFY(QTest::qWaitForWindowExposed(&progress));
    QVERIFY2(progress.width() >= titleBarWidth(title),
             qPrintable(QString::number(progress.width())));
    QVERIFY(progress.width() <= progress.screen()->availableGeometry().width());
    progress.hide();

    // A dialog whose title fits keeps its own size.
    QDialog wide(m_window.get());
    wide.setWindowTitle(QStringLiteral("Aç"));
    wide.resize(900, 300);
    wide.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wide));
    QCOMPARE(wide.width(), 900);
}

void TestWindowDesktop::captionsFitTheirControls()
{
    openWindow();
    // At the window's design size (the test screen may be smaller than a laptop's).
    m_window->setWindowState(Qt::WindowNoState);
    m_window->resize(1249, 841);
    QTRY_COMPARE(m_window->size(), QSize(1249, 841));
    m_window->btnKaydet_FTRClick();
    // Every caption of the design window is drawn whole in the window's fonts: its text, with
    // the room its control draws around it, fits the control's width.
    QStringList cut;
    const auto check = [&cut](QWidget* widget, const QString& caption, int room) {
        const int needed = widget->fontMetrics().horizontalAdvance(caption) + room;
        if (widget->isVisible() && widget->width() < needed)
            cut << QStringLiteral("%1 \"%2\": %3 < %4")
                       .arg(widget->objectName(), caption)
                       .arg(widget->width())
                       .arg(needed);
    };
    const QWidget* viewer = find<QWidget>("tab_belgeGoruntule");
    for (QWidget* widget : m_window->findChildren<QWidget*>()) {
        if (viewer && viewer->isAncestorOf(widget))
            continue;
        // Buttons: the style sheet's padding of 12 pixels on each side.
        if (auto* button = qobject_cast<QPushButton*>(widget))
            check(button, button->text().trimmed(), button->isFlat() ? 24 : 8);
        else if (auto* label = qobject_cast<QLabel*>(widget); label && !label->wordWrap())
            check(label, label->text(), 0);
        // Choice lists: the drop-down arrow.
        else if (auto* combo = qobject_cast<QComboBox*>(widget))
            check(combo, combo->currentText(), 20);
        // Group boxes: the check box of a checkable title.
        else if (auto* group = qobject_cast<QGroupBox*>(widget))
            check(group, group->title(), group->isCheckable() ? 24 : 8);
        else if (auto* box = qobject_cast<QCheckBox*>(widget);
                 box && !qobject_cast<WrappingCheckBox*>(box))
            check(box, box->text(), 20);
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
}

int main(int argc, char* argv[])
{
    PreviewWebView::registerScheme();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestWindowDesktop test;
    return QTest::qExec(&test, argc, argv);
}
#include "TestWindowDesktop.moc"
