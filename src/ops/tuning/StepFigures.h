#pragma once
// The figures of a speed step: how fast the feedback speed rose, how far it went past the target,
// when it stayed near the target, and where it ended, from the samples captured after the target
// was set.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace bldcfg {

// One capture of the speeds and the status word; `seconds` since the target speed was set.
struct StepSample {
    double seconds = 0;
    int commandRpm = 0;
    int feedbackRpm = 0;
    std::uint16_t statusWord = 0;
    // The registers as read, CommandSpeed to StatusWord.
    std::array<std::uint16_t, 5> words{};
};

struct StepFigures {
    // From 10 % to 90 % of the step; empty when the feedback never reached 90 %.
    std::optional<double> riseSeconds;
    // How far the peak went past the target, in % of the step; 0 when it stayed short of it.
    double overshootPercent = 0;
    // From the step until the feedback stayed within 2 % of the step's size around the target;
    // empty when the last sample is still outside that band.
    std::optional<double> settlingSeconds;
    // The target less the mean feedback of the last tenth of the capture.
    double steadyStateErrorRpm = 0;
    int peakRpm = 0;  // the feedback farthest in the step's direction
    double peakSeconds = 0;
    std::size_t samples = 0;
    double samplesPerSecond = 0;

    bool ReachedTarget() const { return riseSeconds.has_value(); }
};

// The figures of a step from `fromRpm` to `toRpm` (the two differ), upward or downward. Between
// samples the response is taken as a straight line.
StepFigures MeasureStep(const std::vector<StepSample>& samples, int fromRpm, int toRpm);

// The band around the target that counts as settled, and as holding at the start speed, as a
// fraction of the step's size.
constexpr double SettledBand = 0.02;

}  // namespace bldcfg
