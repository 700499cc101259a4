/*
 * Data-driven Qt tests for formatNumber, which renders a double through a decimal-format pattern
 * and a DecimalSymbols set and returns a Result holding either the text or an error. Each _data
 * slot builds rows of value, pattern and expected text, and Qt Test runs it before its paired
 * slot, which fetches one row at a time, formats the value and compares the text. The
 * default-symbol rows cover digit counts, grouping, half-even rounding, affixes, sub-patterns and
 * special values. Other slots swap the separators and clear the NaN text, change the zero digit,
 * or require malformed patterns to fail with a prefixed error.
 */
#include "render/FormatNumber.h"

#include <QTest>

#include <limits>

using namespace brisolt;
using namespace Qt::Literals::StringLiterals;

class TestFormatNumber : public QObject
{
    Q_OBJECT

private slots:
    void defaultSymbols_data();
    void defaultSymbols();
    void europeanSymbols_data();
    void europeanSymbols();
    void otherZeroDigit();
    void malformedPatterns_data();
    void malformedPatterns();
};

void TestFormatNumber::defaultSymbols_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    const double inf = std::numeric_limits<double>::infinity();
    // With only '#' before the separator no integer digit is forced, so 0.5 prints as '.5'; the
    // next row forces one with '0'.
    QTest::newRow("no integer digit forced") << 0.5 << u"#.##"_s << u".5"_s;
    QTest::newRow("one integer digit forced") << 0.5 << u"0.##"_s << u"0.5"_s;
    // A zero result is the exception: one digit prints even when the pattern forces none, both for
    // 0.0 and for 0.001 rounded to two places.
    QTest::newRow("zero shows one digit") << 0.0 << u"#.##"_s << u"0"_s;
    QTest::newRow("rounds to zero") << 0.001 << u"#.##"_s << u"0"_s;
    QTest::newRow("minimum integer digits") << 7.0 << u"000"_s << u"007"_s;
    QTest::newRow("minimum fraction digits") << 1.5 << u"0.000#"_s << u"1.500"_s;
    QTest::newRow("grouping by three") << 1234567.0 << u"#,##0"_s << u"1,234,567"_s;
    // Only the group size nearest the decimal separator counts, so '#,##,###' groups by three and
    // '#,###0' by four, giving 123,4567.
    QTest::newRow("grouping by the last group") << 1234567.0 << u"#,##,###"_s << u"1,234,567"_s;
    QTest::newRow("grouping by four") << 1234567.0 << u"#,###0"_s << u"123,4567"_s;
    QTest::newRow("separator always shown") << 3.0 << u"#."_s << u"3."_s;
    // Rounding 9.999 to two places carries through every digit, 9.99 becoming 10.00, so the
    // integer part gains a digit.
    QTest::newRow("carry into a new digit") << 9.999 << u"0.00"_s << u"10.00"_s;
    QTest::newRow("carry into the integer part") << 0.96 << u"#.#"_s << u"1"_s;
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while 2.5000001, just above the
    // tie, goes up to 3.
    QTest::newRow("half even, to even") << 2.5 << u"0"_s << u"2"_s;
    QTest::newRow("half even, odd goes up") << 3.5 << u"0"_s << u"4"_s;
    QTest::newRow("above half goes up") << 2.5000001 << u"0"_s << u"3"_s;
    // Rounding reads the shortest decimal digits of the double, not its exact binary value: 1.015
    // is then a tie and half even takes the odd 1 up to 1.02, while the 1.005 tie stays at the
    // even 1.00.
    QTest::newRow("shortest digits, not binary") << 1.005 << u"0.00"_s << u"1.00"_s;
    QTest::newRow("shortest digits, up") << 1.015 << u"0.00"_s << u"1.02"_s;
    QTest::newRow("large") << 1e21 << u"#,##0"_s << u"1,000,000,000,000,000,000,000"_s;
    QTest::newRow("small") << 1.5e-7 << u"0.#########"_s << u"0.00000015"_s;
    // A percent sign in either affix multiplies by 100 before rounding, 0.256 → 25.6 → 26; the per
    // mille sign multiplies by 1000, 0.0256 → 25.6 → 26.
    QTest::newRow("percent prefix") << 0.256 << u"%#"_s << u"%26"_s;
    QTest::newRow("percent suffix") << 0.25 << u"#%"_s << u"25%"_s;
    QTest::newRow("per mille") << 0.0256 << u"#\u2030"_s << u"26\u2030"_s;
    QTest::newRow("prefix and suffix") << 12.5 << u"TL #,##0.00 net"_s << u"TL 12.50 net"_s;
    // Quotes make special characters literal and two quotes make one: '#' prints #, and ' ''x'''
    // prints a space, a quote, x and a quote.
    QTest::newRow("quoted special characters") << 5.0 << u"'#'0' ''x'''"_s << u"#5 'x'"_s;
    // Without a negative sub-pattern the minus goes before the whole positive prefix, giving -$5
    // rather than $-5.
    QTest::newRow("minus before the prefix") << -5.0 << u"$0"_s << u"-$5"_s;
    // The part after ';' gives the negative form: 5.25 to one place ties, goes to the even 5.2,
    // then gets the parentheses.
    QTest::newRow("negative sub-pattern") << -5.25 << u"0.0;(0.0)"_s << u"(5.2)"_s;
    QTest::newRow("negative sub-pattern unused") << 5.25 << u"0.0;(0.0)"_s << u"5.2"_s;
    // -0.0 prints without a sign, but a negative value that only rounds to zero keeps its minus.
    QTest::newRow("negative zero is not negative") << -0.0 << u"0.0"_s << u"0.0"_s;
    QTest::newRow("negative rounding to zero keeps its sign") << -0.001 << u"0.00"_s << u"-0.00"_s;
    // NaN and the infinities print their symbol text in place of the digits; the pattern's suffix
    // and the minus sign still apply.
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << u"#,##0.00"_s << u"NaN"_s;
    QTest::newRow("infinity") << inf << u"#,##0.00 TL"_s << u"Infinity TL"_s;
    QTest::newRow("minus infinity") << -inf << u"#,##0.00"_s << u"-Infinity"_s;
}

