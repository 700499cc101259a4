// Output file names of `convert` and "Tümünü PDF olarak kaydet": by document number, safe on every
// platform, falling back to the input's name and numbered when taken.
#include "documents/OutputNames.h"

#include <QTest>

using namespace brisolt;

class TestOutputNames : public QObject
{
    Q_OBJECT

private slots:
    void safeFileName_data();
    void safeFileName();
    void namesInOrder();
    void namesHeldElsewhereAreKept_data();
    void namesHeldElsewhereAreKept();
};

void TestOutputNames::safeFileName_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << "GIB2024000000001"
                           << "GIB2024000000001";
    QTest::newRow("Turkish letters stay") << "İŞÇ2024"
                                          << "İŞÇ2024";
    // Path separators become '_'; in "../../etc/passwd" the leading dot also becomes '_', giving
    // "_._.._etc_passwd".
    QTest::newRow("separators") << "ABC/2024\\01"
                                << "ABC_2024_01";
    QTest::newRow("climbing") << "../../etc/passwd"
                              << "_._.._etc_passwd";
    // Characters Windows forbids in file names, and control characters, each become '_'.
    QTest::newRow("Windows specials") << "a:b*c?d\"e<f>g|h"
                                      << "a_b_c_d_e_f_g_h";
    QTest::newRow("control characters") << QStringLiteral("a\tb\nc") << "a_b_c";
    // A right-to-left override would show "FAT<U+202E>fdp.exe" as "FATexe.pdf".
    QTest::newRow("right-to-left override")
        << QStringLiteral("FAT\u202Efdp.exe") << QStringLiteral("FATfdp.exe");
    // Bidirectional controls are removed outright, not replaced, and the spaces they enclosed are
    // then trimmed; a name of controls only ends up empty.
    QTest::newRow("every bidirectional control")
        << QStringLiteral("\u202AA\u202BB\u202CC\u202DD\u202EE\u2066F\u2067G\u2068H\u2069I"
                          "\u200EJ\u200FK\u061CL")
        << QStringLiteral("ABCDEFGHIJKL");
    QTest::newRow("bidirectional controls around spaces")
        << QStringLiteral("\u202E FAT1 \u202C") << QStringLiteral("FAT1");
    QTest::newRow("only bidirectional controls") << QStringLiteral("\u202E\u2066") << "";
    QTest::newRow("Arabic letters stay")
        << QStringLiteral("\u0641\u0627\u062A1") << QStringLiteral("\u0641\u0627\u062A1");
    // Trailing dots and spaces are dropped.
    QTest::newRow("trailing dots and spaces") << "ABC. . "
                                              << "ABC";
    // Reserved device names get a '_' prefix, in any letter case and with an extension; COM10 is
    // not reserved.
    QTest::newRow("reserved") << "CON"
                              << "_CON";
    QTest::newRow("reserved with extension") << "com1.txt"
                                             << "_com1.txt";
    QTest::newRow("not reserved") << "COM10"
                                  << "COM10";
    QTest::newRow("empty") << "  "
                           << "";
    // Longer names are cut to 120 characters.
    QTest::newRow("long") << QString(200, QLatin1Char('A')) << QString(120, QLatin1Char('A'));
}

void TestOutputNames::safeFileName()
{
    QFETCH(QString, number);
    QFETCH(QString, safe);
    QCOMPARE(brisolt::safeFileName(number), safe);
}

// The namer remembers every name it gave, comparing without letter case: a number already used
// falls back to the input's name, a taken input name gets -2, -3 and on in order of use, and with
// neither number nor input name the name is belge.
void TestOutputNames::namesInOrder()
{
    OutputNamer namer;
    QCOMPARE(namer.nameFor(QStringLiteral("FAT1"), QStringLiteral("a")), QStringLiteral("FAT1"));
    // The same number again, in another letter case: the input's name.
    QCOMPARE(namer.nameFor(QStringLiteral("fat1"), QStringLiteral("b")), QStringLiteral("b"));
    // No number: the input's name; taken: numbered from 2.
    QCOMPARE(namer.nameFor(QString(), QStringLiteral("c")), QStringLiteral("c"));
    QCOMPARE(namer.nameFor(QString(), QStringLiteral("c")), QStringLiteral("c-2"));
    // FAT1 and c are both taken, so the third c becomes c-3.
    QCOMPARE(namer.nameFor(QStringLiteral("FAT1"), QStringLiteral("c")), QStringLiteral("c-3"));
    // A number that only differs by unsafe characters from a taken one.
    QCOMPARE(namer.nameFor(QStringLiteral("b"), QStringLiteral("d")), QStringLiteral("d"));
    QCOMPARE(namer.nameFor(QString(), QString()), QStringLiteral("belge"));
}

// Names held by files outside the run: unlike the run's own names, a held number keeps the number
// with the next free suffix and movedAside reports it; the check uses the number's safe form, so
// A/1 meets A_1.
void TestOutputNames::namesHeldElsewhereAreKept_data()
{
    QTest::addColumn<QStringList>("elsewhere"); // names files outside the run hold
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("movedAside");
    QTest::newRow("free number") << QStringList{QStringLiteral("X")} << "FAT1"
                                 << "a"
                                 << "FAT1" << false;
    QTest::newRow("number held: next free suffix") << QStringList{QStringLiteral("FAT1")} << "FAT1"
                                                   << "a"
                                                   << "FAT1-2" << true;
    QTest::newRow("number and its -2 held")
        << QStringList{QStringLiteral("FAT1"), QStringLiteral("FAT1-2")} << "FAT1"
        << "a"
        << "FAT1-3" << true;
    QTest::newRow("no number, stem held") << QStringList{QStringLiteral("a")} << ""
                                          << "a"
                                          << "a-2" << true;
    QTest::newRow("unsafe number held in its file name form")
        << QStringList{QStringLiteral("A_1")} << "A/1"
        << "a"
        << "A_1-2" << true;
}

void TestOutputNames::namesHeldElsewhereAreKept()
{
    QFETCH(QStringList, elsewhere);
    QFETCH(QString, number);
    QFETCH(QString, stem);
    QFETCH(QString, expected);
    QFETCH(bool, movedAside);
    OutputNamer namer;
    // The predicate stands for the files outside the run.
    namer.setTakenElsewhere([&](const QString& name) { return elsewhere.contains(name); });
    QCOMPARE(namer.nameFor(number, stem), expected);
    QCOMPARE(namer.movedAside(), movedAside);
    // The run's own names count as before: the same number again gets the input's name.
    if (!number.isEmpty()) {
        // A repeated number within the run still falls back to the stem, and movedAside turns
        // false again, so it reflects only the latest call.
        QCOMPARE(namer.nameFor(number, QStringLiteral("ikinci")), QStringLiteral("ikinci"));
        QCOMPARE(namer.movedAside(), false);
    }
}

QTEST_GUILESS_MAIN(TestOutputNames)
#include "TestOutputNames.moc"
