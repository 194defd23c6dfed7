#pragma once
// Conversions between raw register values and what the operator sees or types, and the
// number formats of the display.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace bldcfg {

// Rounds to the nearest integer, ties to even, in extended precision.
long long RoundToNearest(long double value);

// Speeds travel as raw = RPM * 100 / 60 (one unit is 0.6 RPM).
int RawToRpm(std::uint16_t raw);
// The raw value of a non-negative RPM before reduction to 16 bits (39322 RPM gives 65537).
long long RpmToRawValue(long long rpm);
// The low 16 bits of RpmToRawValue: what the driver receives.
std::uint16_t RpmToRaw(long long rpm);
constexpr int MaxRpm = 39321;  // RawToRpm(65535)

// Integer text: decimal digits, a leading '-' when negative.
std::string IntegerText(long long value);
// numerator / denominator rounded to two decimals, halves away from zero, as "0.00".
std::string Fixed2Text(long long numerator, long long denominator);
// raw / divisor (a power of ten) in the shortest decimal form: 2400/100 "24", 2455/100 "24.55".
std::string GeneralText(long long raw, long long divisor);

// The text-to-number conversions of the entry fields. They throw ConversionError with the
// message "'text' is not a valid integer value" (or "floating point value").
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
std::int32_t StrToInt(const std::string& text);
long double StrToFloat(const std::string& text);  // the point is the decimal separator

}  // namespace bldcfg
