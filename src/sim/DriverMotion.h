#pragma once
// The live side of the driver: the speed command from the selected input, the speed loop that
// drives the motor and its load, the hall signals, the supply voltage and the over-current
// protection. The model runs in steps of one millisecond, however the time is handed to it.

#include <array>
#include <cstdint>
#include <random>

#include "params/Registers.h"
#include "sim/MotorMechanics.h"
#include "sim/SpeedLoop.h"

namespace bldcfg {

class DriverMotion {
public:
    explicit DriverMotion(std::uint32_t seed);

    // The load's drag while the motor turns, as the current that balances it, in 0.01 A.
    void SetLoadCurrent(int centiamps) { motor_.SetLoadCurrent(centiamps); }
    // A blocked rotor: the current flows, the motor does not turn.
    void SetStalled(bool stalled) { motor_.SetStalled(stalled); }
    // Duty of the PWM speed input, in 0.1 %; 1000 commands AnalogPwmMaxSpeed.
    void SetPwmDuty(unsigned permille) { pwmPermille_ = permille > 1000 ? 1000 : permille; }

    // Sets CommandSpeed from the input that InputMode selects, capped by SpeedLimit.
    void UpdateCommand(ParameterImage& block) const;
    // Moves the monitoring registers on by `milliseconds`.
    void Advance(ParameterImage& block, unsigned milliseconds);

private:
    void StepMillisecond(ParameterImage& block);
    void WatchCurrent(ParameterImage& block);
    void AdvanceHalls(ParameterImage& block);

    SpeedLoop loop_;
    MotorMechanics motor_;
    double current_ = 0;        // 0.01 A, in the windings
    double hallSteps_ = 0;      // fraction of the next hall step
    unsigned hallIndex_ = 0;
    unsigned overCurrentMs_ = 0;
    unsigned pwmPermille_ = 500;
    std::mt19937 noise_;
};

// The six valid hall patterns in the order a turning motor produces them.
constexpr std::array<std::uint16_t, 6> HallSequence = {1, 3, 2, 6, 4, 5};

}  // namespace bldcfg
