#pragma once
// The display rules: what the main window shows for a parameter image, as plain values. The main
// window applies them to its controls; nothing here knows about widgets.

#include <array>
#include <optional>
#include <string>

#include "params/Registers.h"

namespace bldcfg {

// The settings: what the operator edits, shown after a read and after a file load.
struct SettingsDisplay {
    std::string Edit7;   // CurrentLimitGain
    std::string Edit5;   // CurrentLimit, A
    std::string Edit6;   // OverCurrentTime, ms
    std::string Edit2;   // SpeedKp
    std::string Edit3;   // SpeedKi
    int ComboBox1 = 0;                 // hall spacing index 0..3
    std::optional<int> ComboBox3;      // pole pairs; empty: the list keeps its entry
    int ComboBox4 = -1;                // input mode 0..4; -1: no entry and an empty text
    std::string Edit4;   // SpeedLimit, RPM
    std::string Edit8;   // AccelTime, s
    std::string Edit9;   // DecelTime, s
    std::string Edit10;  // ThresholdSpeed, RPM
    int ComboBox5 = 0;   // SignalPolarity bit 0
    int ComboBox6 = 0;   // SignalPolarity bit 2
    int ComboBox7 = 0;   // SignalPolarity bit 1
};

// The whole image: the title, the settings and the monitoring values, levels and lamps.
struct ImageDisplay {
    std::string title;
    SettingsDisplay settings;
    std::string Label23;  // AdcOffset " V"
    std::string Label22;  // AnalogInputVoltage " V"
    std::string Label21;  // SupplyVoltage " V"
    std::string Label13;  // CommandSpeed " RPM"
    std::string Label14;  // FeedbackSpeed " RPM"
    std::string Label56;  // FeedbackCurrent " A"
    std::string Label12;  // enable input level, "Hi-1" / "Low-0"
    std::string Label26;  // brake input level
    std::string Label25;  // direction input level
    std::string Label28;  // multi-speed inputs, bits 5 4 3
    std::string Label27;  // hall signals, bits 2 1 0
    // StatusWord bits 0..5 (Shape1..Shape6 with Label37..Label42), then bit 6 (Shape8, Label54):
    // true is an alarm, shown red with "是"; false green with "否".
    std::array<bool, 7> lamps{};
};

SettingsDisplay DisplaySettings(const ParameterImage& image);
ImageDisplay DisplayImage(const ParameterImage& image);

// "是" for a set bit, "否" for a clear one.
const char* LampText(bool set);

}  // namespace bldcfg
