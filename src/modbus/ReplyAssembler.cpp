#include "modbus/ReplyAssembler.h"

namespace bldcfg {
namespace {

// A read reply holds at most 96 data bytes: 3 + 96 + 2 = 101, the size of a frame buffer.
constexpr std::uint8_t LargestByteCount = MaxFrameBytes - 5;

bool IsRequestFunction(std::uint8_t function) {
    return function == ReadHoldingRegisters || function == WriteSingleRegister || function == WriteMultipleRegisters;
}

}  // namespace

ReplyAssembler::Step ReplyAssembler::Take(std::uint8_t byte) {
    switch (state_) {
    case State::SlaveAddress:
        if (byte == address_) {
            frame_.bytes[0] = byte;
            state_ = State::FunctionCode;
        }
        return Step::Pending;
    case State::FunctionCode:
        frame_.bytes[1] = byte;
        // A byte that is no function code is dropped, and not examined again as a start byte.
        state_ = IsRequestFunction(byte & ~ExceptionBit) ? State::ThirdByte : State::SlaveAddress;
        return Step::Pending;
    case State::ThirdByte:
        frame_.bytes[2] = byte;
        frame_.length = 3;
        if (frame_.Function() & ExceptionBit) {
            bytesToCome_ = 2;  // the exception code was the third byte: the CRC follows
        } else if (frame_.Function() == ReadHoldingRegisters) {
            if (byte > LargestByteCount) {
                state_ = State::SlaveAddress;
                return Step::Oversized;
            }
            bytesToCome_ = static_cast<std::uint8_t>(byte + 2);
        } else {
            bytesToCome_ = 5;  // the rest of the register address, the value or count, the CRC
        }
        state_ = State::RestOfFrame;
        return Step::Pending;
    case State::RestOfFrame:
        frame_.bytes[frame_.length++] = byte;
        if (--bytesToCome_ != 0) return Step::Pending;
        state_ = State::SlaveAddress;
        return Step::Complete;
    }
    return Step::Pending;
}

}  // namespace bldcfg
