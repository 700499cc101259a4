/*
 * Qt Test suite that drives the design window (TfrmBrisolt) through its controls and checks what
 * each action leaves behind. Checks cover the start state, captions, layout, the clamping of
 * number fields, picture choice, both previews, the save panels and closing. init builds a new
 * window for every test over a temporary folder, with RecordingMessageBoxes and
 * ScriptedFileDialogs standing in for message boxes and file dialogs, and cleanup tears them down.
 * A test finds controls by object name, clicks or types into them, and then inspects the recorded
 * messages, the queued and logged dialog calls, the files under the session's design folders and
 * the session's settings and log.
 */
#include "engine/BuiltinResources.h"
#include "engine/DesignSession.h"
#include "settings/DesignSettings.h"
#include "settings/FolderLayout.h"
#include "tests/common/FakeInteraction.h"
#include "tests/common/TestFiles.h"
#include "ui/TfrmBrisolt.h"
#include "web/PreviewWebView.h"
#include "widgets/CaptionPanel.h"
#include "widgets/ChoiceCombo.h"
#include "widgets/PictureEdit.h"
#include "widgets/WholeNumberEdit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include <memory>

using namespace brisolt;
using namespace brisolt::test;

// DocumentKind is used as a QTest data column and with QFETCH, which needs it registered as a
// metatype.
Q_DECLARE_METATYPE(brisolt::DocumentKind)

namespace {

// Exact text the recording message boxes log when a logo picture is refused; the "message: "
// prefix marks the kind of box, as "error: " does in the save tests, and the \r belongs to the
// expected text.
const QString kRefusal = QStringLiteral("message: Resim dosyası işlenmeye uygun değil. \r"
                                        "JPeg veya PNG formatında bir resim dosyası yükleyin");
// Recorded once per invoice preview; its text ends in the value the default style choice reports
// ("std"), while despatch-only runs record nothing.
const QString kStyleMessage = QStringLiteral("message: std");

} // namespace

// QTest runs every private slot below as a test, calls init before and cleanup after each one, and
// runs a slot once per row that its matching _data slot adds.
class TestDesignWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void freshStart();
    void captions_data();
    void captions();
    void controlsStandInTheirPlaces_data();
    void controlsStandInTheirPlaces();
    void invoiceToolbarOrder();
    void savePanelButtonsAtTheRightEdge_data();
    void savePanelButtonsAtTheRightEdge();
    void unitBoxGreysItsControlsButPlaceAndAlignmentStillApply();
    void qrSizeClampedOnFocusLoss_data();
    void qrSizeClampedOnFocusLoss();
    void previewReadsTheClampedQrSize();
    void lettersInLogoWidthStayAndReadAsZero();
    void cancelledPictureDialog_data();
    void cancelledPictureDialog();
    void gifLogoRefusedOnceInEachPreview();
    void logoSizeLogLine_data();
    void logoSizeLogLine();
    void signaturePickerLogsNothing();
    void damagedPictureStopsBeforeTheDespatchPreview();
    void savePanelsOpenAtTheSameSpot();
    void saveWritesAndHidesBothPanels();
    void saveChecksTheDesignWithoutWaiting();
    void refusedDesignWritesNoTarget();
    void notesTabMovesTheFocus();
    void logScrollsToItsNewestLine();
    void failedSaveShowsOneErrorAndKeepsThePanel();
    void moreButtonsDropTheirMenus_data();
    void moreButtonsDropTheirMenus();
    void ownFileCommandPreviewsTheChosenFile_data();
    void ownFileCommandPreviewsTheChosenFile();
    void hiddenDesignButtonDesignsTheInvoiceOnly();
    void closeButtonClosesTheWindow_data();
    void closeButtonClosesTheWindow();

private:
    // Searches the whole window tree by object name; a miss returns nullptr with a warning that
    // names the control, so a wrong name shows up in the test log.
    template <typename T> T* find(const char* name) const
    {
        T* widget = m_window->findChild<T*>(QLatin1String(name));
        if (!widget)
            qWarning("no control named %s", name);
        return widget;
    }
    // Presses a named push button the way a user would and fails the test if the button is missing
    // or disabled, because a click on a disabled button would otherwise do nothing without any
    // sign.
    void click(const char* buttonName);
    // Every file a test writes goes inside the per-test temporary folder, so cleanup removes it.
    QString path(const char* name) const { return m_dir->filePath(QLatin1String(name)); }
    // Resolves through the live session's design folders, so the test reads the same stylesheet
    // file the previews write.
    QString temporaryStylesheet(DocumentKind kind) const
    {
        return temporaryStylesheetPath(m_window->session()->designFolders(), kind);
    }
    // Preview document path for a kind; tests check whether it exists to tell whether a preview
    // ran through to the end.
    QString temporaryDocument(DocumentKind kind) const
    {
        return temporaryDocumentPath(m_window->session()->designFolders(), kind);
    }
    // Writes a solid-colour PNG of the given size and returns its path, or an empty string if
    // saving failed.
    QString writePng(const char* name, int width, int height) const;

    // m_window keeps raw pointers to m_messages and m_dialogs, and its folders lie inside m_dir,
    // so the window must be released before the other three; cleanup does this, and so does the
    // reverse order of declaration.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RecordingMessageBoxes> m_messages;
    std::unique_ptr<ScriptedFileDialogs> m_dialogs;
    std::unique_ptr<TfrmBrisolt> m_window;
};

void TestDesignWindow::init()
{
    // A fresh temporary folder for each test, so files from one test never reach the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_messages = std::make_unique<RecordingMessageBoxes>();
    m_dialogs = std::make_unique<ScriptedFileDialogs>();
    // The program and backup folders are paths inside the temporary folder, and the window reports
    // through the two fakes rather than through real boxes and dialogs.
    m_window = std::make_unique<TfrmBrisolt>(path("program"), path("backup"), m_messages.get(),
                                             m_dialogs.get());
    m_window->show();
    // The window has to be exposed before isVisible, geometry and focus checks mean anything.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Every test depends on a live session; closeButtonClosesTheWindow is the only test that
    // expects it to be gone.
    QVERIFY(m_window->session());
}

void TestDesignWindow::cleanup()
{
    // The window goes first because it still refers to the fakes and to files in the folder; the
    // folder goes last and deletes everything written.
    m_window.reset();
    m_dialogs.reset();
    m_messages.reset();
    m_dir.reset();
}

