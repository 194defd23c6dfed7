#pragma once
// Every setting and monitored value of the register block in one table: its ASCII name, the
// bits of the register word it occupies, its unit, the caption beside it on the main window and
// how its raw value reads in that unit. The window's display, the command-line program and the
// monitoring recorder all take names, units, ranges and values from here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "params/Registers.h"

namespace bldcfg {

// How a field's raw value reads in its unit.
enum class Scale {
    Count,            // the raw value
    Speed,            // RawToRpm
    CentiAmps,        // raw / 100, "0.00"
    DoubleMs,         // raw * 2
    Tenths,           // raw / 10, shortest text
    AdcVolts,         // raw * 5 / 65536, "0.00"
    CentiVolts,       // raw / 100, shortest text
    SignedCentiAmps,  // the word as signed 16-bit / 100, "0.00"
    Hex,              // "0x0100"
    Digits,           // three bits as digits, the highest first: "101"
    Choice,           // one of a list of named values
};

enum class ParameterKind { Setting, Monitored };

// A named value of an enumerated field: the ASCII name, the field value and the window's list item.
struct Choice {
    const char* name;
    std::uint16_t value;
    const char* caption;
};

struct ChoiceList {
    const Choice* first = nullptr;
    std::size_t count = 0;
    const Choice* begin() const { return first; }
    const Choice* end() const { return first + count; }
};

// Table rows, in register order; the table holds them in this order.
enum class ParameterId : std::size_t {
    ModelCode,
    CurrentLimitGain,
    CurrentLimit,
    OverCurrentTime,
    AdcOffset,
    SupplyVoltage,
    SpeedKp,
    SpeedKi,
    CommandSpeed,
    FeedbackSpeed,
    HallSignals,
    EnableInput,
    BrakeInput,
    DirectionInput,
    MultiSpeedInputs,
    ShortCircuit,
    HallValueAlarm,
    HallPhaseAlarm,
    OverCurrent,
    BusUnderVoltage,
    BusOverVoltage,
    SoftwareDisabled,
    AnalogPwmMaxSpeed,
    InternalSpeed,
    HallAngle,
    PolePairs,
    InputMode,
    SpeedLimit,
    AccelTime,
    DecelTime,
    SegmentSpeed0,
    SegmentSpeed1,
    SegmentSpeed2,
    SegmentSpeed3,
    SegmentSpeed4,
    SegmentSpeed5,
    SegmentSpeed6,
    SegmentSpeed7,
    AnalogInputVoltage,
    FeedbackCurrent,
    EnablePolarity,
    BrakePolarity,
    DirectionPolarity,
    ThresholdSpeed,
};
constexpr std::size_t ParameterCount = static_cast<std::size_t>(ParameterId::ThresholdSpeed) + 1;

struct ParameterInfo {
    ParameterId id;
    const char* name;     // "speed-limit"
    Register word;        // the image word that holds it
    std::uint8_t shift;   // the field is (word >> shift) & mask
    std::uint16_t mask;
    Scale scale;
    const char* unit;     // "RPM", "A", "s", "ms", "V" or ""
    const char* caption;  // as on the window: "速度限制:"; empty for the model code, shown only in the title
    ParameterKind kind;
    ChoiceList choices;   // Scale::Choice only
    bool cappedByModel;   // the current limit: the model byte sets its largest value
};

const std::array<ParameterInfo, ParameterCount>& ParameterTable();
const ParameterInfo& Parameter(ParameterId id);
// By ASCII name; nullptr when no row has it.
const ParameterInfo* FindParameter(const std::string& name);
// The first row in image word `word`, which names the register; nullptr when no row is in it.
const ParameterInfo* FirstParameterIn(std::size_t word);
// By choice name; nullptr when the field has no such choice.
const Choice* FindChoice(const ParameterInfo& parameter, const std::string& name);
// By position in the window's list; nullptr outside the list, such as -1 for no selection.
const Choice* ChoiceAt(const ParameterInfo& parameter, int position);

std::uint16_t FieldValue(const ParameterInfo& parameter, std::uint16_t word);
// The word with the parameter's field replaced by `field`; the other bits stay.
std::uint16_t WithField(const ParameterInfo& parameter, std::uint16_t word, std::uint16_t field);

// The value in its unit, without the unit: "3000", "10.50", "24.05", "101", "0x0100"; a choice by
// its name ("pwm"), or by its number when the field holds no choice.
std::string ValueText(const ParameterInfo& parameter, std::uint16_t word);
std::string ValueText(ParameterId id, const ParameterImage& image);
// The value in its unit as a number, for the numeric scales (IsNumeric): what the trend plot
// draws. ValueText writes the same number, rounded to its digits where the scale has them.
double NumericValue(const ParameterInfo& parameter, std::uint16_t word);
double NumericValue(ParameterId id, const ParameterImage& image);
// The value followed by a blank and the unit when it has one: "24.05 V".
std::string TextWithUnit(ParameterId id, const ParameterImage& image);
// The position of the field's choice in its list; empty when it holds none.
std::optional<std::size_t> ChoiceIndex(const ParameterInfo& parameter, std::uint16_t word);
// The window's text of a choice field ("Hi-1", "是"); empty when it holds none.
std::string ChoiceCaption(ParameterId id, const ParameterImage& image);

// True for the scales whose text is a decimal number.
bool IsNumeric(Scale scale);
// A setting's range in its unit: "0 ~ 39321"; for a choice the names: "60|120|300|240".
std::string RangeText(const ParameterInfo& parameter);
// The largest value a numeric setting takes, as typed in its unit: "39321", "6553.5", "131071".
std::string LargestEntryText(Scale scale);

// The column of a recorded value: the name in snake case with the unit: "feedback_speed_rpm".
std::string CsvColumnName(const ParameterInfo& parameter);

}  // namespace bldcfg
