/*
 * Formats a double by an XSLT decimal-format pattern. formatNumber splits the pattern at an
 * unquoted pattern separator and reads each half with parseSubPattern. Digit counts, grouping and
 * multiplier come from the positive half only; the negative half supplies just its prefix and
 * suffix. The scaled magnitude passes through shortestDigits and roundDigits as a string of
 * decimal digits plus a point position. That string is split into integer and fraction digits,
 * padded or trimmed to the pattern's minimums, and written with the format's own digit, grouping
 * and separator characters. Pattern errors come back as a Failure before the value is looked at,
 * so even NaN fails on a bad pattern.
 */
#include "render/FormatNumber.h"

#include "base/Result.h"

#include <charconv>
#include <cmath>
#include <string>

namespace brisolt {

namespace {

// One side of a pattern as parseSubPattern reads it. For "#,##0.00" it holds minIntegerDigits 1,
// minFractionDigits and maxFractionDigits 2, groupingSize 3 and digitCount 6.
// decimalSeparatorShown ends up true only when the separator must be printed although no fraction
// digit is allowed. multiplier is 100 or 1000 after an unquoted percent or per-mille sign.
struct SubPattern {
    std::u32string prefix;
    std::u32string suffix;
    int minIntegerDigits = 0;
    int minFractionDigits = 0;
    int maxFractionDigits = 0;
    int groupingSize = 0; // 0: no grouping
    bool decimalSeparatorShown = false;
    int multiplier = 1;
    int digitCount = 0;
};

Result<SubPattern> parseSubPattern(const std::u32string& text, const DecimalSymbols& s)
{
    SubPattern out;
    // The text is read in three phases. Affix characters before the first digit or separator go to
    // the prefix, the run of digits and separators is the number, and everything after it is the
    // suffix. affix() returns the string of the current phase.
    enum Phase { Prefix, Number, Suffix } phase = Prefix;
    bool inQuote = false;
    bool inFraction = false;
    bool sawGrouping = false;
    int integerHashes = 0, integerZeros = 0, fractionHashes = 0, fractionZeros = 0;
    int digitsAfterGrouping = 0;
    bool sawPercent = false;

    auto isNumberChar = [&](char32_t c) {
        return c == s.digit || c == s.zeroDigit || c == s.groupingSeparator ||
               c == s.decimalSeparator;
    };
    auto affix = [&]() -> std::u32string& { return phase == Prefix ? out.prefix : out.suffix; };

    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        // An apostrophe ends the number part and toggles quoting. Two in a row give a literal
        // apostrophe and leave the quoting as it was, so 'o''clock' yields o'clock.
        if (c == U'\'') {
            if (phase == Number)
                phase = Suffix;
            if (i + 1 < text.size() && text[i + 1] == U'\'') {
                affix() += U'\'';
                ++i;
            } else {
                inQuote = !inQuote;
            }
            continue;
        }
        // Quoted characters are always affix text, digits and percent signs included, so a quoted
        // percent sign does not scale the number.
        if (inQuote) {
            if (phase == Number)
                phase = Suffix;
            affix() += c;
            continue;
        }
        // Phases change only here and on quotes. The prefix becomes the number at the first digit
        // or separator, and the number becomes the suffix at the first other character.
        if (phase == Prefix && isNumberChar(c))
            phase = Number;
        if (phase == Number && !isNumberChar(c))
            phase = Suffix;

        if (phase != Number) {
            // A digit or separator once the suffix has begun is an error: in "#x#" the x starts
            // the suffix and the second # fails.
            if (phase == Suffix && isNumberChar(c))
                return Failure(QStringLiteral("format-number: digit or separator after the "
                                              "suffix began in the pattern"));
            if (c == s.percent || c == s.perMille) {
                if (sawPercent)
                    return Failure(QStringLiteral("format-number: more than one percent or "
                                                  "per-mille sign in the pattern"));
                sawPercent = true;
                out.multiplier = c == s.percent ? 100 : 1000;
            }
            affix() += c;
            continue;
        }

        // In the integer part '#' must come before '0', and digitsAfterGrouping counts the digits
        // since the last grouping separator, which becomes the group size. In the fraction part
        // '0' must come before '#'.
        if (c == s.digit) {
            if (inFraction) {
                ++fractionHashes;
            } else {
                if (integerZeros > 0)
                    return Failure(QStringLiteral("format-number: '#' after '0' in the "
                                                  "integer part of the pattern"));
                ++integerHashes;
                ++digitsAfterGrouping;
            }
        } else if (c == s.zeroDigit) {
            if (inFraction) {
                if (fractionHashes > 0)
                    return Failure(QStringLiteral("format-number: '0' after '#' in the "
                                                  "fraction part of the pattern"));
                ++fractionZeros;
            } else {
                ++integerZeros;
                ++digitsAfterGrouping;
            }
        } else if (c == s.groupingSeparator) {
            if (inFraction)
                return Failure(QStringLiteral("format-number: grouping separator in the "
                                              "fraction part of the pattern"));
            sawGrouping = true;
            digitsAfterGrouping = 0;
        } else { // decimal separator
            if (inFraction)
                return Failure(
                    QStringLiteral("format-number: two decimal separators in the pattern"));
            inFraction = true;
            out.decimalSeparatorShown = true;
        }
    }
    // An open quote at the end fails, as does a grouping separator with no integer digit after it,
    // as in "#,".
    if (inQuote)
        return Failure(QStringLiteral("format-number: unterminated quote in the pattern"));
    if (sawGrouping && digitsAfterGrouping == 0)
        return Failure(QStringLiteral("format-number: grouping separator without digits "
                                      "after it in the pattern"));

