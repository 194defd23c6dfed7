#pragma once
// The live side of the driver: the speed command from the selected input, the speed ramps, the
// motor current, the hall signals, the supply voltage and the over-current protection.

#include <array>
#include <cstdint>
#include <random>

#include "params/Registers.h"

namespace bldcfg {

class DriverMotion {
public:
    explicit DriverMotion(std::uint32_t seed);

    // Current drawn by the load while the motor turns, in 0.01 A.
    void SetLoadCurrent(int centiamps) { loadCurrent_ = centiamps; }
    // Duty of the PWM speed input, in 0.1 %; 1000 commands AnalogPwmMaxSpeed.
    void SetPwmDuty(unsigned permille) { pwmPermille_ = permille > 1000 ? 1000 : permille; }

    // Sets CommandSpeed from the input that InputMode selects, capped by SpeedLimit.
    void UpdateCommand(ParameterImage& block) const;
    // Moves the monitoring registers on by `milliseconds`.
    void Advance(ParameterImage& block, unsigned milliseconds);

private:
    void AdvanceHalls(ParameterImage& block, unsigned milliseconds);
    void WatchCurrent(ParameterImage& block, int current, unsigned milliseconds);

    double speed_ = 0;          // speed units, kept fractional between ticks
    double hallSteps_ = 0;      // fraction of the next hall step
    unsigned hallIndex_ = 0;
    unsigned overCurrentMs_ = 0;
    int loadCurrent_ = 50;
    unsigned pwmPermille_ = 500;
    std::mt19937 noise_;
};

// The six valid hall patterns in the order a turning motor produces them.
constexpr std::array<std::uint16_t, 6> HallSequence = {1, 3, 2, 6, 4, 5};

}  // namespace bldcfg
