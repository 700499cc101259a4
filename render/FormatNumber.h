#pragma once

#include "base/Result.h"

#include <QString>

namespace brisolt {

// The symbols of an xsl:decimal-format. Defaults are those of the unnamed default format.
struct DecimalSymbols {
    char32_t decimalSeparator = U'.';
    char32_t groupingSeparator = U',';
    char32_t percent = U'%';
    char32_t perMille = U'\u2030';
    char32_t zeroDigit = U'0';
    char32_t digit = U'#';
    char32_t patternSeparator = U';';
    char32_t minusSign = U'-';
    QString infinity = QStringLiteral("Infinity");
    QString notANumber = QStringLiteral("NaN");
};

// The XSLT 1.0 format-number() conversion, with the pattern rules of the JDK 1.1 DecimalFormat
// that XSLT 1.0 refers to:
// - integer part: optional '#' digits, then '0' digits; the number of '0' is the minimum number
//   of integer digits, and it may be zero, so 0.5 with "#.##" prints ".5";
// - fraction part: '0' digits (always shown), then '#' digits (shown when not zero);
// - grouping: the size is the number of digits after the last grouping separator of the integer
//   part;
// - prefix and suffix: any other characters; a percent or per-mille sign there multiplies the
//   number by 100 or 1000; an apostrophe quotes, two apostrophes give one;
// - an optional negative sub-pattern after the pattern separator supplies the prefix and suffix of
//   negative numbers; without one, the minus sign precedes the positive prefix;
// - rounding to the shown fraction digits is half-even on the shortest decimal form of the
//   number (0.125 with "0.00" gives "0.12", 0.135 gives "0.14");
// - NaN prints the format's NaN text alone; infinities print the infinity text between the prefix
//   and suffix; when neither integer nor fraction digits would be shown, one zero is.
// Fails, saying what is wrong, when the pattern is malformed.
Result<QString> formatNumber(double value, const QString& pattern, const DecimalSymbols& symbols);

} // namespace brisolt