void TestDesignWindow::click(const char* buttonName)
{
    auto* button = find<QPushButton>(buttonName);
    QVERIFY(button);
    QVERIFY2(button->isEnabled(), buttonName);
    // A real mouse click rather than QAbstractButton::click, so focus moves to the button first;
    // previewReadsTheClampedQrSize relies on that focus change.
    QTest::mouseClick(button, Qt::LeftButton);
}

QString TestDesignWindow::writePng(const char* name, int width, int height) const
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x60, 0xA0));
    const QString file = path(name);
    // Callers QVERIFY that the result is not empty, so a failed write stops the test before the
    // path is used.
    return image.save(file, "PNG") ? file : QString();
}

void TestDesignWindow::freshStart()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Velkora Brisolt V.1.3.45"));
    // The window opens maximized, which matters for savePanelsOpenAtTheSameSpot because that test
    // derives panel positions from the frame size.
    QVERIFY(m_window->windowState() & Qt::WindowMaximized);

    // The outer page control keeps its tab bar hidden and shows only the main page; the inner one
    // shows tabs and starts on the invoice preview.
    auto* outer = find<QTabWidget>("cxPageControl1");
    auto* inner = find<QTabWidget>("cxPageControl2");
    QCOMPARE(outer->currentWidget(), find<QWidget>("tab_main"));
    QVERIFY(!outer->tabBar()->isVisible());
    QCOMPARE(inner->currentWidget(), find<QWidget>("tab_efaturaOnizleme"));
    QVERIFY(inner->tabBar()->isVisible());

    // No preview runs at start: empty browsers, nothing shown or written, save buttons disabled.
    QVERIFY(find<PreviewWebView>("WBrow_EFAtura")->documentPath().isEmpty());
    QVERIFY(find<PreviewWebView>("WBrow_EIrsaliye")->documentPath().isEmpty());
    QVERIFY(m_messages->shown.isEmpty());
    QVERIFY(!QFile::exists(temporaryDocument(DocumentKind::Invoice)));
    QVERIFY(!QFile::exists(temporaryDocument(DocumentKind::Despatch)));
    QVERIFY(!find<QPushButton>("btnKaydet_FTR")->isEnabled());
    QVERIFY(!find<QPushButton>("btnKaydet_IRS")->isEnabled());
    QVERIFY(!find<CaptionPanel>("pnlKaydet_FTR")->isVisible());
    QVERIFY(!find<CaptionPanel>("pnlKaydet_IRS")->isVisible());

    // The unit box is a checkable group box that starts checked, so the six logo size and place
    // controls inside it start enabled.
    auto* unitBox = find<QGroupBox>("cbolcubirimkullan_logo");
    QVERIFY(unitBox->isCheckable());
    QVERIFY(unitBox->isChecked());
    QCOMPARE(unitBox->title(), QStringLiteral("Ölçü Birimlerini kullan"));
    QVERIFY(find<PictureEdit>("edtLogoImage")->text().isEmpty());
    QVERIFY(find<PictureEdit>("edtImzaImage")->text().isEmpty());
    // Default logo settings: width 100 %, height 150 px, and the place and alignment captions the
    // combos show at start.
    QCOMPARE(find<WholeNumberEdit>("edtWidth_logo")->text(), QStringLiteral("100"));
    QCOMPARE(find<ChoiceCombo>("edtWidth_olcu")->currentText(), QStringLiteral("%"));
    QCOMPARE(find<WholeNumberEdit>("edtheight_logo")->text(), QStringLiteral("150"));
    QCOMPARE(find<ChoiceCombo>("edtheight_olcu")->currentText(), QStringLiteral("px"));
    QCOMPARE(find<ChoiceCombo>("edtlogo_konum")->currentText(), QStringLiteral("sağ tarafta"));
    QCOMPARE(find<ChoiceCombo>("edtlogo_hizala")->currentText(), QStringLiteral("ortala"));
    QCOMPARE(find<QPlainTextEdit>("edtAltAciklama")->toPlainText(),
             QStringLiteral("BANKA BİLGİSİ"));
    QCOMPARE(find<WholeNumberEdit>("edtQRCodeBoyutPX")->text(), QStringLiteral("150"));
    QCOMPARE(find<ChoiceCombo>("edtQRCodeHizala")->currentText(), QStringLiteral("ortala"));
    QCOMPARE(find<ChoiceCombo>("cb_musteriInfo")->currentText(), QStringLiteral("solda görünür"));
    QCOMPARE(find<ChoiceCombo>("cbxlst_secim")->currentText(), QStringLiteral("Standart"));
    // The style combo shows "Standart" but reports "std" as its value; kStyleMessage is built from
    // that value.
    QCOMPARE(find<ChoiceCombo>("cbxlst_secim")->currentValue(), QStringLiteral("std"));
    // The QR place and its label exist but are never shown, so the place keeps its default.
    QVERIFY(!find<ChoiceCombo>("cbkarekod_konum")->isVisible());
    QVERIFY(!find<QLabel>("lblKarekodNerede")->isVisible());
    // The QR place combo keeps the value "sag" because no user can reach it.
    QCOMPARE(find<ChoiceCombo>("cbkarekod_konum")->currentValue(), QStringLiteral("sag"));

    // Both "save as file" boxes and both "use in preview" boxes start checked, while the "save to
    // program" boxes start unchecked, so a default save never overwrites the program's own design.
    for (const char* name : {"cb_save_ftr_file_xlst", "cbProgramOnizlemeKaydet_ftr",
                             "cb_save_irs_file_xlst", "cbProgramOnizlemeKaydet_irs"})
        QVERIFY2(find<QCheckBox>(name)->isChecked(), name);
    QVERIFY(!find<QCheckBox>("cbProgramaKAydet_ftr")->isChecked());
    QVERIFY(!find<QCheckBox>("cbProgramaKAydet_irs")->isChecked());

    auto* log = find<QPlainTextEdit>("mmInfo");
    QVERIFY(log->toPlainText().isEmpty());
    // NoWrap is what lets logScrollsToItsNewestLine expect a horizontal scroll range while keeping
    // the scroll value at 0.
    QCOMPARE(log->lineWrapMode(), QPlainTextEdit::NoWrap);
}