void TestFormatNumber::defaultSymbols()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    const Result<QString> result = formatNumber(value, pattern, DecimalSymbols());
    // On failure QVERIFY2 shows the formatter's error text, so value() is read only from a
    // successful Result.
    QVERIFY2(result.ok(), qPrintable(result.error()));
    QCOMPARE(result.value(), expected);
}

void TestFormatNumber::europeanSymbols_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    // The pattern is written with the same swapped symbols as the output: '.' groups and ',' is
    // the decimal separator.
    QTest::newRow("26003.4") << 26003.4 << u"###.##0,00"_s << u"26.003,40"_s;
    QTest::newRow("12") << 12.0 << u"###.###,####"_s << u"12"_s;
    QTest::newRow("0.5") << 0.5 << u"###.###,####"_s << u",5"_s;
    QTest::newRow("825.5") << 825.5 << u"###.##0,########"_s << u"825,5"_s;
    QTest::newRow("1215") << 1215.0 << u"###.##0,########"_s << u"1.215"_s;
    // 0.123456785 at eight fraction digits is a tie at the last place, and half even keeps the
    // even 8, giving 0,12345678.
    QTest::newRow("0.12345678") << 0.123456785 << u"###.##0,########"_s << u"0,12345678"_s;
    // With notANumber cleared in europeanSymbols, NaN yields empty text and still counts as a
    // success.
    QTest::newRow("NaN prints the empty text")
        << std::numeric_limits<double>::quiet_NaN() << u"###.##0,00"_s << u""_s;
}

void TestFormatNumber::europeanSymbols()
{
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    DecimalSymbols european;
    european.decimalSeparator = U',';
    european.groupingSeparator = U'.';
    european.notANumber = QString();
    const Result<QString> result = formatNumber(value, pattern, european);
    QVERIFY2(result.ok(), qPrintable(result.error()));
    QCOMPARE(result.value(), expected);
}

void TestFormatNumber::otherZeroDigit()
{
    DecimalSymbols arabicIndic;
    // Digits are written as offsets from zeroDigit, and the pattern marks forced digits with that
    // zero in place of '0': 1205.5 gives the digits 1,2,0,5 and 5,0, each shifted from U+0660 and
    // grouped by three.
    arabicIndic.zeroDigit = U'\u0660';
    const Result<QString> result = formatNumber(1205.5, u"#,##\u0660.\u0660\u0660"_s, arabicIndic);
    QVERIFY2(result.ok(), qPrintable(result.error()));
    QCOMPARE(result.value(), u"\u0661,\u0662\u0660\u0665.\u0665\u0660"_s);
}

void TestFormatNumber::malformedPatterns_data()
{
    QTest::addColumn<QString>("pattern");
    // Each row breaks one grammar rule: '#' before '0' in the integer part, '0' before '#' in the
    // fraction, one decimal separator, pattern separator and percent sign at most, grouping only
    // before the separator and never last, no digits in affixes, closed quotes.
    QTest::newRow("no digits") << u"abc"_s;
    QTest::newRow("empty") << u""_s;
    QTest::newRow("'#' after '0'") << u"0#"_s;
    QTest::newRow("'0' after '#' in the fraction") << u"0.#0"_s;
    QTest::newRow("two decimal separators") << u"0.0.0"_s;
    QTest::newRow("grouping in the fraction") << u"0.0,0"_s;
    QTest::newRow("grouping at the end") << u"#,"_s;
    QTest::newRow("digit in the suffix") << u"0 x 0"_s;
    QTest::newRow("two pattern separators") << u"0;0;0"_s;
    QTest::newRow("two percent signs") << u"%0%"_s;
    QTest::newRow("unterminated quote") << u"0 'x"_s;
}

void TestFormatNumber::malformedPatterns()
{
    QFETCH(QString, pattern);
    // Only the failure and the message prefix are checked; the rest of the error text may change
    // freely.
    const Result<QString> result = formatNumber(1.0, pattern, DecimalSymbols());
    QVERIFY(!result.ok());
    QVERIFY2(result.error().startsWith(u"format-number: "_s), qPrintable(result.error()));
}

QTEST_GUILESS_MAIN(TestFormatNumber)
#include "TestFormatNumber.moc"
