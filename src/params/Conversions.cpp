/*
 * Converts between raw 16-bit register values and the numbers the operator reads and types. Speeds
 * round at 0.6 RPM per raw unit, display text is built with integer arithmetic so no binary
 * fraction shows, and both parsers trim spaces, check the whole text against a strict format and
 * throw ConversionError quoting the untrimmed input.
 */
#include "params/Conversions.h"

#include <cmath>
#include <cstdlib>
#include <locale>
#include <sstream>

namespace bldcfg {

long long RoundToNearest(long double value) {
    // The default rounding mode of the floating-point unit: to nearest, ties to even.
    return std::llrint(value);
}

int RawToRpm(std::uint16_t raw) {
    // Multiplying before dividing keeps the product exact: raw 1000 gives 600, raw 1 gives 0.6 and
    // so 1, raw 65535 gives 39321.
    return static_cast<int>(RoundToNearest(static_cast<long double>(raw) * 60 / 100));
}

long long RpmToRawValue(long long rpm) {
    // rpm * 100 / 60 is rpm * 5 / 3, whose fraction is a third or two thirds, never a tie: 100 RPM
    // gives 166.67, so 167.
    return RoundToNearest(static_cast<long double>(rpm * 100) / 60);
}

std::uint16_t RpmToRaw(long long rpm) {
    // 39322 RPM, raw 65537, reaches the driver as 1.
    return static_cast<std::uint16_t>(RpmToRawValue(rpm) & 0xFFFF);
}

std::string IntegerText(long long value) { return std::to_string(value); }

std::string Fixed2Text(long long numerator, long long denominator) {
    // Exact integer arithmetic: hundredths = |n| * 100 / d, rounded half away from zero.
    const bool negative = (numerator < 0) != (denominator < 0) && numerator != 0;
    const unsigned long long n = static_cast<unsigned long long>(std::llabs(numerator));
    const unsigned long long d = static_cast<unsigned long long>(std::llabs(denominator));
    // Adding d to 200n before dividing by 2d rounds the magnitude half up: 1234/100 gives 246900 /
    // 200 = 1234, "12.34"; 5000/65536 gives 1065536 / 131072 = 8, "0.08".
    const unsigned long long hundredths = (n * 200 + d) / (2 * d);
    // The sign appears only on a non-zero result, so -1/1000 reads "0.00".
    std::string text = negative && hundredths != 0 ? "-" : "";
    text += std::to_string(hundredths / 100);
    text += '.';
    text += static_cast<char>('0' + hundredths % 100 / 10);
    text += static_cast<char>('0' + hundredths % 10);
    return text;
}

std::string GeneralText(long long raw, long long divisor) {
    const bool negative = raw < 0;
    const unsigned long long value = static_cast<unsigned long long>(std::llabs(raw));
    const unsigned long long div = static_cast<unsigned long long>(divisor);
    std::string text = negative ? "-" : "";
    text += std::to_string(value / div);
    unsigned long long fraction = value % div;
    if (fraction == 0) return text;
    std::string digits;
    // One digit per power of ten below divisor, then trailing zeros go: 2450/100 writes "50", kept
    // as "5".
    for (unsigned long long place = div / 10; place > 0; place /= 10) {
        digits += static_cast<char>('0' + fraction / place);
        fraction %= place;
    }
    digits.erase(digits.find_last_not_of('0') + 1);
    return text + '.' + digits;
}

namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // Only spaces are trimmed; all-space text becomes empty, which both parsers reject.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Accepts [sign] digits [. digits] [e [sign] digits] with at least one mantissa digit.
bool IsDecimalNumber(const std::string& s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
    }
    // Digits on both sides of the point count together: "5." and ".5" pass, "." fails.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < s.size() && IsDigit(s[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return i == s.size();
}

}  // namespace

std::int32_t StrToInt(const std::string& text) {
    const std::string s = Trimmed(text);
    std::size_t i = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
    bool valid = i < s.size();
    long long value = 0;
    for (; valid && i < s.size(); ++i) {
        if (!IsDigit(s[i])) valid = false;
        else value = value * 10 + (s[i] - '0');
        // Stops at once past 2147483648, so long digit strings cannot overflow; that bound stays
        // valid so "-2147483648" becomes INT32_MIN, while "2147483648" fails the range check
        // below.
        if (value > 2147483648LL) valid = false;
    }
    if (valid && !s.empty() && s[0] == '-') value = -value;
    if (!valid || value > INT32_MAX || value < INT32_MIN)
        throw ConversionError("'" + text + "' is not a valid integer value");
    return static_cast<std::int32_t>(value);
}

long double StrToFloat(const std::string& text) {
    const std::string s = Trimmed(text);
    if (IsDecimalNumber(s)) {
        // Parsed in the classic locale, whatever the process's locale says the separator is.
        std::istringstream in(s);
        in.imbue(std::locale::classic());
        long double value = 0;
        // The syntax is already checked; the read can still fail on a magnitude long double cannot
        // hold.
        if (in >> value && std::isfinite(value)) return value;
    }
    throw ConversionError("'" + text + "' is not a valid floating point value");
}

}  // namespace bldcfg
