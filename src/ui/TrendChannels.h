#pragma once
// What the trend plot can draw: the monitoring values of the register block, each with its axis,
// its colour, its value and the text the parameter page shows for it.

#include <QColor>

#include <array>
#include <string>

#include "params/Display.h"
#include "params/Registers.h"

namespace bldcfg {

enum class TrendAxis { Speed, Current, Voltage };  // RPM on the left, A and V on the right

struct TrendChannel {
    const char* name;
    TrendAxis axis;
    QColor color;
    bool drawnAtStart;
    double (*value)(const ParameterImage& words);
    std::string ImageDisplay::*text;  // the same value as the parameter page writes it
};

constexpr std::size_t TrendChannelCount = 6;
extern const std::array<TrendChannel, TrendChannelCount> TrendChannels;

// The StatusWord bits 0..6, named as the alarm lamps are.
extern const std::array<const char*, 7> AlarmNames;

}  // namespace bldcfg