// One row per captioned control; the row name is the object name, and captions keep their leading
// and trailing spaces exactly.
void TestDesignWindow::captions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // fromUtf8 because several names and captions hold non-ASCII letters.
    const auto row = [](const char* name, const char* caption) {
        QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(caption);
    };
    row("btnOnizleme_FTR", " ÖNİZLEME ");
    row("btnKaydet_FTR", " KAYDET ");
    row("cxButton3", " DİĞER ");
    row("btnKapat", " KAPAT");
    row("btnOnizleme_IRS", " ÖNİZLEME ");
    row("btnKaydet_IRS", " KAYDET ");
    row("cxButton5", " DİĞER ");
    row("cxButton1", " KAPAT");
    row("btnkydftr", " KAYDET ");
    row("cxButton2", " KAPAT");
    row("btnkydirsly", " KAYDET ");
    row("cxButton4", " KAPAT");
    row("cb_save_ftr_file_xlst", "Dosya olarak farklı kaydet");
    row("cbProgramOnizlemeKaydet_irs", "Önizlemede bu tasarımı kullan");
    row("cbProgramaKAydet_ftr",
        "Tasarım dosyasını programa kaydet. Bu işlem mevcut tasarımınız kaybetmenize yol açar. "
        "Mevcut tasarımınız silinerek yerine yeni tasarım yerleştirilir [DİKKAT İşlem geri "
        "alınamaz ]");
    row("lblProgramAdi_Alt", "Velkora E-fatura / e-Arşiv /e-İrsaliye Tasarım programı");
    row("lblFirmaLogosu", "Firma Logosu Seçin");
    row("lblImzaResmi", "İmza Resmi Seçin");
    row("lblAltAciklamalar", "Alt Açıklamalar");
    row("lblKarekodNerede", "Karekod Nerede ");
    row("pnlKaydet_FTR", "e-fatura Tasarım Dosyasını Kaydet");
    row("pnlKaydet_IRS", "e-Irsaliye Tasarım Dosyasını Kaydet");
}

void TestDesignWindow::captions()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QObject* control = m_window->findChild<QObject*>(name);
    QVERIFY(control);
    // QCheckBox is not a QPushButton, so the casts cannot match the same control twice;
    // CaptionPanel is tried last, after the standard types.
    if (auto* button = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(button->text(), caption);
        // Every toolbar and panel button is a flat one in bold Arial 12 pt with the hand cursor.
        QVERIFY(button->isFlat());
        QCOMPARE(button->font().family(), QStringLiteral("Arial"));
        QCOMPARE(button->font().pointSize(), 12);
        QVERIFY(button->font().bold());
        QCOMPARE(button->cursor().shape(), Qt::PointingHandCursor);
    } else if (auto* box = qobject_cast<QCheckBox*>(control))
        QCOMPARE(box->text(), caption);
    else if (auto* label = qobject_cast<QLabel*>(control))
        QCOMPARE(label->text(), caption);
    else if (auto* panel = qobject_cast<CaptionPanel*>(control))
        QCOMPARE(panel->caption(), caption);
    else
        QFAIL("control without a caption");
}

// Each row names a control and the nearest named widget that holds it, which follows the window's
// nesting from the toolbars and panels up to the page controls.
void TestDesignWindow::controlsStandInTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    const auto row = [](const char* name, const char* parent) {
        QTest::newRow(name) << QString::fromUtf8(name) << QString::fromUtf8(parent);
    };
    // Invoice toolbar: the four buttons, then the style choice.
    row("btnOnizleme_FTR", "pnlToolbar_FTR");
    row("btnKaydet_FTR", "pnlToolbar_FTR");
    row("cxButton3", "pnlToolbar_FTR");
    row("btnKapat", "pnlToolbar_FTR");
    row("cbxlst_secim", "pnlToolbar_FTR");
    row("btnUpdateTasarim", "pnlToolbar_FTR");
    row("pnlToolbar_FTR", "tab_efaturaOnizleme");
    row("WBrow_EFAtura", "tab_efaturaOnizleme");
    // Despatch toolbar.
    row("btnOnizleme_IRS", "pnlToolbar_IRS");
    row("btnKaydet_IRS", "pnlToolbar_IRS");
    row("cxButton5", "pnlToolbar_IRS");
    row("cxButton1", "pnlToolbar_IRS");
    row("pnlToolbar_IRS", "tab_eIrsaliyeOnizleme");
    row("WBrow_EIrsaliye", "tab_eIrsaliyeOnizleme");
    // Save panels: the two buttons in the bottom bar, nothing else there.
    row("btnkydftr", "pnlKaydetAlt_FTR");
    row("cxButton2", "pnlKaydetAlt_FTR");
    row("btnkydirsly", "pnlKaydetAlt_IRS");
    row("cxButton4", "pnlKaydetAlt_IRS");
    // Both save panels are children of the window itself ("frmBrisolt"), not of a page, so they
    // can stand above either preview page.
    row("pnlKaydet_FTR", "frmBrisolt");
    row("pnlKaydet_IRS", "frmBrisolt");
    // Settings panel.
    row("edtWidth_logo", "cbolcubirimkullan_logo");
    row("edtWidth_olcu", "cbolcubirimkullan_logo");
    row("edtheight_logo", "cbolcubirimkullan_logo");
    row("edtheight_olcu", "cbolcubirimkullan_logo");
    row("edtlogo_konum", "cbolcubirimkullan_logo");
    row("edtlogo_hizala", "cbolcubirimkullan_logo");
    row("edtQRCodeBoyutPX", "cxGroupBox1");
    row("edtQRCodeHizala", "cxGroupBox1");
    row("cb_musteriInfo", "cxGroupBox1");
    row("cbkarekod_konum", "cxGroupBox1");
    row("mmInfo", "pnlAyarlar");
    row("pnl_buttons", "pnlAyarlar");
    row("lblProgramAdi_Alt", "pnlAltPanel");
    row("cxLabel1", "pnlAltPanel");
    row("tab_efaturaOnizleme", "cxPageControl2");
    row("tab_eIrsaliyeOnizleme", "cxPageControl2");
    row("cxPageControl2", "tab_main");
}

void TestDesignWindow::controlsStandInTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    auto* control = m_window->findChild<QWidget*>(name);
    QVERIFY(control);
    // The nearest named ancestor: tab pages sit in Qt's own stack inside their page control.
    QWidget* holder = control->parentWidget();
    while (holder && (holder->objectName().isEmpty() ||
                      holder->objectName().startsWith(QStringLiteral("qt_"))))
        holder = holder->parentWidget();
    QVERIFY(holder);
    QCOMPARE(holder->objectName(), parent);
}

