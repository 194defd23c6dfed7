#pragma once
// The motor's shaft with its load: inertia, friction and the load's drag. Torques are given as
// the winding current that makes them, in 0.01 A; speeds in speed units (raw = RPM * 100 / 60).

namespace bldcfg {

class MotorMechanics {
public:
    // The load's drag while the motor turns, as the current that balances it.
    void SetLoadCurrent(int centiamps) { loadCurrent_ = centiamps; }
    // A blocked rotor holds against any current.
    void SetStalled(bool stalled) { stalled_ = stalled; }

    // One millisecond with `current` in the windings. The motor turns one way only: a braking
    // current slows it to a standstill and no further.
    void Step(double current);

    double Speed() const { return speed_; }
    bool Turning() const { return speed_ > 0; }

private:
    double speed_ = 0;
    int loadCurrent_ = 50;
    bool stalled_ = false;
};

}  // namespace bldcfg
