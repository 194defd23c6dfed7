#pragma once
// Samples for measuring the trend plot with a long run held: a motor that follows a slow speed
// profile, with noise on the feedback and the current and a brief over-current alarm every ten
// minutes, 130 samples a second (the line limit at 115200 baud).

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "ops/monitoring/MonitorSample.h"
#include "params/Registers.h"

namespace bldcfg::bench {

constexpr double SyntheticRate = 130;
constexpr std::size_t SamplesInAnHour = static_cast<std::size_t>(SyntheticRate * 3600);

// Sample n of a run whose first sample is at `firstSeconds`.
inline MonitorSample SyntheticSample(std::size_t n, double firstSeconds = 0) {
    const double seconds = firstSeconds + static_cast<double>(n) / SyntheticRate;
    MonitorSample sample{};
    sample.time = std::chrono::system_clock::now();
    sample.seconds = seconds;
    const double rpm = 1500 + 1200 * std::sin(seconds / 30);
    const double noise = std::sin(static_cast<double>(n) * 12.9898) * 15;
    sample.words[CommandSpeed] = static_cast<std::uint16_t>(rpm * 100 / 60);
    sample.words[FeedbackSpeed] = static_cast<std::uint16_t>((rpm + noise) * 100 / 60);
    sample.words[FeedbackCurrent] = static_cast<std::uint16_t>(static_cast<std::int16_t>(250 + 20 * noise));
    sample.words[SupplyVoltage] = 2400;
    sample.words[StatusWord] = std::fmod(seconds + 3600, 600) < 1 ? 0x0008 : 0;
    return sample;
}

}  // namespace bldcfg::bench
