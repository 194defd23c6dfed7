/*
 * Answers Modbus RTU requests against a block of holding registers, with one mutex guarding the
 * block, the motion model and the fault injector. Handle checks the length and CRC and filters by
 * slave address. It lets the fault injector fail or damage the exchange, and Execute dispatches on
 * the function code to the read, single-write or multi-write handler. Every write goes through
 * Write, which stores only settings and then refreshes the motion model's command. Tick and the
 * Set methods take the same lock, so the live values move on between requests without tearing a
 * reply.
 */
#include "sim/RegisterModel.h"

#include <stdexcept>

#include "modbus/RequestFrames.h"
#include "sim/DriverSettings.h"

namespace bldcfg {
namespace {

constexpr std::uint16_t MaxReadRegisters = 125;            // the Modbus limit of function 03
constexpr std::uint16_t MaxWriteRegistersAccepted = 123;   // and of function 16
constexpr std::uint16_t AlarmBits = 0x003F;

// The sum is taken in size_t, so a start near 0xFFFF cannot wrap; the first test keeps the
// subtraction from going below zero. With the 32-word block at 0x8000 that the usage text gives,
// start 0x801E fits a count of 2 but not 3.
bool InBlock(std::uint16_t start, std::uint16_t count) {
    return start >= BlockStart && std::size_t{start} - BlockStart + count <= BlockWords;
}

}  // namespace

RegisterModel::RegisterModel(const DriverOptions& options)
    : options_(options), block_(FactoryBlock(options.modelCode)), motion_(options.seed) {
    motion_.SetStalled(options.stalled);
    if (!options_.stateFile.empty()) LoadSettings(options_.stateFile, block_);
    motion_.UpdateCommand(block_);
    faults_.Set(options_.fault, options_.faultCount);
}

FrameBytes RegisterModel::Handle(const std::uint8_t* request, std::size_t length) {
    // Four bytes is the least that holds an address, a function code and a CRC, which also makes
    // request[1] readable below; these checks run before the lock is taken.
    if (length < 4 || !HasValidCrc(request, length)) return {};
    const std::uint8_t slave = request[0];
    const std::lock_guard<std::mutex> lock(mutex_);
    // A broadcast never gets a reply and skips the fault injector; a read sent to it is ignored.
    if (slave == BroadcastAddress) {
        // Writes to every slave are carried out without a reply.
        if (request[1] == WriteSingleRegister || request[1] == WriteMultipleRegisters) Execute(request, length);
        return {};
    }
    if (slave != options_.address) return {};
    // A forced failure answers exception 04 before anything is carried out, so the request has no
    // effect.
    if (faults_.FailsRequest()) return ExceptionReply(slave, request[1], SlaveDeviceFailure);
    return faults_.Damage(Execute(request, length));
}

FrameBytes RegisterModel::Execute(const std::uint8_t* request, std::size_t length) {
    switch (request[1]) {
    case ReadHoldingRegisters:
        return ReadRegisters(request, length);
    case WriteSingleRegister:
        return WriteRegister(request, length);
    case WriteMultipleRegisters:
        return WriteRegisters(request, length);
    default:
        return ExceptionReply(request[0], request[1], IllegalFunction);
    }
}

FrameBytes RegisterModel::ReadRegisters(const std::uint8_t* request, std::size_t length) {
    // A read of the wrong length gets no reply at all rather than an exception.
    if (length != 8) return {};
    const std::uint16_t start = WordAt(request + 2);
    const std::uint16_t count = WordAt(request + 4);
    // The count is checked before the address, so a count of 0 at a bad address answers 03, not
    // 02.
    if (count == 0 || count > MaxReadRegisters) return ExceptionReply(request[0], request[1], IllegalDataValue);
    if (!InBlock(start, count)) return ExceptionReply(request[0], request[1], IllegalDataAddress);
    if (faults_.RefusesRead(start, count)) return ExceptionReply(request[0], request[1], IllegalDataAddress);
    // The register address becomes an index into the block by taking off BlockStart.
    return ReadReply(request[0], &block_[start - BlockStart], count);
}

FrameBytes RegisterModel::WriteRegister(const std::uint8_t* request, std::size_t length) {
    if (length != 8) return {};
    const std::uint16_t address = WordAt(request + 2);
    if (!InBlock(address, 1)) return ExceptionReply(request[0], request[1], IllegalDataAddress);
    // Write only fails when a save to the state file fails; that case answers 04 instead of the
    // echo.
    if (!Write(address - BlockStart, WordAt(request + 4)))
        return ExceptionReply(request[0], request[1], SlaveDeviceFailure);
    return WriteEcho(request);
}

FrameBytes RegisterModel::WriteRegisters(const std::uint8_t* request, std::size_t length) {
    // length < 9 is tested first so that request[6], the byte count, can be read. Writing two
    // registers takes a byte count of 4 and a 13-byte frame; any other length gets no reply.
    if (length < 9 || length != 9u + request[6]) return {};
    const std::uint16_t start = WordAt(request + 2);
    const std::uint16_t count = WordAt(request + 4);
    if (count == 0 || count > MaxWriteRegistersAccepted || request[6] != 2 * count)
        return ExceptionReply(request[0], request[1], IllegalDataValue);
    if (!InBlock(start, count)) return ExceptionReply(request[0], request[1], IllegalDataAddress);
    // Words are written in order, and a failing word returns at once, leaving the words before it
    // already written.
    for (std::uint16_t i = 0; i < count; ++i) {
        if (!Write(start - BlockStart + i, WordAt(request + 7 + 2 * i)))
            return ExceptionReply(request[0], request[1], SlaveDeviceFailure);
    }
    return WriteEcho(request);
}

// A write that is ignored still returns true, so the master gets the normal echo even though
// nothing changed.
bool RegisterModel::Write(std::size_t word, std::uint16_t value) {
    if (word == ModelCode) {
        // The model code itself is fixed; the register only takes the save command.
        if (value == SaveEepromCommand && !options_.stateFile.empty())
            return SaveSettings(options_.stateFile, block_);
        return true;
    }
    if (word == StatusWord) {
        if (value == SoftwareDisableCommand) block_[StatusWord] |= SoftwareDisableBit;
        // The enable command clears the disable bit and alarm bits 0 to 5 together; any other
        // value written here is ignored. The cast is needed because ~ promotes to int.
        if (value == SoftwareEnableCommand) block_[StatusWord] &= static_cast<std::uint16_t>(~(SoftwareDisableBit | AlarmBits));
        return true;
    }
    // Everything else that is not a setting is measured by the driver and cannot be written.
    if (IsSetting(word)) {
        // The fault injector may store a value other than the one written, while the reply still
        // echoes the request.
        block_[word] = faults_.Kept(value);
        // The command is recomputed after every stored setting, so ramps and limits take effect at
        // the next Tick.
        motion_.UpdateCommand(block_);
    }
    return true;
}

void RegisterModel::Tick(unsigned milliseconds) {
    const std::lock_guard<std::mutex> lock(mutex_);
    motion_.Advance(block_, milliseconds);
}

void RegisterModel::SetInputState(std::uint16_t bits) {
    const std::lock_guard<std::mutex> lock(mutex_);
    block_[InputState] = bits;
    motion_.UpdateCommand(block_);
}

void RegisterModel::SetAnalogInput(std::uint16_t raw) {
    const std::lock_guard<std::mutex> lock(mutex_);
    block_[AnalogInputVoltage] = raw;
    motion_.UpdateCommand(block_);
}

void RegisterModel::SetPwmDuty(unsigned permille) {
    const std::lock_guard<std::mutex> lock(mutex_);
    motion_.SetPwmDuty(permille);
    motion_.UpdateCommand(block_);
}

void RegisterModel::SetLoadCurrent(int centiamps) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Unlike the other inputs, the load current does not recompute the command.
    motion_.SetLoadCurrent(centiamps);
}

void RegisterModel::RaiseAlarm(int bit) {
    // The range check comes before the lock, so a bad bit throws without touching the block.
    if (bit < 0 || bit >= AlarmBitCount) throw std::out_of_range("alarm bits are 0 to 5");
    const std::lock_guard<std::mutex> lock(mutex_);
    block_[StatusWord] |= static_cast<std::uint16_t>(1u << bit);
}

void RegisterModel::SetFault(FaultMode mode, unsigned count) {
    const std::lock_guard<std::mutex> lock(mutex_);
    faults_.Set(mode, count);
}

// Returns a snapshot taken under the lock, so all its words come from the same instant.
ParameterImage RegisterModel::Registers() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return block_;
}

std::uint16_t RegisterModel::Register(std::size_t word) const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return block_.at(word);
}

}  // namespace bldcfg
