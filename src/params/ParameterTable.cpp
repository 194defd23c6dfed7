/*
 * Holds one constant row per parameter, indexed by ParameterId, with its register, bit field,
 * scale, unit, caption and choice list, and the functions that look rows up and turn a register
 * word into text or a number. A word is first cut to the row's field by shift and mask, then
 * matched against the row's choices or scaled; WithField goes the other way and puts a field back
 * into a word. Several rows share one register, each owning different bits.
 */
#include "params/ParameterTable.h"

#include <cstdio>

#include "params/Conversions.h"
#include "params/OperatorText.h"

namespace bldcfg {
namespace {

// Takes the list length from the array type.
template <std::size_t N>
constexpr ChoiceList Choices(const Choice (&list)[N]) {
    return {list, N};
}

// Captions and list items are the window's Chinese texts, marked for its translation. List items
// are in the window's order; the position in the list is the field value except for the
// pole pairs, whose value is the count itself.
constexpr Choice HallAngles[] = {
    {"60", 0, "Deg_60"}, {"120", 1, "Deg_120"}, {"300", 2, "Deg_300"}, {"240", 3, "Deg_240"}};
// Values 1, 2, 4, 5, 8, 10 sit at positions 0 to 5, so a position must be mapped through the
// value.
constexpr Choice PolePairCounts[] = {
    {"1", 1, QT_TRANSLATE_NOOP("OperatorText", "1对极")}, {"2", 2, QT_TRANSLATE_NOOP("OperatorText", "2对极")},
    {"4", 4, QT_TRANSLATE_NOOP("OperatorText", "4对极")}, {"5", 5, QT_TRANSLATE_NOOP("OperatorText", "5对极")},
    {"8", 8, QT_TRANSLATE_NOOP("OperatorText", "8对极")}, {"10", 10, QT_TRANSLATE_NOOP("OperatorText", "10对极")}};
// Values 0 to 4; InputMode is matched on its whole word, so any other word matches no entry.
constexpr Choice InputModes[] = {{"analog", 0, QT_TRANSLATE_NOOP("OperatorText", "模拟输入")},
                                 {"pwm", 1, QT_TRANSLATE_NOOP("OperatorText", "PWM输入")},
                                 {"internal", 2, QT_TRANSLATE_NOOP("OperatorText", "内部给定")},
                                 {"multi-speed-1", 3, QT_TRANSLATE_NOOP("OperatorText", "多段速模式一")},
                                 {"multi-speed-2", 4, QT_TRANSLATE_NOOP("OperatorText", "多段速模式二")}};
constexpr Choice EnableLevels[] = {{"low", 0, QT_TRANSLATE_NOOP("OperatorText", "低电平有效")},
                                   {"high", 1, QT_TRANSLATE_NOOP("OperatorText", "高电平有效")}};
constexpr Choice BrakeLevels[] = {{"high", 0, QT_TRANSLATE_NOOP("OperatorText", "高电平刹车")},
                                  {"low", 1, QT_TRANSLATE_NOOP("OperatorText", "低电平刹车")}};
constexpr Choice DirectionLevels[] = {{"low", 0, QT_TRANSLATE_NOOP("OperatorText", "低电平正转")},
                                      {"high", 1, QT_TRANSLATE_NOOP("OperatorText", "高电平正转")}};
// Names "low" and "high" with captions Low-0 and Hi-1, shared by the enable, brake and direction
// input rows.
constexpr Choice InputLevels[] = {{"low", 0, "Low-0"}, {"high", 1, "Hi-1"}};
// Value 1 is "是", which LampText reads through the SoftwareDisabled row.
constexpr Choice StatusFlags[] = {{"no", 0, QT_TRANSLATE_NOOP("OperatorText", "否")},
                                  {"yes", 1, QT_TRANSLATE_NOOP("OperatorText", "是")}};

using K = ParameterKind;
using S = Scale;
using P = ParameterId;

constexpr ParameterInfo Setting(P id, const char* name, Register word, S scale, const char* unit, const char* caption,
                                bool cappedByModel = false) {
    // A setting occupies its whole word: shift 0, mask 0xFFFF, no choices.
    return {id, name, word, 0, 0xFFFF, scale, unit, caption, K::Setting, {}, cappedByModel};
}
constexpr ParameterInfo ChoiceSetting(P id, const char* name, Register word, std::uint8_t shift, std::uint16_t mask,
                                      const char* caption, ChoiceList choices) {
    // Scale Choice and no unit: text comes from the list or, failing a match, the bare field.
    return {id, name, word, shift, mask, S::Choice, "", caption, K::Setting, choices, false};
}
constexpr ParameterInfo Monitored(P id, const char* name, Register word, S scale, const char* unit,
                                  const char* caption) {
    return {id, name, word, 0, 0xFFFF, scale, unit, caption, K::Monitored, {}, false};
}
constexpr ParameterInfo Bits(P id, const char* name, Register word, std::uint8_t shift, std::uint16_t mask, S scale,
                             const char* caption, ChoiceList choices = {}) {
    // Marked Monitored like the rows above, but cut to a bit field, with an optional choice list.
    return {id, name, word, shift, mask, scale, "", caption, K::Monitored, choices, false};
}
constexpr ParameterInfo Segment(P id, const char* name, std::size_t segment, const char* caption) {
    // Segment speeds sit in consecutive registers: segment 3 is SegmentSpeed + 3.
    return Setting(id, name, Register(SegmentSpeed + segment), S::Speed, "RPM", caption);
}

// Rows must stay in ParameterId order; only CurrentLimit sets cappedByModel.
constexpr std::array<ParameterInfo, ParameterCount> Table = {{
    Monitored(P::ModelCode, "model-code", ModelCode, S::Hex, "", ""),
    Setting(P::CurrentLimitGain, "current-limit-gain", CurrentLimitGain, S::Count, "",
            QT_TRANSLATE_NOOP("OperatorText", "限流增益:")),
    Setting(P::CurrentLimit, "current-limit", CurrentLimit, S::CentiAmps, "A",
            QT_TRANSLATE_NOOP("OperatorText", "电流限制:"), true),
    Setting(P::OverCurrentTime, "over-current-time", OverCurrentTime, S::DoubleMs, "ms",
            QT_TRANSLATE_NOOP("OperatorText", "过流时间:")),
    Monitored(P::AdcOffset, "adc-offset", AdcOffset, S::AdcVolts, "V", QT_TRANSLATE_NOOP("OperatorText", "ADC偏置：")),
    Monitored(P::SupplyVoltage, "supply-voltage", SupplyVoltage, S::CentiVolts, "V",
              QT_TRANSLATE_NOOP("OperatorText", "电源电压：")),
    Setting(P::SpeedKp, "speed-kp", SpeedKp, S::Count, "", QT_TRANSLATE_NOOP("OperatorText", "速度比例:")),
    Setting(P::SpeedKi, "speed-ki", SpeedKi, S::Count, "", QT_TRANSLATE_NOOP("OperatorText", "速度积分:")),
    Monitored(P::CommandSpeed, "command-speed", CommandSpeed, S::Speed, "RPM",
              QT_TRANSLATE_NOOP("OperatorText", "给定速度：")),
    Monitored(P::FeedbackSpeed, "feedback-speed", FeedbackSpeed, S::Speed, "RPM",
              QT_TRANSLATE_NOOP("OperatorText", "反馈速度：")),
    Bits(P::HallSignals, "hall-signals", HallState, 0, 0x7, S::Digits, QT_TRANSLATE_NOOP("OperatorText", "霍尔信号:")),
    Bits(P::EnableInput, "enable-input", InputState, 0, 0x1, S::Choice, QT_TRANSLATE_NOOP("OperatorText", "使能信号:"),
         Choices(InputLevels)),
    Bits(P::BrakeInput, "brake-input", InputState, 1, 0x1, S::Choice, QT_TRANSLATE_NOOP("OperatorText", "刹车信号:"),
         Choices(InputLevels)),
    Bits(P::DirectionInput, "direction-input", InputState, 2, 0x1, S::Choice,
         QT_TRANSLATE_NOOP("OperatorText", "方向信号:"), Choices(InputLevels)),
    Bits(P::MultiSpeedInputs, "multi-speed-inputs", InputState, 3, 0x7, S::Digits,
         QT_TRANSLATE_NOOP("OperatorText", "多段速输入:")),
    Bits(P::ShortCircuit, "short-circuit", StatusWord, 0, 0x1, S::Choice, QT_TRANSLATE_NOOP("OperatorText", "短路："),
         Choices(StatusFlags)),
    Bits(P::HallValueAlarm, "hall-value-alarm", StatusWord, 1, 0x1, S::Choice,
         QT_TRANSLATE_NOOP("OperatorText", "霍尔值异常："), Choices(StatusFlags)),
    Bits(P::HallPhaseAlarm, "hall-phase-alarm", StatusWord, 2, 0x1, S::Choice,
         QT_TRANSLATE_NOOP("OperatorText", "霍尔相位异常："), Choices(StatusFlags)),
    Bits(P::OverCurrent, "over-current", StatusWord, 3, 0x1, S::Choice, QT_TRANSLATE_NOOP("OperatorText", "过流："),
         Choices(StatusFlags)),
    Bits(P::BusUnderVoltage, "bus-under-voltage", StatusWord, 4, 0x1, S::Choice,
         QT_TRANSLATE_NOOP("OperatorText", "母线电压过低："), Choices(StatusFlags)),
    Bits(P::BusOverVoltage, "bus-over-voltage", StatusWord, 5, 0x1, S::Choice,
         QT_TRANSLATE_NOOP("OperatorText", "母线电压过高："), Choices(StatusFlags)),
    Bits(P::SoftwareDisabled, "software-disabled", StatusWord, 6, 0x1, S::Choice,
         QT_TRANSLATE_NOOP("OperatorText", "软件禁能："), Choices(StatusFlags)),
    Setting(P::AnalogPwmMaxSpeed, "analog-pwm-max-speed", AnalogPwmMaxSpeed, S::Speed, "RPM",
            QT_TRANSLATE_NOOP("OperatorText", "对应的最高转速：")),
    Setting(P::InternalSpeed, "internal-speed", InternalSpeed, S::Speed, "RPM",
            QT_TRANSLATE_NOOP("OperatorText", "内部给定：")),
    // Only the two low bits of the high byte count.
    ChoiceSetting(P::HallAngle, "hall-angle", MotorConfig, 8, 0x3, QT_TRANSLATE_NOOP("OperatorText", "霍尔传感器:"),
                  Choices(HallAngles)),
    ChoiceSetting(P::PolePairs, "pole-pairs", MotorConfig, 0, 0xFF, QT_TRANSLATE_NOOP("OperatorText", "电机极对数:"),
                  Choices(PolePairCounts)),
    ChoiceSetting(P::InputMode, "input-mode", InputMode, 0, 0xFFFF, QT_TRANSLATE_NOOP("OperatorText", "输入选择:"),
                  Choices(InputModes)),
    Setting(P::SpeedLimit, "speed-limit", SpeedLimit, S::Speed, "RPM", QT_TRANSLATE_NOOP("OperatorText", "速度限制:")),
    Setting(P::AccelTime, "accel-time", AccelTime, S::Tenths, "s", QT_TRANSLATE_NOOP("OperatorText", "加速时间:")),
    Setting(P::DecelTime, "decel-time", DecelTime, S::Tenths, "s", QT_TRANSLATE_NOOP("OperatorText", "减速时间:")),
    Segment(P::SegmentSpeed0, "segment-speed-0", 0, QT_TRANSLATE_NOOP("OperatorText", "第0 段速:")),
    Segment(P::SegmentSpeed1, "segment-speed-1", 1, QT_TRANSLATE_NOOP("OperatorText", "第1 段速:")),
    Segment(P::SegmentSpeed2, "segment-speed-2", 2, QT_TRANSLATE_NOOP("OperatorText", "第2 段速:")),
    Segment(P::SegmentSpeed3, "segment-speed-3", 3, QT_TRANSLATE_NOOP("OperatorText", "第3 段速:")),
    Segment(P::SegmentSpeed4, "segment-speed-4", 4, QT_TRANSLATE_NOOP("OperatorText", "第4 段速:")),
    Segment(P::SegmentSpeed5, "segment-speed-5", 5, QT_TRANSLATE_NOOP("OperatorText", "第5 段速:")),
    Segment(P::SegmentSpeed6, "segment-speed-6", 6, QT_TRANSLATE_NOOP("OperatorText", "第6 段速:")),
    Segment(P::SegmentSpeed7, "segment-speed-7", 7, QT_TRANSLATE_NOOP("OperatorText", "第7 段速:")),
    Monitored(P::AnalogInputVoltage, "analog-input-voltage", AnalogInputVoltage, S::AdcVolts, "V",
              QT_TRANSLATE_NOOP("OperatorText", "模拟输入电压:")),
    Monitored(P::FeedbackCurrent, "feedback-current", FeedbackCurrent, S::SignedCentiAmps, "A",
              QT_TRANSLATE_NOOP("OperatorText", "反馈电流：")),
    ChoiceSetting(P::EnablePolarity, "enable-polarity", SignalPolarity, 0, 0x1,
                  QT_TRANSLATE_NOOP("OperatorText", "使能信号："), Choices(EnableLevels)),
    ChoiceSetting(P::BrakePolarity, "brake-polarity", SignalPolarity, 1, 0x1,
                  QT_TRANSLATE_NOOP("OperatorText", "刹车信号："), Choices(BrakeLevels)),
    ChoiceSetting(P::DirectionPolarity, "direction-polarity", SignalPolarity, 2, 0x1,
                  QT_TRANSLATE_NOOP("OperatorText", "方向信号："), Choices(DirectionLevels)),
    Setting(P::ThresholdSpeed, "threshold-speed", ThresholdSpeed, S::Speed, "RPM",
            QT_TRANSLATE_NOOP("OperatorText", "门限速度：")),
}};

// Evaluated at compile time: each row's id must equal its index.
constexpr bool RowsInIdOrder() {
    for (std::size_t i = 0; i < Table.size(); ++i)
        if (static_cast<std::size_t>(Table[i].id) != i) return false;
    return true;
}
static_assert(RowsInIdOrder(), "Parameter(id) indexes the table");

std::string ScaledText(Scale scale, std::uint16_t field) {
    switch (scale) {
    case Scale::Count:
    case Scale::Choice:
        // A Choice field lands here from ValueText when no entry matched: pole pairs 3 prints "3".
        return IntegerText(field);
    case Scale::Speed:
        return IntegerText(RawToRpm(field));
    case Scale::CentiAmps:
        // 1000 reads "10.00".
        return Fixed2Text(field, 100);
    case Scale::DoubleMs:
        // Each raw unit is 2 ms: 50 reads "100".
        return IntegerText(static_cast<long long>(field) * 2);
    case Scale::Tenths:
        // 25 reads "2.5", 20 reads "2".
        return GeneralText(field, 10);
    case Scale::AdcVolts:
        // Full scale 65536 is 5 V: 65535 gives 4.9999 V and prints "5.00".
        return Fixed2Text(static_cast<long long>(field) * 5, 65536);
    case Scale::CentiVolts:
        // 2400 reads "24".
        return GeneralText(field, 100);
    case Scale::SignedCentiAmps:
        // The field is two's complement: 0xFF9C is -100 and reads "-1.00".
        return Fixed2Text(static_cast<std::int16_t>(field), 100);
    case Scale::Hex: {
        char text[8];
        // Eight bytes hold "0x", four hex digits and the terminator, enough for any 16-bit field.
        std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(field));
        return text;
    }
    case Scale::Digits:
        // Bit 2 first: field 5 prints "101"; only the three low bits show.
        return {static_cast<char>('0' + (field >> 2 & 1)), static_cast<char>('0' + (field >> 1 & 1)),
                static_cast<char>('0' + (field & 1))};
    }
    return {};
}

double ScaledNumber(Scale scale, std::uint16_t field) {
    // The same factors as ScaledText as a double, but Speed keeps RawToRpm's rounding while the
    // others return the exact quotient; Count, Choice, Hex and Digits return the field unchanged.
    switch (scale) {
    case Scale::Speed:
        return RawToRpm(field);
    case Scale::CentiAmps:
    case Scale::CentiVolts:
        return field / 100.0;
    case Scale::DoubleMs:
        return field * 2.0;
    case Scale::Tenths:
        return field / 10.0;
    case Scale::AdcVolts:
        return field * 5.0 / 65536;
    case Scale::SignedCentiAmps:
        return static_cast<std::int16_t>(field) / 100.0;
    case Scale::Count:
    case Scale::Choice:
    case Scale::Hex:
    case Scale::Digits:
        break;
    }
    return field;
}

const Choice* ChoiceFor(const ParameterInfo& parameter, std::uint16_t word) {
    // Matches the cut field against each entry's value; the first match wins, nullptr when none
    // matches or the row has no list.
    const std::uint16_t field = FieldValue(parameter, word);
    for (const Choice& choice : parameter.choices)
        if (choice.value == field) return &choice;
    return nullptr;
}

}  // namespace

