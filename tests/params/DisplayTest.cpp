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

std::string Selection(int index) { return std::to_string(index); }

// Each control as one text: a list by its index, the pole-pair list "keeps" when it is left
// alone, the seven lamps as their label texts in bit order.
const std::map<std::string, std::function<std::string(const SettingsDisplay&)>> SettingsControls = {
    {"Edit7", [](const SettingsDisplay& s) { return s.Edit7; }},
    {"Edit5", [](const SettingsDisplay& s) { return s.Edit5; }},
    {"Edit6", [](const SettingsDisplay& s) { return s.Edit6; }},
    {"Edit2", [](const SettingsDisplay& s) { return s.Edit2; }},
    {"Edit3", [](const SettingsDisplay& s) { return s.Edit3; }},
    {"Edit4", [](const SettingsDisplay& s) { return s.Edit4; }},
    {"Edit8", [](const SettingsDisplay& s) { return s.Edit8; }},
    {"Edit9", [](const SettingsDisplay& s) { return s.Edit9; }},
    {"Edit10", [](const SettingsDisplay& s) { return s.Edit10; }},
    {"ComboBox1", [](const SettingsDisplay& s) { return Selection(s.ComboBox1); }},
    {"ComboBox3", [](const SettingsDisplay& s) { return s.ComboBox3 ? Selection(*s.ComboBox3) : KeepsEntry; }},
    {"ComboBox4", [](const SettingsDisplay& s) { return Selection(s.ComboBox4); }},
    {"ComboBox5", [](const SettingsDisplay& s) { return Selection(s.ComboBox5); }},
    {"ComboBox6", [](const SettingsDisplay& s) { return Selection(s.ComboBox6); }},
    {"ComboBox7", [](const SettingsDisplay& s) { return Selection(s.ComboBox7); }},
};

const std::map<std::string, std::function<std::string(const ImageDisplay&)>> ImageControls = {
    {"title", [](const ImageDisplay& d) { return d.title; }},
    {"Label23", [](const ImageDisplay& d) { return d.Label23; }},
    {"Label22", [](const ImageDisplay& d) { return d.Label22; }},
    {"Label21", [](const ImageDisplay& d) { return d.Label21; }},
    {"Label13", [](const ImageDisplay& d) { return d.Label13; }},
    {"Label14", [](const ImageDisplay& d) { return d.Label14; }},
    {"Label56", [](const ImageDisplay& d) { return d.Label56; }},
    {"Label12", [](const ImageDisplay& d) { return d.Label12; }},
    {"Label26", [](const ImageDisplay& d) { return d.Label26; }},
    {"Label25", [](const ImageDisplay& d) { return d.Label25; }},
    {"Label28", [](const ImageDisplay& d) { return d.Label28; }},
    {"Label27", [](const ImageDisplay& d) { return d.Label27; }},
    {"lamps", [](const ImageDisplay& d) {
         std::string texts;
         for (bool lamp : d.lamps) texts += LampText(lamp);
         return texts;
     }},
};

// A settings control must read the same whether the whole image or only the settings are shown.
void ExpectShown(const ParameterImage& image, const std::string& control, const std::string& expected) {
    if (const auto setting = SettingsControls.find(control); setting != SettingsControls.end()) {
        EXPECT_EQ(setting->second(DisplayImage(image).settings), expected) << control;
        EXPECT_EQ(setting->second(DisplaySettings(image)), expected) << control << " (settings only)";
    } else {
        ASSERT_TRUE(ImageControls.count(control)) << control;
        EXPECT_EQ(ImageControls.at(control)(DisplayImage(image)), expected) << control;
    }
}

struct Case {
    Register word;
    std::uint16_t raw;
    const char* control;
    std::string expected;
};

