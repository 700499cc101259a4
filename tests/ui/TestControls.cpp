/*
 * Drives the program's own widgets under QTest, through real key and mouse events or direct calls.
 * It covers a whole-number edit that keeps whatever is typed, steps within a range and can rewrite
 * its text on losing focus, and a choice combo that shows descriptions while reporting values. It
 * also covers a picture edit whose button only signals, a check box whose caption wraps, and the
 * line-break handling of message text. Tests that send events first wait until their window is
 * exposed or active.
 */
#include "settings/DesignSettings.h"
#include "widgets/CaptionPanel.h"
#include "widgets/ChoiceCombo.h"
#include "widgets/PictureEdit.h"
#include "widgets/WholeNumberEdit.h"
#include "widgets/WidgetDialogs.h"
#include "widgets/WrappingCheckBox.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace brisolt;

class TestControls : public QObject
{
    Q_OBJECT
private slots:
    void wholeNumberKeepsTypedText();
    void wholeNumberSteps_data();
    void wholeNumberSteps();
    void focusOutRuleRewritesText();
    void choiceShowsDescriptionsAndKeepsValues();
    void pictureButtonOnlySignals();
    void wrappingCheckBoxWrapsAndToggles();
    void messageLineBreaksShown_data();
    void messageLineBreaksShown();
};

void TestControls::wholeNumberKeepsTypedText()
{
    WholeNumberEdit edit;
    QSignalSpy changed(&edit, &WholeNumberEdit::textChanged);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    QTest::keyClicks(&edit, QStringLiteral("12ab"));
    QCOMPARE(edit.text(), QStringLiteral("12ab"));
    // Every key typed, letters included, changes the text and emits textChanged, which gives four
    // signals for four keys.
    QCOMPARE(changed.size(), 4);
    QCOMPARE(changed.last().constFirst().toString(), QStringLiteral("12ab"));
}

void TestControls::wholeNumberSteps_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QString>("result");
    QTest::newRow("up") << QStringLiteral("150") << 1 << QStringLiteral("151");
    QTest::newRow("down") << QStringLiteral("150") << -1 << QStringLiteral("149");
    // Text that is not a number steps from 0, so "abc" stepped by 1 gives "1".
    QTest::newRow("letters step from 0") << QStringLiteral("abc") << 1 << QStringLiteral("1");
    // 299 + 5 = 304 is held at the top of 300, and 2 − 5 = −3 is held at the bottom of 0.
    QTest::newRow("stops at the top") << QStringLiteral("299") << 5 << QStringLiteral("300");
    QTest::newRow("stops at the bottom") << QStringLiteral("2") << -5 << QStringLiteral("0");
}

void TestControls::wholeNumberSteps()
{
    QFETCH(QString, start);
    QFETCH(int, steps);
    QFETCH(QString, result);
    WholeNumberEdit edit;
    edit.setStepRange(0, 300);
    edit.setText(start);
    edit.stepBy(steps);
    QCOMPARE(edit.text(), result);
}

void TestControls::focusOutRuleRewritesText()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bounded = new WholeNumberEdit(&window);
    auto* free = new WholeNumberEdit(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(bounded);
    layout->addWidget(free);
    layout->addWidget(other);
    // Only the bounded edit gets clampQrSizeText; the free edit has no rule, so its text is left
    // as typed.
    bounded->setFocusOutRule(&clampQrSizeText);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    for (WholeNumberEdit* edit : {bounded, free}) {
        edit->setFocus();
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClicks(edit, QStringLiteral("999"));
        QCOMPARE(edit->text(), QStringLiteral("999"));
        // Moving focus to the plain line edit is the focus-out that applies the rule.
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
    }
    // The bounded edit's 999 is rewritten to 300 once it loses focus, while the free edit keeps
    // 999.
    QCOMPARE(bounded->text(), QStringLiteral("300"));
    QCOMPARE(free->text(), QStringLiteral("999"));
}

void TestControls::choiceShowsDescriptionsAndKeepsValues()
{
    // The alignments list has three entries, and "right" is selected from the start.
    Choice choice(choices::alignments(), QStringLiteral("right"));
    ChoiceCombo combo;
    combo.showChoice(choice);
    QCOMPARE(combo.count(), 3);
    QCOMPARE(combo.itemText(0), QStringLiteral("ortala"));
    QCOMPARE(combo.currentText(), QStringLiteral("sağa dayalı"));
    QCOMPARE(combo.currentValue(), QStringLiteral("right"));
    QVERIFY(!combo.isEditable());
    // Index 2 holds the value "left", so currentValue reports the value behind the description
    // that is shown.
    combo.setCurrentIndex(2);
    QCOMPARE(combo.currentValue(), QStringLiteral("left"));
}

void TestControls::pictureButtonOnlySignals()
{
    PictureEdit edit;
    edit.setText(QStringLiteral("C:/logo.png"));
    QSignalSpy clicked(&edit, &PictureEdit::buttonClicked);
    // Triggering the button emits buttonClicked once and leaves the text untouched.
    edit.buttonAction()->trigger();
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(edit.text(), QStringLiteral("C:/logo.png"));
}

void TestControls::wrappingCheckBoxWrapsAndToggles()
{
    const QString longCaption = saveTargetProgramCaption();
    WrappingCheckBox shortBox(saveTargetFileCaption());
    WrappingCheckBox longBox(longCaption);
    // At the save panel's width the long caption needs more lines than the short one.
    QVERIFY(longBox.heightForWidth(430) > shortBox.heightForWidth(430));
    QVERIFY(longBox.heightForWidth(200) > longBox.heightForWidth(430));
    QCOMPARE(longBox.text(), longCaption);

    longBox.resize(430, longBox.heightForWidth(430));
    longBox.show();
    QVERIFY(QTest::qWaitForWindowExposed(&longBox));
    QVERIFY(!longBox.isChecked());
    // A click on the caption's last line, far from the indicator, toggles the box.
    QTest::mouseClick(&longBox, Qt::LeftButton, {}, QPoint(300, longBox.height() - 4));
    QVERIFY(longBox.isChecked());
}

void TestControls::messageLineBreaksShown_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // A lone carriage return becomes a line feed, a CR LF pair becomes one line feed, and an
    // existing line feed is kept.
    QTest::newRow("invoice closing message")
        << QStringLiteral("e-FATURA TASARIMI KAYDETME\rİŞLEMİ BAŞARIYLA GERÇEKLEŞTİ")
        << QStringLiteral("e-FATURA TASARIMI KAYDETME\nİŞLEMİ BAŞARIYLA GERÇEKLEŞTİ");
    QTest::newRow("crlf") << QStringLiteral("a\r\nb") << QStringLiteral("a\nb");
    QTest::newRow("lf kept") << QStringLiteral("a\nb") << QStringLiteral("a\nb");
    QTest::newRow("one line") << QStringLiteral("std") << QStringLiteral("std");
}

void TestControls::messageLineBreaksShown()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(WidgetMessageBoxes::displayText(text), shown);
}

QTEST_MAIN(TestControls)
#include "TestControls.moc"