void TestDesignWindow::invoiceToolbarOrder()
{
    // Left to right: ÖNİZLEME, KAYDET, DİĞER, KAPAT and then the style choice.
    const QList<const char*> order{"btnOnizleme_FTR", "btnKaydet_FTR", "cxButton3", "btnKapat",
                                   "cbxlst_secim"};
    auto* choice = find<ChoiceCombo>("cbxlst_secim");
    QVERIFY(choice->isVisible());
    // All five controls share one toolbar, so comparing geometries in parent coordinates shows
    // order; a strict right < left also rules out any overlap.
    for (qsizetype i = 1; i < order.size(); ++i) {
        const QRect before = find<QWidget>(order[i - 1])->geometry();
        const QRect after = find<QWidget>(order[i])->geometry();
        QVERIFY2(before.right() < after.left(), order[i]);
    }
    QStringList captions;
    for (int i = 0; i < choice->count(); ++i)
        captions << choice->itemText(i);
    // Exactly two styles, in this order; a third item or a swapped order fails the test.
    QCOMPARE(captions, (QStringList{QStringLiteral("Standart"), QStringLiteral("Modern")}));
}

// Each row pairs the toolbar button that opens a save panel with that panel's bottom bar and its
// two buttons.
void TestDesignWindow::savePanelButtonsAtTheRightEdge_data()
{
    QTest::addColumn<QString>("openButton");
    QTest::addColumn<QString>("bar");
    QTest::addColumn<QString>("saveButton");
    QTest::addColumn<QString>("closeButton");
    QTest::newRow("invoice") << "btnKaydet_FTR"
                             << "pnlKaydetAlt_FTR"
                             << "btnkydftr"
                             << "cxButton2";
    QTest::newRow("despatch") << "btnKaydet_IRS"
                              << "pnlKaydetAlt_IRS"
                              << "btnkydirsly"
                              << "cxButton4";
}

void TestDesignWindow::savePanelButtonsAtTheRightEdge()
{
    QFETCH(QString, openButton);
    QFETCH(QString, bar);
    QFETCH(QString, saveButton);
    QFETCH(QString, closeButton);
    auto* opener = m_window->findChild<QPushButton*>(openButton);
    QVERIFY(opener);
    // The save buttons stay disabled until a preview has run, and this test needs no preview, so
    // the button is enabled directly and clicked without the click helper, which would refuse a
    // disabled button.
    opener->setEnabled(true);
    QTest::mouseClick(opener, Qt::LeftButton);
    auto* strip = m_window->findChild<QWidget*>(bar);
    auto* save = m_window->findChild<QPushButton*>(saveButton);
    auto* close = m_window->findChild<QPushButton*>(closeButton);
    QVERIFY(strip && save && close);
    QVERIFY(strip->isVisible());
    // The bar holds the two buttons only, " KAPAT" outermost at the right edge (its margin
    // aside) and " KAYDET " just left of it.
    QCOMPARE(strip->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 2);
    QVERIFY(save->geometry().right() < close->geometry().left());
    // " KAPAT" sits within 12 px of the bar's right edge, and " KAYDET " within 12 px to its left.
    QVERIFY(strip->width() - close->geometry().right() <= 12);
    QVERIFY(close->geometry().left() - save->geometry().right() <= 12);
}

void TestDesignWindow::unitBoxGreysItsControlsButPlaceAndAlignmentStillApply()
{
    // The logo is set directly on the field so the preview has a picture to place, without going
    // through the picture dialog.
    const QString logo = writePng("logo.png", 40, 20);
    QVERIFY(!logo.isEmpty());
    find<PictureEdit>("edtLogoImage")->setText(logo);
    auto* unitBox = find<QGroupBox>("cbolcubirimkullan_logo");
    const char* inside[] = {"edtWidth_logo",  "edtWidth_olcu", "edtheight_logo",
                            "edtheight_olcu", "edtlogo_konum", "edtlogo_hizala"};

    // Unchecking greys all six controls and clears the matching session flag at once.
    unitBox->setChecked(false);
    for (const char* name : inside)
        QVERIFY2(!find<QWidget>(name)->isEnabled(), name);
    QVERIFY(!m_window->session()->settings.cbolcubirimkullan_logo);

    // The greyed controls still hold the place and alignment the next preview uses.
    find<ChoiceCombo>("edtlogo_konum")->setCurrentIndex(1);  // sol tarafta
    find<ChoiceCombo>("edtlogo_hizala")->setCurrentIndex(2); // sola dayalı
    // The preview still runs and reads the greyed place and alignment, so the stylesheet holds the
    // left-side logo block with left alignment.
    click("btnOnizleme_FTR");
    // Exactly one message, the style one: a PNG logo raises no refusal.
    QCOMPARE(m_messages->shown, QStringList{kStyleMessage});
    const QString designed =
        QString::fromUtf8(readBytes(temporaryStylesheet(DocumentKind::Invoice)));
    QVERIFY(designed.contains(QStringLiteral(
        "<pnlLogo_sol><div id=\"firmaLOGO\" style=\"text-align:left;padding-top:15px\">")));
    // Without the unit box the picture keeps an empty style attribute.
    QVERIFY(designed.contains(QStringLiteral("<img  style=\"\" align=\"middle\"")));

    // Checking the box again enables every control and sets the flag once more.
    unitBox->setChecked(true);
    for (const char* name : inside)
        QVERIFY2(find<QWidget>(name)->isEnabled(), name);
    QVERIFY(m_window->session()->settings.cbolcubirimkullan_logo);
}

// The QR size field clamps to 0..300 when it loses focus: 350 becomes 300, -20 becomes 0, letters
// become 0, and 120 stays as typed.
void TestDesignWindow::qrSizeClampedOnFocusLoss_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("above the range") << QStringLiteral("350") << QStringLiteral("300");
    QTest::newRow("below the range") << QStringLiteral("-20") << QStringLiteral("0");
    QTest::newRow("letters") << QStringLiteral("abc") << QStringLiteral("0");
    QTest::newRow("inside the range") << QStringLiteral("120") << QStringLiteral("120");
}

