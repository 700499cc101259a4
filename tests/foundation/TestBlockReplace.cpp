/*
 * Tests two text-substitution functions using Qt's data-driven pattern. Each _data slot declares
 * columns and adds named rows, and QtTest then runs the slot of the same name once per row,
 * comparing the function's result with the row's expected string. The replaceMarkedBlock rows
 * expect the text between an exact, case-sensitive open marker and the first following close
 * marker to be swapped for new content. The replaceAllOccurrences rows expect non-overlapping,
 * left-to-right replacement. rewriteTwice feeds one call's output into a second call.
 */
#include "engine/BlockReplace.h"

#include <QTest>

using namespace brisolt;
using namespace Qt::StringLiterals;

class TestBlockReplace : public QObject
{
    Q_OBJECT
private slots:
    void replaceMarkedBlock_data();
    void replaceMarkedBlock();
    void rewriteTwice();
    void replaceAllOccurrences_data();
    void replaceAllOccurrences();
};

void TestBlockReplace::replaceMarkedBlock_data()
{
    // text is the input, open and close are the exact marker strings, content goes between them,
    // and expected is the whole text after the call.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("expected");

    // Two marker pairs are defined so that the last row can show that a pair other than the one
    // asked for is left alone.
    const QString imza = u"<pnlImza>"_s;
    const QString imzaEnd = u"</pnlImza>"_s;
    const QString logo = u"<pnlLogo_sag>"_s;
    const QString logoEnd = u"</pnlLogo_sag>"_s;

    QTest::newRow("markers side by side") << u"<td><pnlImza></pnlImza></td>"_s << imza << imzaEnd
                                          << u"X"_s << u"<td><pnlImza>X</pnlImza></td>"_s;
    QTest::newRow("single-character content") << u"a<pnlImza>c</pnlImza>b"_s << imza << imzaEnd
                                              << u"new"_s << u"a<pnlImza>new</pnlImza>b"_s;
    // Everything between the markers is dropped, including the CR LF line breaks, so the new
    // content follows the open marker directly. The CR LF after the close marker stays, and the
    // lone CR inside the new content is kept as given.
    QTest::newRow("content over several lines")
        << u"<pnlImza>\r\n<div>old</div>\r\n</pnlImza>\r\n"_s << imza << imzaEnd
        << u"<div>\rnew</div>"_s << u"<pnlImza><div>\rnew</div></pnlImza>\r\n"_s;
    QTest::newRow("new content equal to old") << u"<pnlImza>same</pnlImza>"_s << imza << imzaEnd
                                              << u"same"_s << u"<pnlImza>same</pnlImza>"_s;
    // New content that itself holds the markers is inserted verbatim and not searched again, so
    // one pair ends up nested inside the other.
    QTest::newRow("new content holds the whole block")
        << u"<pnlImza></pnlImza>"_s << imza << imzaEnd << u"<pnlImza></pnlImza>"_s
        << u"<pnlImza><pnlImza></pnlImza></pnlImza>"_s;
    // A null QString as content empties the block.
    QTest::newRow("empty new content")
        << u"<pnlImza>old</pnlImza>"_s << imza << imzaEnd << QString() << u"<pnlImza></pnlImza>"_s;
    // Without a complete pair, the text comes back unchanged.
    QTest::newRow("open marker without close marker")
        << u"<pnlImza>old"_s << imza << imzaEnd << u"X"_s << u"<pnlImza>old"_s;
    QTest::newRow("close marker without open marker")
        << u"old</pnlImza>"_s << imza << imzaEnd << u"X"_s << u"old</pnlImza>"_s;
    QTest::newRow("neither marker") << u"<div/>"_s << imza << imzaEnd << u"X"_s << u"<div/>"_s;
    QTest::newRow("capital letters do not match")
        << u"<PNLLOGO_SAG></PNLLOGO_SAG>"_s << logo << logoEnd << u"X"_s
        << u"<PNLLOGO_SAG></PNLLOGO_SAG>"_s;
    QTest::newRow("space before the angle bracket does not match")
        << u"<pnlLogo_sag ></pnlLogo_sag>"_s << logo << logoEnd << u"X"_s
        << u"<pnlLogo_sag ></pnlLogo_sag>"_s;
    // When the first close marker comes before the first open marker, the rows expect the pair
    // that has content to stay as it is.
    QTest::newRow("close before open, no pair side by side")
        << u"</pnlImza><pnlImza>old</pnlImza>"_s << imza << imzaEnd << u"X"_s
        << u"</pnlImza><pnlImza>old</pnlImza>"_s;
    // In the same layout, a side-by-side empty pair further on is still filled.
    QTest::newRow("close before open, a pair side by side elsewhere")
        << u"</pnlImza><pnlImza>old</pnlImza><pnlImza></pnlImza>"_s << imza << imzaEnd << u"X"_s
        << u"</pnlImza><pnlImza>old</pnlImza><pnlImza>X</pnlImza>"_s;
    // Read with the next two rows: the content found in the first pair decides which pairs change,
    // and every pair holding that same content is rewritten.
    QTest::newRow("two empty pairs both filled")
        << u"<pnlImza></pnlImza>|<pnlImza></pnlImza>"_s << imza << imzaEnd << u"X"_s
        << u"<pnlImza>X</pnlImza>|<pnlImza>X</pnlImza>"_s;
    QTest::newRow("two pairs with the same content both rewritten")
        << u"<pnlImza>o</pnlImza>|<pnlImza>o</pnlImza>"_s << imza << imzaEnd << u"X"_s
        << u"<pnlImza>X</pnlImza>|<pnlImza>X</pnlImza>"_s;
    QTest::newRow("two pairs with different content: only the first")
        << u"<pnlImza>o</pnlImza>|<pnlImza>p</pnlImza>"_s << imza << imzaEnd << u"X"_s
        << u"<pnlImza>X</pnlImza>|<pnlImza>p</pnlImza>"_s;
    // The old content ends at the first close marker after the open marker, so "b</pnlImza>" is
    // kept.
    QTest::newRow("old content reaches the first close marker only")
        << u"<pnlImza>a</pnlImza>b</pnlImza>"_s << imza << imzaEnd << u"X"_s
        << u"<pnlImza>X</pnlImza>b</pnlImza>"_s;
    // The search is plain text and knows nothing of markup comments.
    QTest::newRow("marker inside a comment counts")
        << u"<!--<pnlImza></pnlImza>--><pnlImza></pnlImza>"_s << imza << imzaEnd << u"X"_s
        << u"<!--<pnlImza>X</pnlImza>--><pnlImza>X</pnlImza>"_s;
    QTest::newRow("other markers untouched")
        << u"<pnlImza></pnlImza><pnlLogo_sag></pnlLogo_sag>"_s << logo << logoEnd << u"L"_s
        << u"<pnlImza></pnlImza><pnlLogo_sag>L</pnlLogo_sag>"_s;
}