const std::array<ParameterInfo, ParameterCount>& ParameterTable() { return Table; }

// Valid for every id because of the order check above.
const ParameterInfo& Parameter(ParameterId id) { return Table[static_cast<std::size_t>(id)]; }

const ParameterInfo* FindParameter(const std::string& name) {
    for (const ParameterInfo& parameter : Table)
        if (name == parameter.name) return &parameter;
    return nullptr;
}

const ParameterInfo* FirstParameterIn(std::size_t word) {
    for (const ParameterInfo& parameter : ParameterTable())
        if (parameter.word == word) return &parameter;
    return nullptr;
}

const Choice* FindChoice(const ParameterInfo& parameter, const std::string& name) {
    for (const Choice& choice : parameter.choices)
        if (name == choice.name) return &choice;
    return nullptr;
}

const Choice* ChoiceAt(const ParameterInfo& parameter, int position) {
    // Negative or past-the-end positions give nullptr.
    if (position < 0 || static_cast<std::size_t>(position) >= parameter.choices.count) return nullptr;
    return parameter.choices.first + position;
}

std::uint16_t FieldValue(const ParameterInfo& parameter, std::uint16_t word) {
    // MotorConfig 0x0204 gives HallAngle (shift 8, mask 0x3) 2 and PolePairs (shift 0, mask 0xFF)
    // 4.
    return static_cast<std::uint16_t>(word >> parameter.shift & parameter.mask);
}