void TestDesignWindow::qrSizeClampedOnFocusLoss()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    // Keyboard focus only moves inside the active window, so the test waits for activation before
    // setting focus.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    auto* qrSize = find<WholeNumberEdit>("edtQRCodeBoyutPX");
    qrSize->setFocus();
    QTRY_VERIFY(qrSize->hasFocus());
    qrSize->selectAll();
    QTest::keyClicks(qrSize, typed);
    // While the field has focus the typed text is kept as is; clamping happens only when focus
    // leaves.
    QCOMPARE(qrSize->text(), typed);

    // Moving focus to the notes triggers the clamp; the session setting stores the clamped text,
    // not a number.
    find<QWidget>("edtAltAciklama")->setFocus();
    QTRY_VERIFY(!qrSize->hasFocus());
    QCOMPARE(qrSize->text(), shown);
    QCOMPARE(m_window->session()->settings.edtQRCodeBoyutPX, shown);
}

void TestDesignWindow::previewReadsTheClampedQrSize()
{
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Switches to the despatch page so that its preview button is on screen for the mouse click.
    find<QTabWidget>("cxPageControl2")->setCurrentWidget(find<QWidget>("tab_eIrsaliyeOnizleme"));
    auto* qrSize = find<WholeNumberEdit>("edtQRCodeBoyutPX");
    qrSize->setFocus();
    QTRY_VERIFY(qrSize->hasFocus());
    qrSize->selectAll();
    QTest::keyClicks(qrSize, QStringLiteral("350"));
    // The click on the button takes the focus, so the field is clamped before the preview reads it.
    click("btnOnizleme_IRS");
    QCOMPARE(qrSize->text(), QStringLiteral("300"));
    // The despatch stylesheet gets the clamped 300 for both QR width and height, not the typed
    // 350.
    QVERIFY(readBytes(temporaryStylesheet(DocumentKind::Despatch))
                .contains("{width: 300,height: 300}"));
}

void TestDesignWindow::lettersInLogoWidthStayAndReadAsZero()
{
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    auto* width = find<WholeNumberEdit>("edtWidth_logo");
    width->setFocus();
    QTRY_VERIFY(width->hasFocus());
    width->selectAll();
    QTest::keyClicks(width, QStringLiteral("abc"));
    find<QWidget>("edtAltAciklama")->setFocus();
    QTRY_VERIFY(!width->hasFocus());

    // Unlike the QR field, the logo width keeps letters after focus loss, but the session reads
    // them as width 0.
    QCOMPARE(width->text(), QStringLiteral("abc"));
    QCOMPARE(m_window->session()->settings.logoWidth(), 0);
}

void TestDesignWindow::cancelledPictureDialog_data()
{
    QTest::addColumn<QString>("field");
    QTest::newRow("logo") << QStringLiteral("edtLogoImage");
    QTest::newRow("signature") << QStringLiteral("edtImzaImage");
}

void TestDesignWindow::cancelledPictureDialog()
{
    QFETCH(QString, field);
    // With no picture queued in m_dialogs, the one dialog call ends without a file, which this
    // test treats as a cancel.
    auto* edit = m_window->findChild<PictureEdit*>(field);
    QVERIFY(edit);
    edit->buttonAction()->trigger();

    // A cancel leaves everything untouched: no log line, no message, no stylesheet or document,
    // and the invoice save button still disabled.
    QCOMPARE(m_dialogs->pictureDialogs, 1);
    QVERIFY(edit->text().isEmpty());
    QVERIFY(find<QPlainTextEdit>("mmInfo")->toPlainText().isEmpty());
    QVERIFY(m_messages->shown.isEmpty());
    QVERIFY(!QFile::exists(temporaryStylesheet(DocumentKind::Invoice)));
    QVERIFY(!QFile::exists(temporaryDocument(DocumentKind::Invoice)));
    QVERIFY(!find<QPushButton>("btnKaydet_FTR")->isEnabled());
}

void TestDesignWindow::gifLogoRefusedOnceInEachPreview()
{
    const QString gif = path("logo.gif");
    // The explicit length of 14 is needed because the literal holds zero bytes, and a QByteArray
    // built from it without a length would stop at the first one.
    QVERIFY(writeBytes(gif, QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14)));
    m_dialogs->pictures = {gif};
    // Choosing a logo starts both previews in turn: invoice first, then despatch.
    find<PictureEdit>("edtLogoImage")->buttonAction()->trigger();

    // The invoice preview refuses the picture and then shows its style message; the despatch
    // preview refuses it once more and shows no style message.
    QCOMPARE(m_messages->shown, (QStringList{kRefusal, kStyleMessage, kRefusal}));
    QCOMPARE(find<PictureEdit>("edtLogoImage")->text(), gif);
    // The log line gives the size in whole kilobytes: a 14-byte file logs 0.
    QCOMPARE(find<QPlainTextEdit>("mmInfo")->toPlainText(), QStringLiteral("Boyut :0"));
    // Both previews ran to the end, neither with a picture; the page stayed on the invoice.
    QVERIFY(find<QPushButton>("btnKaydet_FTR")->isEnabled());
    QVERIFY(find<QPushButton>("btnKaydet_IRS")->isEnabled());
    // Neither stylesheet contains the logo image tag, since the refused picture is left out of
    // both.
    for (DocumentKind kind : kAllKinds)
        QVERIFY(!readBytes(temporaryStylesheet(kind)).contains("alt=\"firma LOGO\""));
    // Each kind's preview went to its own browser.
    QCOMPARE(find<PreviewWebView>("WBrow_EFAtura")->documentPath(),
             temporaryDocument(DocumentKind::Invoice));
    QCOMPARE(find<PreviewWebView>("WBrow_EIrsaliye")->documentPath(),
             temporaryDocument(DocumentKind::Despatch));
    // Running both previews does not switch pages; the invoice page stays current.
    QCOMPARE(find<QTabWidget>("cxPageControl2")->currentWidget(),
             find<QWidget>("tab_efaturaOnizleme"));
}

// bytes -1 means no file is written. The log gives whole kilobytes rounded down: 1023 / 1024 gives
// 0, 1024 gives 1, and 36500 / 1024 = 35.6 gives 35; a missing file logs 0.
void TestDesignWindow::logoSizeLogLine_data()
{
    QTest::addColumn<int>("bytes"); // -1: no such file
    QTest::addColumn<QString>("line");
    QTest::newRow("1,023 bytes") << 1023 << QStringLiteral("Boyut :0");
    QTest::newRow("unreadable") << -1 << QStringLiteral("Boyut :0");
    QTest::newRow("1,024 bytes") << 1024 << QStringLiteral("Boyut :1");
    QTest::newRow("36,500 bytes") << 36500 << QStringLiteral("Boyut :35");
}

