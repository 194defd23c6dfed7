#include "sim/DriverMotion.h"

#include <algorithm>
#include <cmath>

namespace bldcfg {
namespace {

constexpr std::uint16_t AlarmBits = 0x003F;
constexpr std::uint16_t OverCurrentBit = 0x0008;
constexpr int NominalSupply = 2400;  // 24.00 V
constexpr int SupplyNoise = 5;       // +-0.05 V
constexpr double RpmPerSpeedUnit = 0.6;
constexpr double StandstillSpeed = 0.5;  // speed units: FeedbackSpeed reads 0
// A request after a long silence finds a motor that settled long ago; catching up on more
// than ten minutes of steps would only hold the line up.
constexpr unsigned LongestCatchUpMs = 10 * 60 * 1000;

std::uint16_t SelectedSegment(const ParameterImage& block, unsigned selectBits) {
    const unsigned segment = (block[InputState] >> 3) & ((1u << selectBits) - 1);
    return block[SegmentSpeed + segment];
}

}  // namespace

DriverMotion::DriverMotion(std::uint32_t seed) : noise_(seed) {}

void DriverMotion::UpdateCommand(ParameterImage& block) const {
    std::uint32_t command = 0;
    switch (block[InputMode]) {
    case 0:  // analog input, 5 V full scale
        command = static_cast<std::uint32_t>(block[AnalogInputVoltage]) * block[AnalogPwmMaxSpeed] / 65536;
        break;
    case 1:  // PWM input
        command = static_cast<std::uint32_t>(pwmPermille_) * block[AnalogPwmMaxSpeed] / 1000;
        break;
    case 2:
        command = block[InternalSpeed];
        break;
    case 3:  // eight segments chosen by the three select inputs
        command = SelectedSegment(block, 3);
        break;
    case 4:  // four segments chosen by the first two select inputs
        command = SelectedSegment(block, 2);
        break;
    default:
        command = 0;
    }
    block[CommandSpeed] = static_cast<std::uint16_t>(std::min<std::uint32_t>(command, block[SpeedLimit]));
}

void DriverMotion::Advance(ParameterImage& block, unsigned milliseconds) {
    UpdateCommand(block);
    if (milliseconds == 0) return;

    for (unsigned ms = std::min(milliseconds, LongestCatchUpMs); ms > 0; --ms) StepMillisecond(block);

    block[FeedbackSpeed] = static_cast<std::uint16_t>(std::min(std::lround(loop_.MeasuredSpeed()), 0xFFFFL));
    const long current = std::clamp(std::lround(current_), -32768L, 32767L);
    block[FeedbackCurrent] = static_cast<std::uint16_t>(static_cast<std::int16_t>(current));
    std::uniform_int_distribution<int> noise(-SupplyNoise, SupplyNoise);
    block[SupplyVoltage] = static_cast<std::uint16_t>(NominalSupply + noise(noise_));
}

void DriverMotion::StepMillisecond(ParameterImage& block) {
    const bool alarmed = (block[StatusWord] & AlarmBits) != 0;
    const bool disabled = (block[StatusWord] & SoftwareDisableBit) != 0;
    const double command = disabled ? 0 : block[CommandSpeed];
    // An alarm cuts the bridge at once and the motor coasts. Disabled, or with a zero command, the
    // loop brakes the motor along DecelTime and lets go once the ramp is down and FeedbackSpeed
    // reads 0.
    const bool standing = loop_.RampedCommand() < StandstillSpeed && loop_.MeasuredSpeed() < StandstillSpeed;
    const bool bridgeOn = !alarmed && (command > 0 || !standing);

    loop_.Measure(motor_.Speed());
    if (bridgeOn) {
        current_ = loop_.Control(block, command, motor_.Turning());
    } else {
        loop_.Release();
        current_ = 0;
    }
    motor_.Step(current_);
    WatchCurrent(block);
    AdvanceHalls(block);
}

// The loop holds the current at CurrentLimit; asking for more for longer than OverCurrentTime
// (2 ms a count) means a stalled or overloaded motor, and the drive trips.
void DriverMotion::WatchCurrent(ParameterImage& block) {
    if (!loop_.AtCurrentLimit()) {
        overCurrentMs_ = 0;
        return;
    }
    ++overCurrentMs_;
    if (overCurrentMs_ >= 2u * block[OverCurrentTime]) block[StatusWord] |= OverCurrentBit;
}

void DriverMotion::AdvanceHalls(ParameterImage& block) {
    const unsigned polePairs = std::max(1u, block[MotorConfig] & 0xFFu);
    // Six hall steps per electrical revolution, pole pairs electrical revolutions per turn.
    hallSteps_ += motor_.Speed() * RpmPerSpeedUnit / 60000.0 * polePairs * HallSequence.size();
    const double whole = std::floor(hallSteps_);
    hallSteps_ -= whole;
    const auto steps = static_cast<unsigned>(std::fmod(whole, double(HallSequence.size())));
    hallIndex_ = (hallIndex_ + steps) % HallSequence.size();
    block[HallState] = HallSequence[hallIndex_];
}

}  // namespace bldcfg
