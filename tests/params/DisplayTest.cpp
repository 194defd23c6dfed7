/*
 * Checks that each raw register word turns into the text its window control shows. Two maps reduce
 * every control to one string: SettingsControls reads a SettingsDisplay and ImageControls reads an
 * ImageDisplay. ExpectShown looks the control up in the settings map first, then in the image map.
 * Each case puts one word into an otherwise zero image, so a control's text depends on that word
 * alone. A last test shows every control for the all-zero image.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "params/Display.h"

namespace bldcfg {
namespace {

const std::string TitleA = " 直流无刷驱动器配置软件 TORVA--Zorvel_A";
const std::string TitleB = " 直流无刷驱动器配置软件 TORVA--Zorvel_B";
constexpr const char* KeepsEntry = "keeps";  // a list that is left as it was

// A list control is compared by its selected index as decimal text, so a value with no list entry
// shows as "-1".
std::string Selection(int index) { return std::to_string(index); }

// Each control as one text: a list by its index, the pole-pair list "keeps" when it is left
// alone, the seven lamps as their label texts in bit order.
const std::map<std::string, std::function<std::string(const SettingsDisplay&)>> SettingsControls = {
    {"currentLimitGain", [](const SettingsDisplay& s) { return s.currentLimitGain; }},
    {"currentLimit", [](const SettingsDisplay& s) { return s.currentLimit; }},
    {"overCurrentTime", [](const SettingsDisplay& s) { return s.overCurrentTime; }},
    {"speedKp", [](const SettingsDisplay& s) { return s.speedKp; }},
    {"speedKi", [](const SettingsDisplay& s) { return s.speedKi; }},
    {"speedLimit", [](const SettingsDisplay& s) { return s.speedLimit; }},
    {"accelTime", [](const SettingsDisplay& s) { return s.accelTime; }},
    {"decelTime", [](const SettingsDisplay& s) { return s.decelTime; }},
    {"thresholdSpeed", [](const SettingsDisplay& s) { return s.thresholdSpeed; }},
    {"hallSpacing", [](const SettingsDisplay& s) { return Selection(s.hallSpacing); }},
    {"polePairs", [](const SettingsDisplay& s) { return s.polePairs ? Selection(*s.polePairs) : KeepsEntry; }},
    {"inputMode", [](const SettingsDisplay& s) { return Selection(s.inputMode); }},
    {"enablePolarity", [](const SettingsDisplay& s) { return Selection(s.enablePolarity); }},
    {"directionPolarity", [](const SettingsDisplay& s) { return Selection(s.directionPolarity); }},
    {"brakePolarity", [](const SettingsDisplay& s) { return Selection(s.brakePolarity); }},
};

const std::map<std::string, std::function<std::string(const ImageDisplay&)>> ImageControls = {
    {"title", [](const ImageDisplay& d) { return d.title.Chinese(); }},
    {"adcOffset", [](const ImageDisplay& d) { return d.adcOffset; }},
    {"analogInputVoltage", [](const ImageDisplay& d) { return d.analogInputVoltage; }},
    {"supplyVoltage", [](const ImageDisplay& d) { return d.supplyVoltage; }},
    {"commandSpeed", [](const ImageDisplay& d) { return d.commandSpeed; }},
    {"feedbackSpeed", [](const ImageDisplay& d) { return d.feedbackSpeed; }},
    {"feedbackCurrent", [](const ImageDisplay& d) { return d.feedbackCurrent; }},
    {"enableInput", [](const ImageDisplay& d) { return d.enableInput; }},
    {"brakeInput", [](const ImageDisplay& d) { return d.brakeInput; }},
    {"directionInput", [](const ImageDisplay& d) { return d.directionInput; }},
    {"multiSpeedInputs", [](const ImageDisplay& d) { return d.multiSpeedInputs; }},
    {"hallSignals", [](const ImageDisplay& d) { return d.hallSignals; }},
    {"lamps", [](const ImageDisplay& d) {
         std::string texts;
         // The string lists bit 0 first, so status 0x0041, with bits 0 and 6 set, puts the lit
         // text at the first and last places and the unlit text between.
         for (bool lamp : d.lamps) texts += LampText(lamp);
         return texts;
     }},
};

// A settings control must read the same whether the whole image or only the settings are shown.
void ExpectShown(const ParameterImage& image, const std::string& control, const std::string& expected) {
    // Both DisplayImage(image).settings and DisplaySettings(image) are checked, so the two paths
    // that fill a SettingsDisplay cannot drift apart.
    if (const auto setting = SettingsControls.find(control); setting != SettingsControls.end()) {
        EXPECT_EQ(setting->second(DisplayImage(image).settings), expected) << control;
        EXPECT_EQ(setting->second(DisplaySettings(image)), expected) << control << " (settings only)";
    } else {
        // A name in neither map fails here, so a misspelt control cannot pass by checking nothing.
        ASSERT_TRUE(ImageControls.count(control)) << control;
        EXPECT_EQ(ImageControls.at(control)(DisplayImage(image)), expected) << control;
    }
}

// One test case: the register to set, its raw value, the control to read and the text that control
// must show.
struct Case {
    Register word;
    std::uint16_t raw;
    const char* control;
    std::string expected;
};

TEST(Display, OneWordShowsItsText) {
    // InputState 0x0029 sets bits 0, 3 and 5: enable (bit 0) is high, brake (bit 1) and direction
    // (bit 2) are low, and the multi-speed bits 5..3 read 101. MotorConfig's high byte is the
    // hall-spacing index and its low byte the pole-pair count, shown by list position (1 → 0, 5 →
    // 3, 10 → 5) or "keeps" when the count has no entry. SignalPolarity bit 0 is enable, bit 1
    // brake and bit 2 direction. An input mode past the list shows index -1.
    const Case cases[] = {
        {ModelCode, 0x04FF, "title", TitleB},
        {ModelCode, 0x0500, "title", TitleB},
        {ModelCode, 0x0400, "title", TitleB},
        {ModelCode, 0x03FF, "title", TitleA},
        {ModelCode, 0x0600, "title", TitleA},
        {CurrentLimitGain, 7, "currentLimitGain", "7"},
        {CurrentLimit, 1050, "currentLimit", "10.50"},
        {CurrentLimit, 65535, "currentLimit", "655.35"},
        {OverCurrentTime, 50, "overCurrentTime", "100"},
        {OverCurrentTime, 65535, "overCurrentTime", "131070"},  // doubled beyond 16 bits
        {AdcOffset, 8192, "adcOffset", "0.63 V"},
        {AnalogInputVoltage, 24576, "analogInputVoltage", "1.88 V"},
        {AnalogInputVoltage, 65535, "analogInputVoltage", "5.00 V"},
        {SupplyVoltage, 2405, "supplyVoltage", "24.05 V"},
        {SupplyVoltage, 2400, "supplyVoltage", "24 V"},
        {SpeedKp, 65535, "speedKp", "65535"},
        {SpeedKi, 300, "speedKi", "300"},
        {CommandSpeed, 1667, "commandSpeed", "1000 RPM"},
        {FeedbackSpeed, 65535, "feedbackSpeed", "39321 RPM"},
        {FeedbackCurrent, 0xFFFF, "feedbackCurrent", "-0.01 A"},
        {FeedbackCurrent, 0xFF9C, "feedbackCurrent", "-1.00 A"},
        {FeedbackCurrent, 0x8000, "feedbackCurrent", "-327.68 A"},
        {FeedbackCurrent, 0x7FFF, "feedbackCurrent", "327.67 A"},
        {InputState, 0x0029, "enableInput", "Hi-1"},
        {InputState, 0x0029, "brakeInput", "Low-0"},
        {InputState, 0x0029, "directionInput", "Low-0"},
        {InputState, 0x0029, "multiSpeedInputs", "101"},
        {InputState, 0x0006, "enableInput", "Low-0"},
        {InputState, 0x0006, "brakeInput", "Hi-1"},
        {InputState, 0x0006, "directionInput", "Hi-1"},
        {InputState, 0x0010, "multiSpeedInputs", "010"},
        {HallState, 0x0006, "hallSignals", "110"},
        {HallState, 0xFFF9, "hallSignals", "001"},  // only bits 2..0 are hall signals
        {StatusWord, 0x0041, "lamps", "是否否否否否是"},
        {StatusWord, 0x003F, "lamps", "是是是是是是否"},
        {StatusWord, 0x8000, "lamps", "否否否否否否否"},
        {MotorConfig, 0x010A, "hallSpacing", "1"},
        {MotorConfig, 0x010A, "polePairs", "5"},
        {MotorConfig, 0x0107, "hallSpacing", "1"},
        {MotorConfig, 0x0107, "polePairs", KeepsEntry},
        {MotorConfig, 0x0305, "hallSpacing", "3"},
        {MotorConfig, 0x0305, "polePairs", "3"},
        {MotorConfig, 0x0403, "hallSpacing", "0"},  // only two bits of the high byte count
        {MotorConfig, 0x0403, "polePairs", KeepsEntry},
        {MotorConfig, 0x0201, "polePairs", "0"},
        {InputMode, 4, "inputMode", "4"},
        {InputMode, 5, "inputMode", "-1"},
        {InputMode, 130, "inputMode", "-1"},
        {SpeedLimit, 5000, "speedLimit", "3000"},
        {AccelTime, 25, "accelTime", "2.5"},
        {AccelTime, 30, "accelTime", "3"},
        {DecelTime, 15, "decelTime", "1.5"},
        {ThresholdSpeed, 167, "thresholdSpeed", "100"},
        {SignalPolarity, 0x0005, "enablePolarity", "1"},
        {SignalPolarity, 0x0005, "brakePolarity", "0"},
        {SignalPolarity, 0x0005, "directionPolarity", "1"},
        {SignalPolarity, 0x0002, "enablePolarity", "0"},
        {SignalPolarity, 0x0002, "brakePolarity", "1"},
        {SignalPolarity, 0x0002, "directionPolarity", "0"},
        {SignalPolarity, 0xFFF8, "enablePolarity", "0"},  // bits 3..15 are not shown
    };
    for (const Case& c : cases) {
        // A fresh zero image for each case keeps one case's word from changing the text another
        // case checks.
        ParameterImage image{};
        image[c.word] = c.raw;
        SCOPED_TRACE("word " + std::to_string(c.word) + " = " + std::to_string(c.raw));
        ExpectShown(image, c.control, c.expected);
    }
}

// With every word zero, the title is edition A's, most numbers show a bare "0", and fixed
// two-decimal fields show "0.00". No lamp is lit, and the pole-pair list keeps its entry because a
// count of zero has none.
TEST(Display, AllZeroImage) {
    const ParameterImage zero{};
    const std::pair<const char*, std::string> shown[] = {
        {"title", TitleA},       {"currentLimitGain", "0"},           {"currentLimit", "0.00"},        {"overCurrentTime", "0"},
        {"speedKp", "0"},          {"speedKi", "0"},           {"speedLimit", "0"},           {"accelTime", "0"},
        {"decelTime", "0"},          {"thresholdSpeed", "0"},          {"adcOffset", "0.00 V"},    {"analogInputVoltage", "0.00 V"},
        {"supplyVoltage", "0 V"},      {"commandSpeed", "0 RPM"},     {"feedbackSpeed", "0 RPM"},     {"feedbackCurrent", "0.00 A"},
        {"enableInput", "Low-0"},    {"brakeInput", "Low-0"},     {"directionInput", "Low-0"},     {"multiSpeedInputs", "000"},
        {"hallSignals", "000"},      {"lamps", "否否否否否否否"}, {"hallSpacing", "0"},       {"polePairs", KeepsEntry},
        {"inputMode", "0"},      {"enablePolarity", "0"},       {"directionPolarity", "0"},       {"brakePolarity", "0"},
    };
    for (const auto& [control, expected] : shown) ExpectShown(zero, control, expected);
}

}  // namespace
}  // namespace bldcfg
