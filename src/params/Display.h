#pragma once
// The display rules: what the main window shows for a parameter image, as plain values. The main
// window applies them to its controls; nothing here knows about widgets.

#include <array>
#include <optional>
#include <string>

#include "params/OperatorText.h"
#include "params/Registers.h"

namespace bldcfg {

// The settings: what the operator edits, shown after a read and after a file load.
struct SettingsDisplay {
    std::string currentLimitGain;
    std::string currentLimit;     // A
    std::string overCurrentTime;  // ms
    std::string speedKp;
    std::string speedKi;
    int hallSpacing = 0;             // index 0..3
    std::optional<int> polePairs;      // list index; empty: the list keeps its entry
    int inputMode = -1;               // 0..4; -1: no entry and an empty text
    std::string speedLimit;       // RPM
    std::string accelTime;        // s
    std::string decelTime;        // s
    std::string thresholdSpeed;   // RPM
    int enablePolarity = 0;     // SignalPolarity bit 0
    int directionPolarity = 0;  // SignalPolarity bit 2
    int brakePolarity = 0;      // SignalPolarity bit 1
};

// The whole image: the title, the settings and the monitoring values, levels and lamps.
struct ImageDisplay {
    OperatorText title = OperatorText::Plain("");
    SettingsDisplay settings;
    std::string adcOffset;           // " V"
    std::string analogInputVoltage;  // " V"
    std::string supplyVoltage;       // " V"
    std::string commandSpeed;        // " RPM"
    std::string feedbackSpeed;       // " RPM"
    std::string feedbackCurrent;     // " A"
    std::string enableInput;         // input level, "Hi-1" / "Low-0"
    std::string brakeInput;
    std::string directionInput;
    std::string multiSpeedInputs;    // bits 5 4 3
    std::string hallSignals;         // bits 2 1 0
    // StatusWord bits 0..5 (the six alarms), then bit 6 (software disable): true is shown red
    // with "是", false green with "否".
    std::array<bool, 7> lamps{};
};

SettingsDisplay DisplaySettings(const ParameterImage& image);
ImageDisplay DisplayImage(const ParameterImage& image);

// "是" for a set bit, "否" for a clear one: an OperatorText source.
const char* LampText(bool set);

}  // namespace bldcfg