std::uint16_t WithField(const ParameterInfo& parameter, std::uint16_t word, std::uint16_t field) {
    const auto mask = static_cast<std::uint16_t>(parameter.mask << parameter.shift);
    // Clears the field's bits and ORs in the new field, dropping bits beyond the mask: HallAngle 3
    // into 0x0204 gives 0x0304, the pole pairs untouched.
    return static_cast<std::uint16_t>((word & ~mask) | (field << parameter.shift & mask));
}

std::string ValueText(const ParameterInfo& parameter, std::uint16_t word) {
    // A matched choice shows its name, InputMode 2 shows "internal"; unmatched or list-less fields
    // are scaled.
    if (const Choice* choice = ChoiceFor(parameter, word)) return choice->name;
    return ScaledText(parameter.scale, FieldValue(parameter, word));
}

std::string ValueText(ParameterId id, const ParameterImage& image) {
    const ParameterInfo& parameter = Parameter(id);
    // Reads the row's own register from the image.
    return ValueText(parameter, image[parameter.word]);
}

double NumericValue(const ParameterInfo& parameter, std::uint16_t word) {
    return ScaledNumber(parameter.scale, FieldValue(parameter, word));
}

double NumericValue(ParameterId id, const ParameterImage& image) {
    const ParameterInfo& parameter = Parameter(id);
    return NumericValue(parameter, image[parameter.word]);
}