void TestDesignWindow::logoSizeLogLine()
{
    QFETCH(int, bytes);
    QFETCH(QString, line);
    // An extension the picture code refuses, so the content does not matter.
    const QString file = path("logo.dat");
    // For the -1 row nothing is written, so the dialog hands back a path that does not exist.
    if (bytes >= 0)
        QVERIFY(writeBytes(file, QByteArray(bytes, 'x')));
    m_dialogs->pictures = {file};
    find<PictureEdit>("edtLogoImage")->buttonAction()->trigger();
    QCOMPARE(find<QPlainTextEdit>("mmInfo")->toPlainText(), line);
    // The session log holds exactly this one line, so the picker writes one size line and nothing
    // more.
    QCOMPARE(m_window->session()->mmInfo.lines(), QStringList{line});
}

void TestDesignWindow::signaturePickerLogsNothing()
{
    const QString signature = writePng("imza.png", 30, 200);
    QVERIFY(!signature.isEmpty());
    m_dialogs->pictures = {signature};
    // Choosing a signature writes no size line, unlike the logo picker.
    find<PictureEdit>("edtImzaImage")->buttonAction()->trigger();

    QVERIFY(find<QPlainTextEdit>("mmInfo")->toPlainText().isEmpty());
    QCOMPARE(m_window->session()->settings.edtImzaImage, signature);
    // One style message means a single invoice preview ran, yet both stylesheets below hold the
    // signature block.
    QCOMPARE(m_messages->shown, QStringList{kStyleMessage});
    for (DocumentKind kind : kAllKinds)
        QVERIFY(readBytes(temporaryStylesheet(kind)).contains("<div id=\"frmImza\""));
    // The despatch stylesheet embeds the signature inline as a base64 data URI rather than linking
    // to the file.
    QVERIFY(
        readBytes(temporaryStylesheet(DocumentKind::Despatch)).contains("data:image/jpeg;base64,"));
}

void TestDesignWindow::damagedPictureStopsBeforeTheDespatchPreview()
{
    const QString damaged = path("broken.png");
    // Text behind a .png name passes the extension check but cannot be read as an image.
    QVERIFY(writeBytes(damaged, "this is not a picture"));
    m_dialogs->pictures = {damaged};
    find<PictureEdit>("edtLogoImage")->buttonAction()->trigger();

    // One error box for the invoice preview; the despatch preview never ran.
    QCOMPARE(m_messages->shown.size(), 1);
    QVERIFY(m_messages->shown.constFirst().startsWith(QStringLiteral("error: ")));
    QVERIFY(!QFile::exists(temporaryStylesheet(DocumentKind::Despatch)));
    QVERIFY(!find<QPushButton>("btnKaydet_FTR")->isEnabled());
    QVERIFY(!find<QPushButton>("btnKaydet_IRS")->isEnabled());
    // The window stays usable: the next preview without the picture runs.
    find<PictureEdit>("edtLogoImage")->clear();
    click("btnOnizleme_FTR");
    QVERIFY(find<QPushButton>("btnKaydet_FTR")->isEnabled());
}

void TestDesignWindow::savePanelsOpenAtTheSameSpot()
{
    // Both previews run first because each save button is enabled only once its own preview has
    // run.
    click("btnOnizleme_FTR");
    click("btnOnizleme_IRS");
    auto* invoicePanel = find<CaptionPanel>("pnlKaydet_FTR");
    auto* despatchPanel = find<CaptionPanel>("pnlKaydet_IRS");

    click("btnKaydet_FTR");
    // The despatch save button lives on the other page, so that page is made current before the
    // click.
    find<QTabWidget>("cxPageControl2")->setCurrentWidget(find<QWidget>("tab_eIrsaliyeOnizleme"));
    click("btnKaydet_IRS");

    QVERIFY(invoicePanel->isVisible());
    QVERIFY(despatchPanel->isVisible());
    QCOMPARE(invoicePanel->size(), QSize(455, 258));
    const QRect outer = m_window->frameGeometry();
    // Each panel is centred horizontally on the window frame with its bottom at the frame's
    // middle; for a 1920×1040 frame this gives x = 960 - 227 = 733 and y = 520 - 258 = 262.
    const QPoint expected(outer.width() / 2 - 455 / 2, outer.height() / 2 - 258);
    QCOMPARE(invoicePanel->pos(), expected);
    QCOMPARE(despatchPanel->pos(), expected);
    // QRect::bottom is top + height - 1, so the bottom lies one pixel above the middle line.
    QVERIFY(despatchPanel->geometry().bottom() < outer.height() / 2);
    // The despatch panel was opened last and stands in front.
    QWidget* front = m_window->childAt(despatchPanel->geometry().center());
    QVERIFY(front);
    QVERIFY(front == despatchPanel || despatchPanel->isAncestorOf(front));

    // Closing from one panel hides both.
    click("cxButton4");
    QVERIFY(!invoicePanel->isVisible());
    QVERIFY(!despatchPanel->isVisible());
}

void TestDesignWindow::saveWritesAndHidesBothPanels()
{
    click("btnOnizleme_FTR");
    click("btnKaydet_FTR");
    QVERIFY(find<CaptionPanel>("pnlKaydet_FTR")->isVisible());
    const QString target = path("my.XSLT");
    // Queues the answer the next save dialog returns; the upper-case extension is accepted as
    // given.
    m_dialogs->saveFiles = {target};
    // Drops the messages from the previews so only the save's own message is compared.
    m_messages->shown.clear();
    click("btnkydftr");

    // The save finishes off the GUI thread, so the test polls for up to 60 s for the dialog call.
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->saveCalls.size(), 1, 60000);
    // The first argument of the save dialog call is the suggested file name.
    QCOMPARE(m_dialogs->saveCalls.constFirst().constFirst(),
             QStringLiteral("efatura-default.XSLT"));
    QVERIFY(readBytes(target).startsWith("\xEF\xBB\xBF"));
    // With the default boxes the log gets the written path and then the preview-design line, in
    // that order.
    QCOMPARE(m_window->session()->mmInfo.lines(),
             (QStringList{QStringLiteral("KAYDETİLDİ :") + target,
                          QStringLiteral("Önizleme Tasarımı Kaydedildi ")}));
    QCOMPARE(m_messages->shown,
             QStringList{QStringLiteral(
                 "message: e-FATURA TASARIMI KAYDETME\rİŞLEMİ BAŞARIYLA GERÇEKLEŞTİ")});
    // A successful save hides both save panels, not only the one that was used.
    QVERIFY(!find<CaptionPanel>("pnlKaydet_FTR")->isVisible());
    QVERIFY(!find<CaptionPanel>("pnlKaydet_IRS")->isVisible());
}

