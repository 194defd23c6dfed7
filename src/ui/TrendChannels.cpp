/*
 * Defines the trend channels and gives a parameter's display name: its table caption, put through
 * OperatorText::CaptionName and translated.
 */
#include "ui/TrendChannels.h"

#include "ui/TranslatedText.h"

namespace bldcfg {

// Each entry's index is the index TrendPlot uses for its boxes, graphs and value indexes. The last
// three start undrawn, so TrendPlot places them on the layer beneath the first three.
const std::array<TrendChannel, TrendChannelCount> TrendChannels = {{
    {ParameterId::CommandSpeed, TrendAxis::Speed, QColor(31, 119, 180), true},
    {ParameterId::FeedbackSpeed, TrendAxis::Speed, QColor(44, 160, 44), true},
    {ParameterId::FeedbackCurrent, TrendAxis::Current, QColor(255, 127, 14), true},
    {ParameterId::SupplyVoltage, TrendAxis::Voltage, QColor(148, 103, 189), false},
    {ParameterId::AnalogInputVoltage, TrendAxis::Voltage, QColor(140, 86, 75), false},
    {ParameterId::AdcOffset, TrendAxis::Voltage, QColor(227, 119, 194), false},
}};

QString CaptionName(ParameterId id) { return Translated(OperatorText::CaptionName(Parameter(id).caption)); }

}  // namespace bldcfg