    out.digitCount = integerHashes + integerZeros + fractionHashes + fractionZeros;
    out.minIntegerDigits = integerZeros;
    out.minFractionDigits = fractionZeros;
    out.maxFractionDigits = fractionZeros + fractionHashes;
    out.groupingSize = sawGrouping ? digitsAfterGrouping : 0;
    // "#." shows the separator even without fraction digits; otherwise it goes with them.
    out.decimalSeparatorShown = out.decimalSeparatorShown && out.maxFractionDigits == 0;
    return out;
}

// The shortest decimal digits of a finite non-negative value and the position of the decimal
// point among them: value = 0.d1d2d3... * 10^pointPosition.
void shortestDigits(double value, std::string* digits, int* pointPosition)
{
    digits->clear();
    *pointPosition = 0;
    // Zero yields no digits; roundDigits leaves that untouched and formatNumber prints it as a
    // single zero.
    if (value == 0)
        return;
    char buffer[64];
    // Without a precision, to_chars gives the shortest scientific form that reads back as the same
    // double. 1234.5 becomes "1.2345e+03", so digits is "12345" and pointPosition is 3 + 1 = 4.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    const std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.')
            digits->push_back(text[i]);
    }
    *pointPosition = std::stoi(text.substr(e + 1)) + 1;
    // Trailing zeros carry no value, but at least one digit stays.
    while (digits->size() > 1 && digits->back() == '0')
        digits->pop_back();
}

// Rounds to `fractionDigits` places, half to even, on the decimal digits.
void roundDigits(std::string* digits, int* pointPosition, int fractionDigits)
{
    if (digits->empty())
        return;
    // Zeros are put in front until at least one digit precedes the point, which keeps keep - 1 a
    // valid index below. For example, 0.125 ("125", point 0) becomes "0125" with point 1.
    if (*pointPosition < 1) {
        digits->insert(0, std::size_t(1 - *pointPosition), '0');
        *pointPosition = 1;
    }
    // keep is the number of digits that survive; when none lie beyond it, nothing is rounded.
    const std::size_t keep = std::size_t(*pointPosition) + std::size_t(fractionDigits);
    if (keep >= digits->size())
        return;
    const char first = (*digits)[keep];
    const bool restNonZero = digits->find_first_not_of('0', keep + 1) != std::string::npos;
    const bool lastOdd = ((*digits)[keep - 1] - '0') % 2 == 1;
    // Half to even on the first dropped digit. 2.5 to no places ("25", keep 1) stays "2" because 2
    // is even and nothing follows the 5. 3.5 goes up to "4".
    const bool up = first > '5' || (first == '5' && (restNonZero || lastOdd));
    digits->resize(keep);
    // The carry runs back through trailing nines. When every kept digit was a nine, a leading 1 is
    // added and the point moves right, so 9.96 to one place gives "100" with point 2, that is
    // 10.0.
    if (up) {
        std::size_t i = keep;
        while (i > 0 && (*digits)[i - 1] == '9') {
            (*digits)[i - 1] = '0';
            --i;
        }
        if (i == 0) {
            digits->insert(digits->begin(), '1');
            ++*pointPosition;
        } else {
            ++(*digits)[i - 1];
        }
    }
}

} // namespace

