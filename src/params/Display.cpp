#include "params/Display.h"

#include <cstdint>

#include "params/Conversions.h"
#include "params/ModelTable.h"

namespace bldcfg {
namespace {

constexpr int InputModeCount = 5;

bool Bit(std::uint16_t word, int bit) { return (word >> bit) & 1; }

const char* LevelText(bool set) { return set ? "Hi-1" : "Low-0"; }

// Three bits as digits, most significant first: DigitsText(w, 5) gives bits 5, 4, 3.
std::string DigitsText(std::uint16_t word, int highestBit) {
    std::string text;
    for (int bit = highestBit; bit > highestBit - 3; --bit) text += Bit(word, bit) ? '1' : '0';
    return text;
}

std::string VoltsFromAdc(std::uint16_t raw) { return Fixed2Text(static_cast<long long>(raw) * 5, 65536) + " V"; }

std::string RpmText(std::uint16_t raw) { return IntegerText(RawToRpm(raw)); }

std::optional<int> PolePairIndex(std::uint8_t count) {
    for (std::size_t i = 0; i < PolePairCodes.size(); ++i)
        if (PolePairCodes[i] == count) return static_cast<int>(i);
    return std::nullopt;  // not a count the list offers: it keeps its entry
}

}  // namespace

const char* LampText(bool set) { return set ? "是" : "否"; }

SettingsDisplay DisplaySettings(const ParameterImage& image) {
    SettingsDisplay s;
    s.currentLimitGain = IntegerText(image[CurrentLimitGain]);
    s.currentLimit = Fixed2Text(image[CurrentLimit], 100);
    s.overCurrentTime = IntegerText(static_cast<long long>(image[OverCurrentTime]) * 2);
    s.speedKp = IntegerText(image[SpeedKp]);
    s.speedKi = IntegerText(image[SpeedKi]);
    const std::uint16_t motor = image[MotorConfig];
    s.hallSpacing = (motor >> 8) & 3;  // only two bits of the high byte count
    s.polePairs = PolePairIndex(static_cast<std::uint8_t>(motor & 0xFF));
    const std::uint16_t mode = image[InputMode];
    s.inputMode = mode < InputModeCount ? mode : -1;
    s.speedLimit = RpmText(image[SpeedLimit]);
    s.accelTime = GeneralText(image[AccelTime], 10);
    s.decelTime = GeneralText(image[DecelTime], 10);
    s.thresholdSpeed = RpmText(image[ThresholdSpeed]);
    const std::uint16_t polarity = image[SignalPolarity];
    s.enablePolarity = Bit(polarity, 0);
    s.brakePolarity = Bit(polarity, 1);
    s.directionPolarity = Bit(polarity, 2);
    return s;
}

ImageDisplay DisplayImage(const ParameterImage& image) {
    ImageDisplay d;
    d.title = EditionTitle(image[ModelCode]);
    d.settings = DisplaySettings(image);
    d.adcOffset = VoltsFromAdc(image[AdcOffset]);
    d.analogInputVoltage = VoltsFromAdc(image[AnalogInputVoltage]);
    d.supplyVoltage = GeneralText(image[SupplyVoltage], 100) + " V";
    d.commandSpeed = RpmText(image[CommandSpeed]) + " RPM";
    d.feedbackSpeed = RpmText(image[FeedbackSpeed]) + " RPM";
    d.feedbackCurrent = Fixed2Text(static_cast<std::int16_t>(image[FeedbackCurrent]), 100) + " A";
    const std::uint16_t inputs = image[InputState];
    d.enableInput = LevelText(Bit(inputs, 0));
    d.brakeInput = LevelText(Bit(inputs, 1));
    d.directionInput = LevelText(Bit(inputs, 2));
    d.multiSpeedInputs = DigitsText(inputs, 5);
    d.hallSignals = DigitsText(image[HallState], 2);
    for (std::size_t bit = 0; bit < d.lamps.size(); ++bit) d.lamps[bit] = Bit(image[StatusWord], static_cast<int>(bit));
    return d;
}

}  // namespace bldcfg