TEST(Display, OneWordShowsItsText) {
    const Case cases[] = {
        {ModelCode, 0x04FF, "title", TitleB},
        {ModelCode, 0x0500, "title", TitleB},
        {ModelCode, 0x0400, "title", TitleB},
        {ModelCode, 0x03FF, "title", TitleA},
        {ModelCode, 0x0600, "title", TitleA},
        {CurrentLimitGain, 7, "Edit7", "7"},
        {CurrentLimit, 1050, "Edit5", "10.50"},
        {CurrentLimit, 65535, "Edit5", "655.35"},
        {OverCurrentTime, 50, "Edit6", "100"},
        {OverCurrentTime, 65535, "Edit6", "131070"},  // doubled beyond 16 bits
        {AdcOffset, 8192, "Label23", "0.63 V"},
        {AnalogInputVoltage, 24576, "Label22", "1.88 V"},
        {AnalogInputVoltage, 65535, "Label22", "5.00 V"},
        {SupplyVoltage, 2405, "Label21", "24.05 V"},
        {SupplyVoltage, 2400, "Label21", "24 V"},
        {SpeedKp, 65535, "Edit2", "65535"},
        {SpeedKi, 300, "Edit3", "300"},
        {CommandSpeed, 1667, "Label13", "1000 RPM"},
        {FeedbackSpeed, 65535, "Label14", "39321 RPM"},
        {FeedbackCurrent, 0xFFFF, "Label56", "-0.01 A"},
        {FeedbackCurrent, 0xFF9C, "Label56", "-1.00 A"},
        {FeedbackCurrent, 0x8000, "Label56", "-327.68 A"},
        {FeedbackCurrent, 0x7FFF, "Label56", "327.67 A"},
        {InputState, 0x0029, "Label12", "Hi-1"},
        {InputState, 0x0029, "Label26", "Low-0"},
        {InputState, 0x0029, "Label25", "Low-0"},
        {InputState, 0x0029, "Label28", "101"},
        {InputState, 0x0006, "Label12", "Low-0"},
        {InputState, 0x0006, "Label26", "Hi-1"},
        {InputState, 0x0006, "Label25", "Hi-1"},
        {InputState, 0x0010, "Label28", "010"},
        {HallState, 0x0006, "Label27", "110"},
        {HallState, 0xFFF9, "Label27", "001"},  // only bits 2..0 are hall signals
        {StatusWord, 0x0041, "lamps", "是否否否否否是"},
        {StatusWord, 0x003F, "lamps", "是是是是是是否"},
        {StatusWord, 0x8000, "lamps", "否否否否否否否"},
        {MotorConfig, 0x010A, "ComboBox1", "1"},
        {MotorConfig, 0x010A, "ComboBox3", "5"},
        {MotorConfig, 0x0107, "ComboBox1", "1"},
        {MotorConfig, 0x0107, "ComboBox3", KeepsEntry},
        {MotorConfig, 0x0305, "ComboBox1", "3"},
        {MotorConfig, 0x0305, "ComboBox3", "3"},
        {MotorConfig, 0x0403, "ComboBox1", "0"},  // only two bits of the high byte count
        {MotorConfig, 0x0403, "ComboBox3", KeepsEntry},
        {MotorConfig, 0x0201, "ComboBox3", "0"},
        {InputMode, 4, "ComboBox4", "4"},
        {InputMode, 5, "ComboBox4", "-1"},
        {InputMode, 130, "ComboBox4", "-1"},
        {SpeedLimit, 5000, "Edit4", "3000"},
        {AccelTime, 25, "Edit8", "2.5"},
        {AccelTime, 30, "Edit8", "3"},
        {DecelTime, 15, "Edit9", "1.5"},
        {ThresholdSpeed, 167, "Edit10", "100"},
        {SignalPolarity, 0x0005, "ComboBox5", "1"},
        {SignalPolarity, 0x0005, "ComboBox7", "0"},
        {SignalPolarity, 0x0005, "ComboBox6", "1"},
        {SignalPolarity, 0x0002, "ComboBox5", "0"},
        {SignalPolarity, 0x0002, "ComboBox7", "1"},
        {SignalPolarity, 0x0002, "ComboBox6", "0"},
        {SignalPolarity, 0xFFF8, "ComboBox5", "0"},  // bits 3..15 are not shown
    };
    for (const Case& c : cases) {
        ParameterImage image{};
        image[c.word] = c.raw;
        SCOPED_TRACE("word " + std::to_string(c.word) + " = " + std::to_string(c.raw));
        ExpectShown(image, c.control, c.expected);
    }
}

TEST(Display, AllZeroImage) {
    const ParameterImage zero{};
    const std::pair<const char*, std::string> shown[] = {
        {"title", TitleA},       {"Edit7", "0"},           {"Edit5", "0.00"},        {"Edit6", "0"},
        {"Edit2", "0"},          {"Edit3", "0"},           {"Edit4", "0"},           {"Edit8", "0"},
        {"Edit9", "0"},          {"Edit10", "0"},          {"Label23", "0.00 V"},    {"Label22", "0.00 V"},
        {"Label21", "0 V"},      {"Label13", "0 RPM"},     {"Label14", "0 RPM"},     {"Label56", "0.00 A"},
        {"Label12", "Low-0"},    {"Label26", "Low-0"},     {"Label25", "Low-0"},     {"Label28", "000"},
        {"Label27", "000"},      {"lamps", "否否否否否否否"}, {"ComboBox1", "0"},       {"ComboBox3", KeepsEntry},
        {"ComboBox4", "0"},      {"ComboBox5", "0"},       {"ComboBox6", "0"},       {"ComboBox7", "0"},
    };
    for (const auto& [control, expected] : shown) ExpectShown(zero, control, expected);
}

}  // namespace
}  // namespace bldcfg
