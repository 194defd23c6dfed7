#pragma once
// The virtual driver's Modbus RTU slave: its block of 32 holding registers with the driver's
// commands and live values. It takes complete request frames and returns the reply frames.
// Every member may be called from any thread.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "params/Registers.h"
#include "sim/DriverMotion.h"
#include "sim/FaultInjector.h"
#include "sim/SlaveReplies.h"

namespace bldcfg {

struct DriverOptions {
    std::uint8_t address = 1;         // 1 to 247
    std::uint16_t modelCode = 0x0100;
    std::string stateFile;            // the EEPROM; empty: settings are not kept across restarts
    std::uint32_t seed = 1;           // supply voltage noise
    FaultMode fault = FaultMode::None;
    unsigned faultCount = 0;          // 0: every reply
    bool stalled = false;             // the rotor is blocked: the motor never turns
};

class RegisterModel {
public:
    // Starts from the factory settings, then those saved in the state file, if it exists.
    // Throws StateFileError when the state file exists but cannot be used.
    explicit RegisterModel(const DriverOptions& options = {});

    // Answers one request frame. Empty when nothing goes back: a damaged frame, another slave's
    // frame, a broadcast, or a reply lost to a fault.
    FrameBytes Handle(const std::uint8_t* request, std::size_t length);
    FrameBytes Handle(const FrameBytes& request) { return Handle(request.data(), request.size()); }

    // Moves the live values on by `milliseconds` of driver time.
    void Tick(unsigned milliseconds);

    // The inputs of the driver, as its terminals would see them.
    void SetInputState(std::uint16_t bits);
    void SetAnalogInput(std::uint16_t raw);  // AnalogInputVoltage, raw * 5 / 65536 V
    void SetPwmDuty(unsigned permille);
    void SetLoadCurrent(int centiamps);
    // Sets alarm bit 0 to 5 of StatusWord; the drive stops until the alarms are cleared.
    void RaiseAlarm(int bit);
    void SetFault(FaultMode mode, unsigned count = 0);

    ParameterImage Registers() const;
    std::uint16_t Register(std::size_t word) const;

private:
    FrameBytes Execute(const std::uint8_t* request, std::size_t length);
    FrameBytes ReadRegisters(const std::uint8_t* request, std::size_t length);
    FrameBytes WriteRegister(const std::uint8_t* request, std::size_t length);
    FrameBytes WriteRegisters(const std::uint8_t* request, std::size_t length);
    // False when the driver fails the write (the EEPROM could not be written).
    bool Write(std::size_t word, std::uint16_t value);

    const DriverOptions options_;
    mutable std::mutex mutex_;
    ParameterImage block_;
    DriverMotion motion_;
    FaultInjector faults_;
};

}  // namespace bldcfg