std::string TextWithUnit(ParameterId id, const ParameterImage& image) {
    const ParameterInfo& parameter = Parameter(id);
    std::string text = ValueText(parameter, image[parameter.word]);
    // A unit is joined with a space, "24 V"; rows with an empty unit get none.
    if (*parameter.unit) text = text + ' ' + parameter.unit;
    return text;
}

std::optional<std::size_t> ChoiceIndex(const ParameterInfo& parameter, std::uint16_t word) {
    const Choice* choice = ChoiceFor(parameter, word);
    if (!choice) return std::nullopt;
    // The pointer's offset from the list start is the position: PolePairs 8 gives 4.
    return static_cast<std::size_t>(choice - parameter.choices.first);
}

std::string ChoiceCaption(ParameterId id, const ParameterImage& image) {
    const ParameterInfo& parameter = Parameter(id);
    const Choice* choice = ChoiceFor(parameter, image[parameter.word]);
    // The caption, "Hi-1" for a set enable input, or empty when nothing matches.
    return choice ? choice->caption : "";
}

bool IsNumeric(Scale scale) {
    return scale != Scale::Hex && scale != Scale::Digits && scale != Scale::Choice;
}

std::string LargestEntryText(Scale scale) {
    constexpr std::uint16_t LargestWord = 0xFFFF;
    // A time in ms is halved with the remainder dropped, so 131071 ms still fits.
    if (scale == Scale::DoubleMs) return IntegerText(2 * LargestWord + 1);
    // The largest word in its scale: Speed gives "39321", CentiAmps "655.35", Tenths "6553.5".
    return ScaledText(scale, LargestWord);
}

std::string RangeText(const ParameterInfo& parameter) {
    // Numeric rows read "0 ~ largest"; choice rows join their names with "|", as
    // "analog|pwm|internal|multi-speed-1|multi-speed-2".
    if (parameter.scale != Scale::Choice) return "0 ~ " + LargestEntryText(parameter.scale);
    std::string names;
    for (const Choice& choice : parameter.choices) names += (names.empty() ? "" : "|") + std::string(choice.name);
    return names;
}

std::string CsvColumnName(const ParameterInfo& parameter) {
    std::string column = parameter.name;
    // The unit joins with '-' before the pass below turns '-' into '_' and upper case into lower:
    // current-limit with A gives "current_limit_a", speed-kp gives "speed_kp".
    if (*parameter.unit) column = column + '-' + parameter.unit;
    for (char& c : column) {
        if (c == '-') c = '_';
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return column;
}

}  // namespace bldcfg
