#pragma once
// The driver's speed controller: it measures the speed from the hall signals, ramps the command
// along AccelTime and DecelTime, and turns the speed error into a current demand through a PI
// controller (SpeedKp, SpeedKi) limited to CurrentLimit. It runs once a millisecond.

#include "params/Registers.h"

namespace bldcfg {

class SpeedLoop {
public:
    // Takes in the motor's speed; the driver's measurement follows it with a lag.
    void Measure(double motorSpeed);

    // Ramps toward `command` and returns the current to drive, in 0.01 A, within CurrentLimit.
    // A motor at a standstill gets no braking current.
    double Control(const ParameterImage& block, double command, bool motorTurning);

    // The bridge is off. The ramp follows the measured speed and the integral is cleared, so that
    // the loop takes over a coasting motor without a jolt.
    void Release();

    double MeasuredSpeed() const { return measured_; }
    double RampedCommand() const { return ramped_; }
    // The last demand asked for more than CurrentLimit.
    bool AtCurrentLimit() const { return atCurrentLimit_; }

private:
    void Ramp(const ParameterImage& block, double command);

    double measured_ = 0;
    double ramped_ = 0;
    double integral_ = 0;  // 0.01 A
    bool atCurrentLimit_ = false;
};

}  // namespace bldcfg
