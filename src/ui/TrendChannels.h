#pragma once
// What the trend plot can draw: the monitoring values of the parameter table, each with its axis
// and colour, and the alarm bits it marks. Names, values and texts come from the table, so the
// plot and the parameter page cannot disagree.

#include <QColor>
#include <QString>

#include <array>

#include "params/ParameterTable.h"

namespace bldcfg {

enum class TrendAxis { Speed, Current, Voltage };  // RPM on the left, A and V on the right

struct TrendChannel {
    ParameterId value;
    TrendAxis axis;
    QColor color;
    bool drawnAtStart;
};

constexpr std::size_t TrendChannelCount = 6;
extern const std::array<TrendChannel, TrendChannelCount> TrendChannels;

// The StatusWord bits 0..6 in bit order: the six alarms and the software disable.
constexpr std::array<ParameterId, 7> AlarmFlags = {ParameterId::ShortCircuit,    ParameterId::HallValueAlarm,
                                                   ParameterId::HallPhaseAlarm,  ParameterId::OverCurrent,
                                                   ParameterId::BusUnderVoltage, ParameterId::BusOverVoltage,
                                                   ParameterId::SoftwareDisabled};

// The window's caption of a value without its colon: "给定速度", "短路".
QString CaptionName(ParameterId id);

}  // namespace bldcfg
