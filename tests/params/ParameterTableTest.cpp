/*
 * Checks the parameter table against itself and against the window display. It covers unique ASCII
 * names and CSV columns, lookup by name and by id, choices that fit their bit masks, full coverage
 * of the register block with no bit in two rows, and the exact set of setting words. Value tests
 * trace single words through ValueText, NumericValue, WithField, RangeText and CsvColumnName. Two
 * sweeps over word values compare the table's texts with DisplayImage and its numbers with its own
 * texts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "params/Display.h"
#include "params/ParameterTable.h"

namespace bldcfg {
namespace {

using P = ParameterId;

// Builds a zero image with one word set, for the NumericValue overload that reads from an image.
ParameterImage ImageWith(Register word, std::uint16_t value) {
    ParameterImage image{};
    image[word] = value;
    return image;
}

// Allows only lowercase letters, digits and inner hyphens, so an empty name, "speed_limit" or a
// name starting or ending in '-' is refused.
bool IsAsciiName(const std::string& name) {
    if (name.empty() || name.front() == '-' || name.back() == '-') return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

TEST(ParameterTable, NamesAreUniqueAsciiAndEveryRowHasItsCaption) {
    std::set<std::string> names;
    std::set<std::string> columns;
    for (const ParameterInfo& p : ParameterTable()) {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(IsAsciiName(p.name));
        EXPECT_TRUE(names.insert(p.name).second) << "name used twice";
        EXPECT_TRUE(columns.insert(CsvColumnName(p)).second) << "column used twice";
        // Lookups must hand back the table's own row, so addresses are compared rather than
        // contents.
        EXPECT_EQ(FindParameter(p.name), &p);
        EXPECT_EQ(&Parameter(p.id), &p);
        // The model code shows only as the edition in the window title.
        EXPECT_EQ(*p.caption == '\0', p.id == P::ModelCode);
        // Choice-scaled rows, and only those, carry a non-empty choice list.
        EXPECT_EQ(p.scale == Scale::Choice, p.choices.count > 0);
        std::set<std::string> choiceNames;
        for (const Choice& choice : p.choices) {
            EXPECT_TRUE(IsAsciiName(choice.name));
            EXPECT_TRUE(choiceNames.insert(choice.name).second);
            EXPECT_EQ(FindChoice(p, choice.name), &choice);
            EXPECT_EQ(choice.value & ~p.mask, 0) << choice.name << " does not fit the field";
        }
    }
    EXPECT_EQ(FindParameter("speed_limit"), nullptr);
    EXPECT_EQ(FindChoice(Parameter(P::InputMode), "PWM"), nullptr);
}

TEST(ParameterTable, EveryRegisterIsCoveredAndNoBitBelongsToTwoRows) {
    std::array<std::uint16_t, BlockWords> covered{};
    std::array<int, BlockWords> rows{};
    for (const ParameterInfo& p : ParameterTable()) {
        SCOPED_TRACE(p.name);
        // The field's bits are the mask moved up by shift. If any mask bit passes bit 15, the
        // 16-bit cast drops it and shifting back no longer gives the mask.
        const auto bits = static_cast<std::uint16_t>(p.mask << p.shift);
        EXPECT_EQ(bits >> p.shift, p.mask) << "the field runs past bit 15";
        // A bit already set in covered was claimed by an earlier row, which means two rows would
        // decode the same bit.
        EXPECT_EQ(covered[p.word] & bits, 0);
        covered[p.word] |= bits;
        ++rows[p.word];
    }
    // Every word of the block must be decoded by at least one row.
    for (std::size_t word = 0; word < BlockWords; ++word) EXPECT_GT(rows[word], 0) << "word " << word;
    // The settings are exactly the words that the upload writes, less the two monitoring words.
    std::set<std::size_t> settingWords;
    for (const ParameterInfo& p : ParameterTable())
        if (p.kind == ParameterKind::Setting) settingWords.insert(p.word);
    EXPECT_EQ(settingWords, (std::set<std::size_t>{1, 2, 3, 6, 7, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                                                   25, 26, 27, 30, 31}));
}

struct ValueCase {
    P id;
    std::uint16_t word;
    const char* text;  // in the unit, without it
};

TEST(ParameterTable, ValuesInTheirUnits) {
    // HallAngle reads two bits of the high byte: 0x010A → index 1 → 120, and 0x0403 → index 0 →
    // 60. PolePairs shows the count itself, so 7 prints even though the window's list has no entry
    // for it. An input mode of 130, beyond the choices, prints as the number.
    const ValueCase cases[] = {
        {P::ModelCode, 0x0100, "0x0100"},
        {P::CurrentLimit, 1050, "10.50"},
        {P::OverCurrentTime, 50, "100"},
        {P::AccelTime, 25, "2.5"},
        {P::DecelTime, 30, "3"},
        {P::AdcOffset, 8192, "0.63"},
        {P::SupplyVoltage, 2405, "24.05"},
        {P::FeedbackCurrent, 0xFF9C, "-1.00"},
        {P::CommandSpeed, 1667, "1000"},
        {P::SpeedLimit, 65535, "39321"},
        {P::HallSignals, 0x0006, "110"},
        {P::MultiSpeedInputs, 0x0029, "101"},
        {P::EnableInput, 0x0029, "high"},
        {P::BrakeInput, 0x0029, "low"},
        {P::HallAngle, 0x010A, "120"},
        {P::HallAngle, 0x0403, "60"},  // only two bits of the high byte count
        {P::PolePairs, 0x010A, "10"},
        {P::PolePairs, 0x0107, "7"},   // no list entry: the number itself
        {P::InputMode, 1, "pwm"},
        {P::InputMode, 130, "130"},
        {P::EnablePolarity, 0x0005, "high"},
        {P::BrakePolarity, 0x0005, "high"},
        {P::BrakePolarity, 0x0002, "low"},
        {P::DirectionPolarity, 0x0004, "high"},
        {P::ShortCircuit, 0x0041, "yes"},
        {P::OverCurrent, 0x0041, "no"},
        {P::SoftwareDisabled, 0x0041, "yes"},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(Parameter(c.id).name);
        EXPECT_EQ(ValueText(Parameter(c.id), c.word), c.text);
    }
}

// The window shows what the table says, for every word value of every register.
TEST(ParameterTable, ValuesAgreeWithTheWindowsTexts) {
    // A step of 97 samples the 16-bit range. Filling every word with the same value drives each
    // register at once.
    for (std::uint32_t raw = 0; raw <= 0xFFFF; raw += 97) {
        ParameterImage image;
        image.fill(static_cast<std::uint16_t>(raw));
        const ImageDisplay d = DisplayImage(image);
        const SettingsDisplay& s = d.settings;
        SCOPED_TRACE(raw);
        EXPECT_EQ(s.currentLimit, ValueText(P::CurrentLimit, image));
        EXPECT_EQ(s.overCurrentTime, ValueText(P::OverCurrentTime, image));
        EXPECT_EQ(s.speedLimit, ValueText(P::SpeedLimit, image));
        EXPECT_EQ(s.accelTime, ValueText(P::AccelTime, image));
        EXPECT_EQ(d.supplyVoltage, ValueText(P::SupplyVoltage, image) + " V");
        EXPECT_EQ(d.feedbackCurrent, ValueText(P::FeedbackCurrent, image) + " A");
        EXPECT_EQ(d.feedbackSpeed, ValueText(P::FeedbackSpeed, image) + " RPM");
        // The window's hall-spacing index must equal the HallAngle field's position in its choice
        // list.
        EXPECT_EQ(s.hallSpacing, ChoiceIndex(Parameter(P::HallAngle), image[MotorConfig]));
        // Lamp 6 is the software-disabled bit, lit exactly when the table reads "yes".
        EXPECT_EQ(d.lamps[6], ValueText(P::SoftwareDisabled, image) == "yes");
    }
}

// The number drawn and the text shown are the same value: exactly, or rounded to the text's two
// decimals (volts from the ADC, halves away from zero).
TEST(ParameterTable, NumbersAgreeWithTheirTexts) {
    for (const ParameterInfo& p : ParameterTable()) {
        if (!IsNumeric(p.scale)) continue;
        SCOPED_TRACE(p.name);
        // AdcVolts text is rounded to two decimals, so it may differ from the exact number by up
        // to 0.005. Every other scale must match exactly, with 1e-9 covering only the
        // text-to-double parse.
        const double rounding = p.scale == Scale::AdcVolts ? 0.005 : 0;
        for (std::uint32_t raw = 0; raw <= 0xFFFF; raw += 61) {
            const auto word = static_cast<std::uint16_t>(raw);
            const double number = NumericValue(p, word);
            const std::string text = ValueText(p, word);
            ASSERT_LE(std::abs(number - std::stod(text)), rounding + 1e-9) << raw << ": " << text;
        }
    }
    // 0xFF38 is -200 hundredths, giving -2.0. 8192 × 5 / 65536 gives exactly 0.625, unrounded
    // unlike its "0.63" text. 1667 raw gives 1000 RPM.
    EXPECT_EQ(NumericValue(P::FeedbackCurrent, ImageWith(FeedbackCurrent, 0xFF38)), -2.0);
    EXPECT_EQ(NumericValue(P::AdcOffset, ImageWith(AdcOffset, 8192)), 0.625);
    EXPECT_EQ(NumericValue(P::CommandSpeed, ImageWith(CommandSpeed, 1667)), 1000.0);
}

TEST(ParameterTable, WritingAFieldKeepsTheOtherBitsOfItsWord) {
    // Only the field's bits change. BrakePolarity sets bit 1 of 0xFF01, giving 0xFF03. HallAngle
    // moves the high byte's two-bit field from 1 to 2, giving 0x0204. PolePairs replaces the low
    // byte 4 with 10, giving 0x010A. SpeedLimit spans the whole word, so 0x1234 is gone entirely.
    EXPECT_EQ(WithField(Parameter(P::BrakePolarity), 0xFF01, 1), 0xFF03);
    EXPECT_EQ(WithField(Parameter(P::EnablePolarity), 0xFF01, 0), 0xFF00);
    EXPECT_EQ(WithField(Parameter(P::HallAngle), 0x0104, 2), 0x0204);
    EXPECT_EQ(WithField(Parameter(P::PolePairs), 0x0104, 10), 0x010A);
    EXPECT_EQ(WithField(Parameter(P::SpeedLimit), 0x1234, 5000), 5000);
}

TEST(ParameterTable, RangesInUnitsAndRecordingColumns) {
    // Numeric ranges run from 0 to the largest raw word in units: 65535 raw is 39321 RPM, 655.35
    // for hundredths and 6553.5 for tenths. Choice rows list their names joined by "|".
    EXPECT_EQ(RangeText(Parameter(P::SpeedLimit)), "0 ~ 39321");
    EXPECT_EQ(RangeText(Parameter(P::CurrentLimit)), "0 ~ 655.35");
    EXPECT_EQ(RangeText(Parameter(P::OverCurrentTime)), "0 ~ 131071");
    EXPECT_EQ(RangeText(Parameter(P::AccelTime)), "0 ~ 6553.5");
    EXPECT_EQ(RangeText(Parameter(P::SpeedKp)), "0 ~ 65535");
    EXPECT_EQ(RangeText(Parameter(P::HallAngle)), "60|120|300|240");
    EXPECT_EQ(RangeText(Parameter(P::InputMode)), "analog|pwm|internal|multi-speed-1|multi-speed-2");

    // Columns are the name in snake case with the unit appended where the row has one;
    // hall_signals has no unit.
    EXPECT_EQ(CsvColumnName(Parameter(P::FeedbackSpeed)), "feedback_speed_rpm");
    EXPECT_EQ(CsvColumnName(Parameter(P::FeedbackCurrent)), "feedback_current_a");
    EXPECT_EQ(CsvColumnName(Parameter(P::SupplyVoltage)), "supply_voltage_v");
    EXPECT_EQ(CsvColumnName(Parameter(P::OverCurrentTime)), "over_current_time_ms");
    EXPECT_EQ(CsvColumnName(Parameter(P::HallSignals)), "hall_signals");
}

}  // namespace
}  // namespace bldcfg
