#include "sim/MotorMechanics.h"

namespace bldcfg {
namespace {

constexpr double FrictionCurrent = 20;         // 0.2 A of bearing friction
constexpr double CurrentPerSpeedUnit = 0.01;   // viscous losses: 0.5 A at 3000 RPM
// The inertia of the rotor and its load, 0.01 A per (speed unit per ms): 1 A accelerates the
// motor by 2500 speed units (1500 RPM) a second.
constexpr double CurrentPerAcceleration = 40;

}  // namespace

void MotorMechanics::Step(double current) {
    if (stalled_) return;
    const double drag = FrictionCurrent + loadCurrent_ + CurrentPerSpeedUnit * speed_;
    // At a standstill friction and load hold the motor until the current overcomes them.
    if (speed_ == 0 && current <= drag) return;
    speed_ += (current - drag) / CurrentPerAcceleration;
    if (speed_ < 0) speed_ = 0;
}

}  // namespace bldcfg
