#pragma once
// The driver's block of 32 holding registers, 0x8000 to 0x801F, and the parameter image that
// mirrors it. Word i of the image is register 0x8000 + i.

#include <array>
#include <cstddef>
#include <cstdint>

namespace bldcfg {

constexpr std::uint16_t BlockStart = 0x8000;
constexpr std::size_t BlockWords = 32;

// The parameter image: raw register values in the host's order, all zero at start.
using ParameterImage = std::array<std::uint16_t, BlockWords>;

// Word indexes of the image, named after the registers they mirror.
enum Register : std::size_t {
    ModelCode = 0,          // model byte in the high byte; writing 1 saves to EEPROM
    CurrentLimitGain = 1,
    CurrentLimit = 2,       // 0.01 A
    OverCurrentTime = 3,    // 2 ms
    AdcOffset = 4,          // raw * 5 / 65536 V
    SupplyVoltage = 5,      // 0.01 V
    SpeedKp = 6,
    SpeedKi = 7,
    CommandSpeed = 8,       // speed units
    FeedbackSpeed = 9,
    HallState = 10,         // bits 0..2
    InputState = 11,        // bits 0..5
    StatusWord = 12,        // alarm bits 0..5, software disable bit 6; command register
    AnalogPwmMaxSpeed = 13,
    InternalSpeed = 14,
    MotorConfig = 15,       // high byte hall spacing index, low byte pole pairs
    InputMode = 16,         // 0..4
    SpeedLimit = 17,
    AccelTime = 18,         // 0.1 s
    DecelTime = 19,
    SegmentSpeed = 20,      // segment n is word SegmentSpeed + n, n = 0..7
    AnalogInputVoltage = 28,
    FeedbackCurrent = 29,   // signed, 0.01 A
    SignalPolarity = 30,    // bit 0 enable, bit 1 brake, bit 2 direction
    ThresholdSpeed = 31,
};

constexpr std::size_t SegmentCount = 8;

constexpr std::uint16_t RegisterAddress(std::size_t word) {
    return static_cast<std::uint16_t>(BlockStart + word);
}

// StatusWord bits.
constexpr std::uint16_t SoftwareDisableBit = 0x0040;
constexpr int AlarmBitCount = 6;

// Values written to the command registers.
constexpr std::uint16_t SoftwareDisableCommand = 0x0040;
constexpr std::uint16_t SoftwareEnableCommand = 0x0000;  // also clears the alarms
constexpr std::uint16_t SaveEepromCommand = 0x0001;       // written to ModelCode

}  // namespace bldcfg
