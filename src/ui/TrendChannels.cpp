#include "ui/TrendChannels.h"

#include <cstdint>

#include "params/Conversions.h"

namespace bldcfg {
namespace {

double CommandRpm(const ParameterImage& w) { return RawToRpm(w[CommandSpeed]); }
double FeedbackRpm(const ParameterImage& w) { return RawToRpm(w[FeedbackSpeed]); }
double FeedbackAmperes(const ParameterImage& w) { return static_cast<std::int16_t>(w[FeedbackCurrent]) / 100.0; }
double SupplyVolts(const ParameterImage& w) { return w[SupplyVoltage] / 100.0; }
double AdcVolts(std::uint16_t raw) { return raw * 5.0 / 65536; }
double AnalogInputVolts(const ParameterImage& w) { return AdcVolts(w[AnalogInputVoltage]); }
double AdcOffsetVolts(const ParameterImage& w) { return AdcVolts(w[AdcOffset]); }

}  // namespace

const std::array<TrendChannel, TrendChannelCount> TrendChannels = {{
    {"给定速度", TrendAxis::Speed, QColor(31, 119, 180), true, CommandRpm, &ImageDisplay::commandSpeed},
    {"反馈速度", TrendAxis::Speed, QColor(44, 160, 44), true, FeedbackRpm, &ImageDisplay::feedbackSpeed},
    {"反馈电流", TrendAxis::Current, QColor(255, 127, 14), true, FeedbackAmperes, &ImageDisplay::feedbackCurrent},
    {"电源电压", TrendAxis::Voltage, QColor(148, 103, 189), false, SupplyVolts, &ImageDisplay::supplyVoltage},
    {"模拟输入电压", TrendAxis::Voltage, QColor(140, 86, 75), false, AnalogInputVolts, &ImageDisplay::analogInputVoltage},
    {"ADC偏置", TrendAxis::Voltage, QColor(227, 119, 194), false, AdcOffsetVolts, &ImageDisplay::adcOffset},
}};

const std::array<const char*, 7> AlarmNames = {"短路",         "霍尔值异常",   "霍尔相位异常", "过流",
                                               "母线电压过低", "母线电压过高", "软件禁能"};

}  // namespace bldcfg
