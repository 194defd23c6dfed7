/*
 * Checks the Modbus CRC-16 against its well-known check value and a bitwise reference. It also
 * checks the bytes RequestFrame builds for reads, single writes and multiple writes, including the
 * 46-register limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/Fakes.h"
#include "modbus/ModbusCrc16.h"
#include "modbus/Transaction.h"

namespace bldcfg {
namespace {

using testing::Bytes;
using testing::Hex;

// Trims the fixed-size frame buffer to its used length so that frames can be compared with hex
// strings.
Bytes Frame(std::uint8_t slave, const Request& request) {
    const bldcfg::Frame frame = RequestFrame(slave, request);
    return Bytes(frame.bytes.begin(), frame.bytes.begin() + frame.length);
}

TEST(ModbusCrc16, CheckValueEmptyInputAndSelfCheck) {
    const std::string digits = "123456789";
    EXPECT_EQ(ModbusCrc16(reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size()), 0x4B37);
    // With no bytes, the CRC stays at its initial value 0xFFFF.
    EXPECT_EQ(ModbusCrc16(nullptr, 0), 0xFFFF);
    const Bytes frame = Hex("01 03 80 00 00 20 6D D2");
    // A frame with its CRC appended low byte first checks to zero.
    EXPECT_EQ(ModbusCrc16(frame.data(), frame.size()), 0);
}

TEST(ModbusCrc16, MatchesBitwiseDefinitionForEverySingleByte) {
    for (unsigned b = 0; b < 256; ++b) {
        // The reference XORs the byte into 0xFFFF, then does eight shifts with the reflected
        // polynomial 0xA001.
        unsigned crc = 0xFFFF ^ b;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        const std::uint8_t byte = static_cast<std::uint8_t>(b);
        EXPECT_EQ(ModbusCrc16(&byte, 1), crc) << b;
    }
}

TEST(RequestFrames, ReadOfTheBlock) {
    EXPECT_EQ(Frame(1, ReadRequest(0x8000, 32)), Hex("01 03 80 00 00 20 6D D2"));
    EXPECT_EQ(Frame(5, ReadRequest(0x8000, 32)), Hex("05 03 80 00 00 20 6C 56"));
}

TEST(RequestFrames, SingleWritesAndTheirLogLines) {
    EXPECT_EQ(Frame(1, WriteRequest(0x800C, 0x0040)), Hex("01 06 80 0C 00 40 61 F9"));
    EXPECT_EQ(Frame(1, WriteRequest(0x8006, 100)), Hex("01 06 80 06 00 64 41 E0"));
    const Bytes last = Frame(1, WriteRequest(0x801F, 0x1234));
    // The register address goes out high byte first.
    EXPECT_EQ(last[2], 0x80);
    EXPECT_EQ(last[3], 0x1F);
    const Bytes frame = Hex("01 06 80 0C 00 40 61 F9");
    EXPECT_EQ(HexLogLine(frame.data(), frame.size()), "01 06 80 0C 00 40 61 F9 ");
}

TEST(RequestFrames, WriteMultipleRegisters) {
    const std::uint16_t values[] = {100, 200, 300, 400};
    EXPECT_EQ(Frame(1, WriteRequest(0x8014, values, 4)), Hex("01 10 80 14 00 04 08 00 64 00 C8 01 2C 01 90 7C 54"));

    std::uint16_t many[46] = {};
    const Bytes largest = Frame(1, WriteRequest(0x8000, many, 46));
    // 46 registers give 7 header bytes, 92 data bytes and 2 CRC bytes, which make 101.
    ASSERT_EQ(largest.size(), 101u);
    EXPECT_EQ(ModbusCrc16(largest.data(), 101), 0);
    // Counts above 46 are refused, and so is a count of zero.
    EXPECT_THROW(WriteRequest(0x8000, many, 47), std::out_of_range);
    EXPECT_THROW(WriteRequest(0x8000, many, 0), std::out_of_range);
}

}  // namespace
}  // namespace bldcfg