void TestBlockReplace::replaceMarkedBlock()
{
    QFETCH(QString, text);
    QFETCH(QString, open);
    QFETCH(QString, close);
    QFETCH(QString, content);
    QFETCH(QString, expected);
    // Qualified with brisolt:: because inside this slot the unqualified name would find the member
    // slot of the same name.
    QCOMPARE(brisolt::replaceMarkedBlock(text, open, close, content), expected);
}

// The first call fills an empty pair. The second must find that pair again now that it holds "X",
// which checks that a result is valid input for the next rewrite.
void TestBlockReplace::rewriteTwice()
{
    const QString open = u"<pnlImza>"_s;
    const QString close = u"</pnlImza>"_s;
    const QString first =
        brisolt::replaceMarkedBlock(u"<td><pnlImza></pnlImza></td>"_s, open, close, u"X"_s);
    QCOMPARE(first, u"<td><pnlImza>X</pnlImza></td>"_s);
    QCOMPARE(brisolt::replaceMarkedBlock(first, open, close, u"Y"_s),
             u"<td><pnlImza>Y</pnlImza></td>"_s);
}

void TestBlockReplace::replaceAllOccurrences_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("expected");
    // An empty search string returns the text untouched; it does not match between every
    // character.
    QTest::newRow("empty search") << u"abc"_s << QString() << u"X"_s << u"abc"_s;
    QTest::newRow("every occurrence") << u"a-b-c"_s << u"-"_s << u"+"_s << u"a+b+c"_s;
    // In "aaa", the first match takes positions 0 and 1. Scanning resumes at position 2, where
    // only "a" is left, so the result is "ba".
    QTest::newRow("non-overlapping, left to right") << u"aaa"_s << u"aa"_s << u"b"_s << u"ba"_s;
    // Each "a" becomes "aa". Scanning the inserted text again would keep matching, so the expected
    // "xaax" shows that it is skipped.
    QTest::newRow("inserted text not scanned again") << u"xax"_s << u"a"_s << u"aa"_s << u"xaax"_s;
    QTest::newRow("exact letter case") << u"Aa"_s << u"a"_s << u"b"_s << u"Ab"_s;
    QTest::newRow("no occurrence") << u"abc"_s << u"d"_s << u"X"_s << u"abc"_s;
    // The expected value is a null QString, and QString equality treats null and empty as equal,
    // so an empty result passes.
    QTest::newRow("whole text") << u"abc"_s << u"abc"_s << QString() << QString();
}

void TestBlockReplace::replaceAllOccurrences()
{
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(QString, expected);
    QCOMPARE(brisolt::replaceAllOccurrences(text, search, replacement), expected);
}

// Supplies main() with a QCoreApplication. The moc include is required because the Q_OBJECT class
// is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestBlockReplace)
#include "TestBlockReplace.moc"
