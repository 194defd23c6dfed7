#include "sim/SpeedLoop.h"

#include <algorithm>

namespace bldcfg {
namespace {

// The speed comes from the times between hall edges, smoothed: a first-order lag of 40 ms. This
// lag is what makes a large SpeedKp overshoot.
constexpr double MeasurementLagMs = 40;
// 0.01 A per speed unit of error for each count of SpeedKp: 100 asks 0.5 A for 100 speed units.
constexpr double ProportionalScale = 0.005;
// 0.01 A a second per speed unit of error for each count of SpeedKi: 20 adds 0.6 A a second
// for 100 speed units.
constexpr double IntegralScale = 0.03;
constexpr double MillisecondsPerSecond = 1000;
constexpr double MillisecondsPerTenth = 100;

}  // namespace

void SpeedLoop::Measure(double motorSpeed) { measured_ += (motorSpeed - measured_) / MeasurementLagMs; }

void SpeedLoop::Ramp(const ParameterImage& block, double command) {
    // A ramp time is the time from a standstill to SpeedLimit, in 0.1 s; 0 is no ramp.
    const bool accelerating = command >= ramped_;
    const unsigned rampTenths = accelerating ? block[AccelTime] : block[DecelTime];
    if (rampTenths == 0) {
        ramped_ = command;
        return;
    }
    const double step = std::max<std::uint16_t>(block[SpeedLimit], 1) / (rampTenths * MillisecondsPerTenth);
    ramped_ = accelerating ? std::min(command, ramped_ + step) : std::max(command, ramped_ - step);
}

double SpeedLoop::Control(const ParameterImage& block, double command, bool motorTurning) {
    Ramp(block, command);
    const double error = ramped_ - measured_;
    const double demand = error * block[SpeedKp] * ProportionalScale + integral_;
    const double limit = block[CurrentLimit];
    const double current = std::clamp(demand, motorTurning ? -limit : 0.0, limit);
    atCurrentLimit_ = demand > limit || demand < -limit;
    // While the output is clamped the integral does not grow further in the clamped direction.
    const bool windsUp = (demand > current && error > 0) || (demand < current && error < 0);
    if (!windsUp) integral_ += error * block[SpeedKi] * IntegralScale / MillisecondsPerSecond;
    return current;
}

void SpeedLoop::Release() {
    ramped_ = measured_;
    integral_ = 0;
    atCurrentLimit_ = false;
}

}  // namespace bldcfg
