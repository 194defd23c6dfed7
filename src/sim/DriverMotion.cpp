#include "sim/DriverMotion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace bldcfg {
namespace {

constexpr std::uint16_t AlarmAndDisableBits = 0x007F;
constexpr std::uint16_t OverCurrentBit = 0x0008;
constexpr int NominalSupply = 2400;  // 24.00 V
constexpr int SupplyNoise = 5;       // +-0.05 V
constexpr int FrictionCurrent = 20;  // 0.2 A while turning
constexpr double CurrentPerSpeedUnit = 0.01;   // viscous losses: 0.5 A at 3000 RPM
constexpr double CurrentPerAcceleration = 25;  // 0.01 A per (speed unit per ms)
constexpr double RpmPerSpeedUnit = 0.6;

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

    const bool running = (block[StatusWord] & AlarmAndDisableBits) == 0;
    const double target = running ? block[CommandSpeed] : 0.0;
    const double before = speed_;
    // The ramp times are the time from standstill to SpeedLimit, in 0.1 s.
    const unsigned rampTenths = target >= speed_ ? block[AccelTime] : block[DecelTime];
    if (rampTenths == 0) {
        speed_ = target;
    } else {
        const double fullScale = std::max<std::uint16_t>(block[SpeedLimit], 1);
        const double step = fullScale * milliseconds / (rampTenths * 100.0);
        speed_ = target >= speed_ ? std::min(target, speed_ + step) : std::max(target, speed_ - step);
    }
    block[FeedbackSpeed] = static_cast<std::uint16_t>(std::lround(speed_));

    const double acceleration = (speed_ - before) / milliseconds;
    int current = 0;
    if (speed_ > 0 || acceleration != 0) {
        current = static_cast<int>(std::lround(FrictionCurrent + loadCurrent_ + speed_ * CurrentPerSpeedUnit +
                                               acceleration * CurrentPerAcceleration));
        current = std::clamp(current, -32768, 32767);
    }
    block[FeedbackCurrent] = static_cast<std::uint16_t>(static_cast<std::int16_t>(current));
    WatchCurrent(block, current, milliseconds);

    AdvanceHalls(block, milliseconds);
    std::uniform_int_distribution<int> noise(-SupplyNoise, SupplyNoise);
    block[SupplyVoltage] = static_cast<std::uint16_t>(NominalSupply + noise(noise_));
}

void DriverMotion::WatchCurrent(ParameterImage& block, int current, unsigned milliseconds) {
    if (std::abs(current) <= block[CurrentLimit]) {
        overCurrentMs_ = 0;
        return;
    }
    overCurrentMs_ += milliseconds;
    // OverCurrentTime counts 2 ms per unit.
    if (overCurrentMs_ >= 2u * block[OverCurrentTime]) block[StatusWord] |= OverCurrentBit;
}

void DriverMotion::AdvanceHalls(ParameterImage& block, unsigned milliseconds) {
    const unsigned polePairs = std::max(1u, block[MotorConfig] & 0xFFu);
    // Six hall steps per electrical revolution, pole pairs electrical revolutions per turn.
    hallSteps_ += speed_ * RpmPerSpeedUnit / 60000.0 * milliseconds * polePairs * HallSequence.size();
    const double whole = std::floor(hallSteps_);
    hallSteps_ -= whole;
    const auto steps = static_cast<unsigned>(std::fmod(whole, double(HallSequence.size())));
    hallIndex_ = (hallIndex_ + steps) % HallSequence.size();
    block[HallState] = HallSequence[hallIndex_];
}

}  // namespace bldcfg