Result<QString> formatNumber(double value, const QString& pattern, const DecimalSymbols& s)
{
    const std::u32string text = pattern.toStdU32String();
    std::u32string positiveText, negativeText;
    bool hasNegative = false;
    {
        // Splits at pattern separators outside quotes and drops the separators. Each apostrophe
        // toggles the state, so a doubled one leaves it unchanged.
        bool inQuote = false;
        int separators = 0;
        for (char32_t c : text) {
            if (c == U'\'')
                inQuote = !inQuote;
            if (!inQuote && c == s.patternSeparator) {
                ++separators;
                continue;
            }
            (separators == 0 ? positiveText : negativeText) += c;
        }
        if (separators > 1)
            return Failure(QStringLiteral("format-number: more than one pattern separator in the "
                                          "pattern"));
        hasNegative = separators == 1;
    }

    const Result<SubPattern> positiveRead = parseSubPattern(positiveText, s);
    if (!positiveRead)
        return Failure(positiveRead.error());
    const SubPattern& positive = positiveRead.value();
    if (positive.digitCount == 0)
        return Failure(QStringLiteral("format-number: the pattern has no digits"));
    // The negative half is parsed for its errors and affixes only. It may have no digits, and its
    // digit counts and multiplier are never used.
    const Result<SubPattern> negative =
        hasNegative ? parseSubPattern(negativeText, s) : Result<SubPattern>(SubPattern());
    if (!negative)
        return Failure(negative.error());

    // NaN prints its text with neither prefix nor suffix.
    if (std::isnan(value))
        return s.notANumber;

    std::u32string prefix = positive.prefix;
    std::u32string suffix = positive.suffix;
    // Negative zero is not below zero and takes the positive affixes. Without a negative half, the
    // minus sign goes before the positive prefix.
    if (value < 0) {
        if (hasNegative) {
            prefix = negative.value().prefix;
            suffix = negative.value().suffix;
        } else {
            prefix.insert(prefix.begin(), s.minusSign);
        }
    }

    std::u32string out = prefix;
    // An infinite value, or a large one that the percent or per-mille multiplier pushes past the
    // double range, prints the infinity text between the affixes.
    const double magnitude = std::fabs(value) * positive.multiplier;
    if (std::isinf(magnitude)) {
        out += s.infinity.toStdU32String();
        out += suffix;
        return QString::fromStdU32String(out);
    }

    std::string digits;
    int point = 0;
    shortestDigits(magnitude, &digits, &point);
    roundDigits(&digits, &point, positive.maxFractionDigits);

    std::string integerDigits;
    std::string fractionDigits;
    // Digits "12345" with point 4 give integer "1234" and fraction "5". Digits "1" with point 3
    // give integer "100" and no fraction.
    if (!digits.empty()) {
        if (point > 0) {
            integerDigits = digits.substr(0, std::min<std::size_t>(point, digits.size()));
            if (std::size_t(point) > digits.size())
                integerDigits.append(std::size_t(point) - digits.size(), '0');
            if (std::size_t(point) < digits.size())
                fractionDigits = digits.substr(std::size_t(point));
        } else {
            fractionDigits = std::string(std::size_t(-point), '0') + digits;
        }
    }
    // Leading zeros, such as the one roundDigits put before 0.5, are stripped, and only
    // minIntegerDigits of them are put back. A pattern with no '0' in its integer part therefore
    // prints no integer digit for values below one.
    integerDigits.erase(0, integerDigits.find_first_not_of('0') == std::string::npos
                               ? integerDigits.size()
                               : integerDigits.find_first_not_of('0'));
    if (int(integerDigits.size()) < positive.minIntegerDigits)
        integerDigits.insert(0, std::size_t(positive.minIntegerDigits) - integerDigits.size(), '0');
    // Trailing fraction zeros stand for '#' places and are dropped down to minFractionDigits; then
    // zeros are appended up to that count.
    while (int(fractionDigits.size()) > positive.minFractionDigits && !fractionDigits.empty() &&
           fractionDigits.back() == '0')
        fractionDigits.pop_back();
    if (int(fractionDigits.size()) < positive.minFractionDigits)
        fractionDigits.append(std::size_t(positive.minFractionDigits) - fractionDigits.size(), '0');
    if (integerDigits.empty() && fractionDigits.empty())
        integerDigits.assign(1, '0'); // not = "0": GCC 12 -Wrestrict false positive

    // Digits are written as offsets from zeroDigit, so the format's ten digits must follow one
    // another in Unicode.
    auto digitChar = [&](char d) { return char32_t(s.zeroDigit + char32_t(d - '0')); };
    for (std::size_t i = 0; i < integerDigits.size(); ++i) {
        const std::size_t remaining = integerDigits.size() - i;
        // A separator goes before each digit, except the first, whose remaining count is a
        // multiple of the group size. "1234567" with size 3 gets one before index 1 and one before
        // index 4: 1,234,567.
        if (i > 0 && positive.groupingSize > 0 && remaining % positive.groupingSize == 0)
            out += s.groupingSeparator;
        out += digitChar(integerDigits[i]);
    }
    // The decimal separator appears with any fraction digit, or alone for a pattern like "#." that
    // allows no fraction digits.
    if (!fractionDigits.empty() || positive.decimalSeparatorShown)
        out += s.decimalSeparator;
    for (char d : fractionDigits)
        out += digitChar(d);
    out += suffix;
    return QString::fromStdU32String(out);
}

} // namespace brisolt
