/*
 * Reduces a captured speed step to its figures. Each sample's feedback becomes a share of the
 * step, so upward and downward steps are measured alike. Crossings of 10 %, 90 % and the settled
 * band are placed by straight-line interpolation between neighbouring samples. The peak, the
 * steady-state mean and the sample rate come from the raw samples.
 */
#include "ops/tuning/StepFigures.h"

#include <cmath>

namespace bldcfg {
namespace {

constexpr double RiseStart = 0.1;
constexpr double RiseEnd = 0.9;
constexpr double FinalShare = 0.1;  // of the capture, averaged for the steady-state error

// The response as a share of the step: 0 at the start speed, 1 at the target, either direction.
double Share(const StepSample& sample, int fromRpm, int toRpm) {
    // For a step from 1000 to 2000 rpm, 1500 rpm gives 0.5. Going down from 2000 to 1000, 1500 rpm
    // also gives 0.5.
    return double(sample.feedbackRpm - fromRpm) / double(toRpm - fromRpm);
}

// When the straight line from sample a to sample b passes `level`.
double Crossing(const StepSample& a, double shareA, const StepSample& b, double shareB, double level) {
    // Equal shares would divide by zero. The later sample's time is taken instead.
    if (shareB == shareA) return b.seconds;
    return a.seconds + (level - shareA) / (shareB - shareA) * (b.seconds - a.seconds);
}

// The first time the response reaches `level`.
std::optional<double> FirstReaching(const std::vector<double>& shares, const std::vector<StepSample>& samples,
                                    double level) {
    for (std::size_t i = 0; i < shares.size(); ++i) {
        if (shares[i] < level) continue;
        // A response already at the level in the first sample is given that sample's time, since
        // there is nothing earlier to interpolate from.
        if (i == 0) return samples[0].seconds;
        return Crossing(samples[i - 1], shares[i - 1], samples[i], shares[i], level);
    }
    return std::nullopt;
}

}  // namespace

StepFigures MeasureStep(const std::vector<StepSample>& samples, int fromRpm, int toRpm) {
    StepFigures figures;
    figures.samples = samples.size();
    // With equal speeds, Share would divide by zero, so only the sample count is filled in.
    if (samples.empty() || fromRpm == toRpm) return figures;

    std::vector<double> shares;
    for (const StepSample& sample : samples) shares.push_back(Share(sample, fromRpm, toRpm));

    const std::optional<double> riseStart = FirstReaching(shares, samples, RiseStart);
    const std::optional<double> riseEnd = FirstReaching(shares, samples, RiseEnd);
    if (riseStart && riseEnd) figures.riseSeconds = *riseEnd - *riseStart;

    std::size_t peak = 0;
    // The strict comparison keeps the earliest of equal peaks.
    for (std::size_t i = 1; i < shares.size(); ++i)
        if (shares[i] > shares[peak]) peak = i;
    figures.peakRpm = samples[peak].feedbackRpm;
    figures.peakSeconds = samples[peak].seconds;
    figures.overshootPercent = shares[peak] > 1 ? (shares[peak] - 1) * 100 : 0;

    // Settled from where the response last entered the band.
    std::size_t lastOutside = shares.size();
    for (std::size_t i = shares.size(); i-- > 0;) {
        if (std::fabs(shares[i] - 1) > SettledBand) {
            lastOutside = i;
            break;
        }
    }
    // No sample outside the band means the response settled at once. When the last sample is the
    // one outside, settlingSeconds stays empty.
    if (lastOutside == shares.size()) {
        figures.settlingSeconds = samples[0].seconds;
    } else if (lastOutside + 1 < shares.size()) {
        // The band edge on the side the response came from, interpolated as it crossed inward.
        const double edge = shares[lastOutside] > 1 ? 1 + SettledBand : 1 - SettledBand;
        figures.settlingSeconds =
            Crossing(samples[lastOutside], shares[lastOutside], samples[lastOutside + 1], shares[lastOutside + 1], edge);
    }

    const double end = samples.back().seconds;
    // For samples from 0 to 2 s, finalFrom is 1.8 s. The last sample always lies past it, so count
    // is at least one.
    const double finalFrom = end - FinalShare * (end - samples.front().seconds);
    double sum = 0;
    int count = 0;
    for (const StepSample& sample : samples) {
        if (sample.seconds < finalFrom) continue;
        sum += sample.feedbackRpm;
        ++count;
    }
    figures.steadyStateErrorRpm = toRpm - sum / count;

    if (samples.size() > 1 && end > samples.front().seconds)
        figures.samplesPerSecond = double(samples.size() - 1) / (end - samples.front().seconds);
    return figures;
}

}  // namespace bldcfg
