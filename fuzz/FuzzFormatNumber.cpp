// format-number() with any number, any pattern and any decimal-format symbols.

#include "render/FormatNumber.h"

#include <QString>

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace brisolt;

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_format_number: %s\n", what);
        std::abort();
    }
}

// A symbol as a decimal format in a stylesheet can declare it: any character (a code point that
// is not a surrogate), often one of the usual ones.
char32_t symbol(FuzzedDataProvider& in, char32_t usual)
{
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return usual;
    case 1: {
        static constexpr char32_t common[] = {U'.', U',', U'%', U'\u2030', U'0', U'#',
                                              U';', U'-', U' ', U'\'',     U'1', U'\u0660'};
        return common[in.ConsumeIntegralInRange<std::size_t>(0, std::size(common) - 1)];
    }
    default: {
        char32_t c = in.ConsumeIntegralInRange<char32_t>(1, 0x10FFFF);
        if (c >= 0xD800 && c <= 0xDFFF)
            c = U'x';
        return c;
    }
    }
}

double number(FuzzedDataProvider& in)
{
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return in.ConsumeIntegralInRange<int>(-100000, 100000) / 100.0;
    case 1: {
        // Any bit pattern: NaNs, infinities, subnormals and negative zero included.
        const std::uint64_t bits = in.ConsumeIntegral<std::uint64_t>();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    case 2:
        return in.PickValueInArray({0.0, -0.0, 0.5, 0.125, 0.135, 1e15, 1e21, 1e-7, 1e308, -1e308,
                                    5e-324, std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::quiet_NaN()});
    default:
        return in.ConsumeFloatingPoint<double>();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const double value = number(in);
    DecimalSymbols symbols;
    if (in.ConsumeBool()) {
        symbols.decimalSeparator = symbol(in, symbols.decimalSeparator);
        symbols.groupingSeparator = symbol(in, symbols.groupingSeparator);
        symbols.percent = symbol(in, symbols.percent);
        symbols.perMille = symbol(in, symbols.perMille);
        symbols.zeroDigit = symbol(in, symbols.zeroDigit);
        symbols.digit = symbol(in, symbols.digit);
        symbols.patternSeparator = symbol(in, symbols.patternSeparator);
        symbols.minusSign = symbol(in, symbols.minusSign);
        if (in.ConsumeBool())
            symbols.infinity = QString::fromUtf8(in.ConsumeRandomLengthString(8));
        if (in.ConsumeBool())
            symbols.notANumber = QString::fromUtf8(in.ConsumeRandomLengthString(8));
    }
    const std::string patternBytes = in.ConsumeRemainingBytesAsString();
    const QString pattern = QString::fromUtf8(patternBytes.data(), qsizetype(patternBytes.size()));

    const Result<QString> formatted = formatNumber(value, pattern, symbols);
    if (formatted) {
        const QString& result = formatted.value();
        // Affixes and minimum digits come from the pattern; a double has at most 309 integer
        // digits (times 1000 for per mille), each with at most one grouping separator.
        const std::size_t patternLength = pattern.toStdU32String().size();
        const std::size_t bound = 3 * patternLength + std::size_t{2} * 312 + 2 +
                                  symbols.infinity.toStdU32String().size() +
                                  symbols.notANumber.toStdU32String().size();
        check(result.toStdU32String().size() <= bound, "a result out of proportion to its pattern");
        if (std::isnan(value))
            check(result == symbols.notANumber, "NaN not printed as the format's NaN text");
    } else {
        check(!formatted.error().isEmpty(), "a refused pattern without a reason");
    }
    return 0;
}
