/*
 * Builds the requests the master sends, and derives from each its frame for a given slave and the
 * length of the reply it awaits. Each builder fills only the fields its function uses and sets
 * that request's floor for the reply wait.
 */
#include "modbus/Transaction.h"

#include <algorithm>
#include <stdexcept>

namespace bldcfg {
namespace {

constexpr std::chrono::milliseconds ShortestReadTimeout{200};
constexpr std::chrono::milliseconds ShortestWriteTimeout{150};

}  // namespace

Request ReadRequest(std::uint16_t address, std::uint16_t count) {
    Request request;
    request.function = ReadHoldingRegisters;
    request.address = address;
    request.count = count;
    request.shortestTimeout = ShortestReadTimeout;
    return request;
}

Request WriteRequest(std::uint16_t address, std::uint16_t value) {
    Request request;
    request.function = WriteSingleRegister;
    request.address = address;
    request.count = 1;
    request.values[0] = value;
    request.shortestTimeout = ShortestWriteTimeout;
    return request;
}

Request WriteRequest(std::uint16_t address, const std::uint16_t* values, std::uint16_t count) {
    // Same range as WriteRegistersFrame, so the copy below stays within the 46 entries of
    // `values`, and the frame built later does not throw.
    if (count == 0 || count > MaxWriteRegisters)
        throw std::out_of_range("write of multiple registers takes 1 to 46 registers");
    Request request;
    request.function = WriteMultipleRegisters;
    request.address = address;
    request.count = count;
    std::copy(values, values + count, request.values.begin());
    request.shortestTimeout = ShortestWriteTimeout;
    return request;
}

Frame RequestFrame(std::uint8_t slave, const Request& request) {
    switch (request.function) {
    case ReadHoldingRegisters:
        return ReadRegistersFrame(slave, request.address, request.count);
    case WriteSingleRegister:
        return WriteRegisterFrame(slave, request.address, request.values[0]);
    // Any function other than 03 and 06 is built as a write of multiple registers.
    default:
        return WriteRegistersFrame(slave, request.address, request.values.data(), request.count);
    }
}

int ReplyBytes(const Request& request) {
    // A read reply is slave, function, byte count, 2N data bytes and CRC, so 10 registers give 25
    // bytes; an echo is slave, function, address, value or count, and CRC, which makes 8 bytes.
    return request.function == ReadHoldingRegisters ? 5 + 2 * request.count : 8;
}

}  // namespace bldcfg
