/*
 * Qt test cases check design settings: the defaults after a session starts in a temporary
 * directory, whole-number parsing, QR size clamping, choice selection and line-break handling of
 * notes text. Each data-driven test pairs a _data method, which adds columns and named rows, with
 * a same-named method that fetches each row through QFETCH and compares the result. Every test
 * builds its own session or settings object, so no state carries from one test to the next.
 */
#include "engine/DesignSession.h"
#include "settings/DesignSettings.h"

#include <QTemporaryDir>
#include <QTest>

using namespace brisolt;

class TestDesignSettings : public QObject
{
    Q_OBJECT
private slots:
    void freshStartDefaults();
    void readWholeNumber_data();
    void readWholeNumber();
    void qrSizeClamp_data();
    void qrSizeClamp();
    void choiceKeepsAChosenItem();
    void notesJoinedWithCrLf_data();
    void notesJoinedWithCrLf();
};

void TestDesignSettings::freshStartDefaults()
{
    // QTemporaryDir deletes itself when it goes out of scope, so the program and backup paths
    // under it leave nothing behind.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const auto session = DesignSession::start(dir.filePath(QStringLiteral("prog")),
                                              dir.filePath(QStringLiteral("backup")));
    const DesignSettings& s = session->settings;
    QVERIFY(s.edtLogoImage.isEmpty());
    QVERIFY(s.cbolcubirimkullan_logo);
    QCOMPARE(s.logoWidth(), 100);
    QCOMPARE(s.edtWidth_olcu.value(), QStringLiteral("%"));
    QCOMPARE(s.logoHeight(), 150);
    QCOMPARE(s.edtheight_olcu.value(), QStringLiteral("px"));
    QCOMPARE(s.edtlogo_konum.value(), QStringLiteral("sag"));
    // The default value is expected at position 0 of its choice list, and its description comes
    // from that same entry.
    QCOMPARE(s.edtlogo_konum.position(), 0);
    QCOMPARE(s.edtlogo_konum.description(), QStringLiteral("sağ tarafta"));
    QCOMPARE(s.edtlogo_hizala.value(), QStringLiteral("center"));
    QCOMPARE(s.edtlogo_hizala.description(), QStringLiteral("ortala"));
    QVERIFY(s.edtImzaImage.isEmpty());
    QCOMPARE(s.notesText(), QStringLiteral("BANKA BİLGİSİ"));
    QCOMPARE(s.qrSize(), 150);
    QCOMPARE(s.edtQRCodeHizala.value(), QStringLiteral("center"));
    QCOMPARE(s.cbkarekod_konum.value(), QStringLiteral("sag"));
    QCOMPARE(s.cb_musteriInfo.value(), QStringLiteral("sol"));
    QCOMPARE(s.cb_musteriInfo.position(), 0);
    QCOMPARE(s.cb_musteriInfo.description(), QStringLiteral("solda görünür"));
    QCOMPARE(session->cbxlst_secim.value(), QStringLiteral("std"));
    QCOMPARE(session->cbxlst_secim.description(), QStringLiteral("Standart"));
    // By default every kind in kAllKinds is expected to save to file and to preview, but not to
    // program.
    for (DocumentKind kind : kAllKinds) {
        const SaveTargets& t = session->saveTargets(kind);
        QVERIFY(t.file);
        QVERIFY(t.preview);
        QVERIFY(!t.program);
    }
    QVERIFY(session->mmInfo.lines().isEmpty());
}

void TestDesignSettings::readWholeNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << QStringLiteral("150") << 150;
    QTest::newRow("negative") << QStringLiteral("-20") << -20;
    QTest::newRow("plus sign") << QStringLiteral("+7") << 7;
    QTest::newRow("blanks around") << QStringLiteral(" 42 ") << 42;
    // These rows show that only the whole trimmed text, as an optional sign plus ASCII digits, is
    // accepted. Any leftover character, decimal point, empty or sign-only input gives 0 rather
    // than a partial value.
    QTest::newRow("letters") << QStringLiteral("abc") << 0;
    QTest::newRow("digits then letters") << QStringLiteral("12px") << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("sign only") << QStringLiteral("-") << 0;
    QTest::newRow("decimal") << QStringLiteral("1.5") << 0;
    QTest::newRow("int max") << QStringLiteral("2147483647") << 2147483647;
    // The value is written as a long long and then cast, because 2147483648 does not fit in an int
    // before the minus sign is applied.
    QTest::newRow("int min") << QStringLiteral("-2147483648") << int(-2147483648LL);
    // One past int max gives 0 instead of wrapping around.
    QTest::newRow("too large") << QStringLiteral("2147483648") << 0;
    QTest::newRow("arabic-indic digits") << QStringLiteral("١٢") << 0;
}

void TestDesignSettings::readWholeNumber()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(brisolt::readWholeNumber(text), value);
}

void TestDesignSettings::qrSizeClamp_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    // Typed text is parsed, held within 0 to 300 and returned as text. For example, "350" becomes
    // "300", "-5" becomes "0", and unparsable "xx" reads as 0.
    QTest::newRow("above") << QStringLiteral("350") << QStringLiteral("300");
    QTest::newRow("below") << QStringLiteral("-5") << QStringLiteral("0");
    QTest::newRow("bounds kept") << QStringLiteral("300") << QStringLiteral("300");
    QTest::newRow("inside") << QStringLiteral("120") << QStringLiteral("120");
    QTest::newRow("letters") << QStringLiteral("xx") << QStringLiteral("0");
}

void TestDesignSettings::qrSizeClamp()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QCOMPARE(clampQrSizeText(typed), shown);
}

void TestDesignSettings::choiceKeepsAChosenItem()
{
    Choice c(choices::logoPlaces(), QStringLiteral("orta"));
    QCOMPARE(c.position(), 2);
    // An unknown value returns false and keeps "orta" selected.
    QVERIFY(!c.setValue(QStringLiteral("nowhere")));
    QCOMPARE(c.value(), QStringLiteral("orta"));
    // An out-of-range position is ignored and position 2 stays, so the choice is expected to keep
    // pointing at a listed item.
    c.setPosition(7);
    QCOMPARE(c.position(), 2);
    c.setPosition(1);
    QCOMPARE(c.value(), QStringLiteral("sol"));
    QCOMPARE(c.description(), QStringLiteral("sol tarafta"));
}

void TestDesignSettings::notesJoinedWithCrLf_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("read");
    // Each LF, CRLF or lone CR becomes one CRLF, a trailing break is kept, and empty text stays
    // empty.
    QTest::newRow("lf") << QStringLiteral("a b\nc") << QStringLiteral("a b\r\nc");
    QTest::newRow("crlf") << QStringLiteral("a\r\nc") << QStringLiteral("a\r\nc");
    QTest::newRow("lone cr") << QStringLiteral("a\rc") << QStringLiteral("a\r\nc");
    QTest::newRow("trailing break") << QStringLiteral("a\n") << QStringLiteral("a\r\n");
    QTest::newRow("empty") << QString() << QString();
}

void TestDesignSettings::notesJoinedWithCrLf()
{
    QFETCH(QString, typed);
    QFETCH(QString, read);
    // A default-constructed DesignSettings is enough here, because notesText reads edtAltAciklama
    // directly.
    DesignSettings s;
    s.edtAltAciklama = typed;
    QCOMPARE(s.notesText(), read);
}

// The moc include is needed because the Q_OBJECT class is declared in this source file, and the
// GUI-less main runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestDesignSettings)
#include "TestDesignSettings.moc"