void TestDesignWindow::saveChecksTheDesignWithoutWaiting()
{
    click("btnOnizleme_FTR");
    click("btnKaydet_FTR");
    const QString target = path("checked.XSLT");
    m_dialogs->saveFiles = {target};
    m_messages->shown.clear();
    // The click returns as soon as the check starts; the next lines run while it is still going.
    click("btnkydftr");
    // The click returned while the worker checks the design: nothing asked or written yet, and
    // both panels' save buttons wait for the check, so a second press cannot start a second save.
    QVERIFY(m_dialogs->saveCalls.isEmpty());
    QVERIFY(!QFile::exists(target));
    QVERIFY(!find<QPushButton>("btnkydftr")->isEnabled());
    QVERIFY(!find<QPushButton>("btnkydirsly")->isEnabled());
    // This press lands on a disabled button and is ignored, which is why one dialog call and one
    // message follow rather than two.
    QTest::mouseClick(find<QPushButton>("btnkydftr"), Qt::LeftButton);

    QTRY_VERIFY_WITH_TIMEOUT(!m_messages->shown.isEmpty(), 60000);
    QCOMPARE(m_dialogs->saveCalls.size(), 1);
    QVERIFY(readBytes(target).startsWith("\xEF\xBB\xBF"));
    QCOMPARE(m_messages->shown.size(), 1);
    // After the check both save buttons are enabled again.
    QVERIFY(find<QPushButton>("btnkydftr")->isEnabled());
    QVERIFY(find<QPushButton>("btnkydirsly")->isEnabled());
}

void TestDesignWindow::refusedDesignWritesNoTarget()
{
    // Notes whose markup breaks the stylesheet: the preview shows the error, the save writes
    // none of the three targets and says nothing was saved.
    find<QPlainTextEdit>("edtAltAciklama")->setPlainText(QStringLiteral("<b>kalın"));
    click("btnOnizleme_FTR");
    click("btnKaydet_FTR");
    auto* programBox = find<QCheckBox>("cbProgramaKAydet_ftr");
    // Also ticks "save to program" so the test covers all three targets.
    programBox->setChecked(true);
    m_dialogs->saveFiles = {path("broken.XSLT")};
    m_messages->shown.clear();
    // Snapshot used below to prove the failed save adds no log line.
    const QStringList logBefore = m_window->session()->mmInfo.lines();
    click("btnkydftr");

    QTRY_COMPARE_WITH_TIMEOUT(m_messages->shown.size(), 1, 60000);
    const QString shown = m_messages->shown.constFirst();
    QVERIFY2(shown.startsWith(QStringLiteral("error: Tasarım kaydedilmedi: ")), qPrintable(shown));
    QVERIFY(m_dialogs->saveCalls.isEmpty());
    QVERIFY(!QFile::exists(path("broken.XSLT")));
    QCOMPARE(m_window->session()->mmInfo.lines(), logBefore);
    const ActiveFolders& folders = m_window->session()->tfAktifDizin();
    // Neither program-side file under the skin folder is written, the temp one or the default one.
    QVERIFY(!QFile::exists(folders.dir_Skin + QStringLiteral("e-fatura/efatura-temp.XSLT")));
    QVERIFY(!QFile::exists(folders.dir_Skin + QStringLiteral("e-fatura/efatura-default.XSLT")));
    // The panel stays open so the user can fix the design and try again.
    QVERIFY(find<CaptionPanel>("pnlKaydet_FTR")->isVisible());
}

void TestDesignWindow::notesTabMovesTheFocus()
{
    // Keyboard events reach focus only in the active window.
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    auto* notes = find<QPlainTextEdit>("edtAltAciklama");
    notes->setFocus();
    QTRY_VERIFY(notes->hasFocus());
    const QString before = notes->toPlainText();

    // Ctrl+Tab types a tab and keeps the focus (the page controls do not take it).
    QTest::keyClick(notes, Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(notes->hasFocus());
    QCOMPARE(notes->toPlainText().count(u'\t'), 1);
    QCOMPARE(find<QTabWidget>("cxPageControl2")->currentWidget(),
             find<QWidget>("tab_efaturaOnizleme"));
    // The tab typed by Ctrl+Tab reaches the session setting straight away.
    QCOMPARE(m_window->session()->settings.edtAltAciklama, notes->toPlainText());

    // Tab moves on to the next control and types nothing; Shift+Tab comes back.
    QTest::keyClick(notes, Qt::Key_Tab);
    QVERIFY(!notes->hasFocus());
    QWidget* next = QApplication::focusWidget();
    QVERIFY(next);
    QCOMPARE(notes->toPlainText().count(u'\t'), 1);
    // Shift+Tab from the next control brings focus back to the notes.
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(notes->hasFocus());
    QCOMPARE(notes->toPlainText().count(u'\t'), 1);
    // Over all three keys the text grew by exactly one character, the tab from Ctrl+Tab.
    QVERIFY(notes->toPlainText().size() == before.size() + 1);
}

void TestDesignWindow::logScrollsToItsNewestLine()
{
    auto* log = find<QPlainTextEdit>("mmInfo");
    // Thirty lines of more than 200 characters each overflow the box both ways: the vertical bar
    // gets a range and, with NoWrap, a horizontal range appears too.
    for (int i = 1; i <= 30; ++i)
        m_window->session()->mmInfo.append(QStringLiteral("Satır %1 ").arg(i) + QString(200, u'x'));
    QScrollBar* bar = log->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    // Appending keeps the view scrolled to the bottom and the horizontal scroll at the line start.
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(log->horizontalScrollBar()->value(), 0);
    // The line at the bottom of the box is the newest one.
    const QPoint bottomLeft(2, log->viewport()->height() - 4);
    QCOMPARE(log->cursorForPosition(bottomLeft).block().text().left(9),
             QStringLiteral("Satır 30 "));
}

void TestDesignWindow::failedSaveShowsOneErrorAndKeepsThePanel()
{
    click("btnOnizleme_IRS");
    click("btnKaydet_IRS");
    // A folder that does not exist: the file target cannot be written.
    m_dialogs->saveFiles = {path("missing/folder/out.XSLT")};
    m_messages->shown.clear();
    click("btnkydirsly");

    // Exactly one error box for the failed save, and the panel stays open.
    QTRY_COMPARE_WITH_TIMEOUT(m_messages->shown.size(), 1, 60000);
    QVERIFY(m_messages->shown.constFirst().startsWith(QStringLiteral("error: ")));
    QVERIFY(find<CaptionPanel>("pnlKaydet_IRS")->isVisible());
    // The window is still usable after the error.
    click("cxButton4");
    QVERIFY(!find<CaptionPanel>("pnlKaydet_IRS")->isVisible());
}

void TestDesignWindow::moreButtonsDropTheirMenus_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");
    QTest::newRow("invoice") << QStringLiteral("cxButton3") << QStringLiteral("popEFtrDiger")
                             << QStringLiteral("KendiXMLdosyandaDene1");
    QTest::newRow("despatch") << QStringLiteral("cxButton5") << QStringLiteral("popEIrsDiger")
                              << QStringLiteral("KendiXMLIrsaliyedeDene");
}

void TestDesignWindow::moreButtonsDropTheirMenus()
{
    QFETCH(QString, button);
    QFETCH(QString, menu);
    QFETCH(QString, item);
    auto* more = m_window->findChild<QPushButton*>(button);
    QVERIFY(more);
    QVERIFY(more->menu());
    QCOMPARE(more->menu()->objectName(), menu);
    // Each DİĞER button drops a menu with exactly one action, named per document kind and sharing
    // one caption.
    QCOMPARE(more->menu()->actions().size(), 1);
    QCOMPARE(more->menu()->actions().constFirst()->objectName(), item);
    QCOMPARE(more->menu()->actions().constFirst()->text(),
             QStringLiteral("Kendi XML dosyanda Dene"));
}

void TestDesignWindow::ownFileCommandPreviewsTheChosenFile_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<DocumentKind>("kind");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("invoice") << QStringLiteral("KendiXMLdosyandaDene1") << DocumentKind::Invoice
                             << QStringList{kStyleMessage};
    QTest::newRow("despatch") << QStringLiteral("KendiXMLIrsaliyedeDene") << DocumentKind::Despatch
                              << QStringList{};
}

void TestDesignWindow::ownFileCommandPreviewsTheChosenFile()
{
    QFETCH(QString, item);
    QFETCH(DocumentKind, kind);
    QFETCH(QStringList, shown);
    const QString own = path("own.xml");
    // The built-in sample for the kind is used as the user's own file, so it is a valid document.
    const QByteArray bytes = builtinSample(kind).toUtf8();
    QVERIFY(writeBytes(own, bytes));
    // Queues the path the next open dialog returns.
    m_dialogs->openFiles = {own};
    auto* action = m_window->findChild<QAction*>(item);
    QVERIFY(action);
    action->trigger();

    QVERIFY(!m_dialogs->openCalls.isEmpty());
    // The first argument of the last open call is the filter string offered to the user.
    QCOMPARE(m_dialogs->openCalls.constLast().constFirst(), QStringLiteral("XML Dosyaları|*.xml"));
    const DesignFiles& files = m_window->session()->tfTasarimFile();
    const bool invoice = kind == DocumentKind::Invoice;
    // The chosen file is copied byte for byte into the session's design file for that kind.
    QCOMPARE(readBytes(invoice ? files.efatura_xmlFile : files.eirs_xmlFile), bytes);
    QCOMPARE(m_messages->shown, shown);
    // Only the save button of the previewed kind is enabled.
    QCOMPARE(find<QPushButton>("btnKaydet_FTR")->isEnabled(), invoice);
    QCOMPARE(find<QPushButton>("btnKaydet_IRS")->isEnabled(), !invoice);
    QVERIFY(QFile::exists(temporaryDocument(kind)));
}

void TestDesignWindow::hiddenDesignButtonDesignsTheInvoiceOnly()
{
    // The button is never shown, so QAbstractButton::click is used, which works on a hidden button
    // where the mouse-click helper would not.
    auto* update = find<QPushButton>("btnUpdateTasarim");
    QVERIFY(!update->isVisible());
    update->click();

    // Only the invoice stylesheet is written: no despatch stylesheet, no preview document, no
    // message, and saving stays disabled.
    QVERIFY(
        readBytes(temporaryStylesheet(DocumentKind::Invoice)).contains("<div id=\"firmaLOGO\""));
    QVERIFY(!QFile::exists(temporaryStylesheet(DocumentKind::Despatch)));
    QVERIFY(!QFile::exists(temporaryDocument(DocumentKind::Invoice)));
    QVERIFY(m_messages->shown.isEmpty());
    QVERIFY(!find<QPushButton>("btnKaydet_FTR")->isEnabled());
}

void TestDesignWindow::closeButtonClosesTheWindow_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("button");
    QTest::newRow("invoice toolbar")
        << QStringLiteral("tab_efaturaOnizleme") << QStringLiteral("btnKapat");
    QTest::newRow("despatch toolbar")
        << QStringLiteral("tab_eIrsaliyeOnizleme") << QStringLiteral("cxButton1");
}

void TestDesignWindow::closeButtonClosesTheWindow()
{
    QFETCH(QString, page);
    QFETCH(QString, button);
    // Makes the page holding the button current so the mouse click lands on a visible button.
    find<QTabWidget>("cxPageControl2")->setCurrentWidget(m_window->findChild<QWidget*>(page));
    auto* close = m_window->findChild<QPushButton*>(button);
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!m_window->isVisible());
    // Closing releases the run's state; nothing is saved.
    QVERIFY(!m_window->session());
}

int main(int argc, char* argv[])
{
    // Called before the QApplication exists.
    PreviewWebView::registerScheme();
    // Application attributes such as this one take effect only when set before the QApplication is
    // created.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestDesignWindow test;
    // Runs every private slot of the test object in declaration order and returns the number of
    // failures as the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "TestDesignWindow.moc"
