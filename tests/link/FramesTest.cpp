/*
 * Tests the Modbus CRC-16 and the exact request frames the master hands to the fake line. The CRC
 * tests check the known check value, the value for empty input, that a frame with its own CRC
 * appended sums to zero, and agreement with a bitwise loop for every single byte. The frame tests
 * build a master on the fake line, timer and view, addressed to slave 1, and compare each sent
 * frame byte for byte.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/Fakes.h"
#include "link/ModbusCrc16.h"
#include "link/ModbusMaster.h"

namespace bldcfg {
namespace {

using testing::Bytes;
using testing::Hex;

TEST(ModbusCrc16, CheckValueEmptyInputAndSelfCheck) {
    const std::string digits = "123456789";
    EXPECT_EQ(ModbusCrc16(reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size()), 0x4B37);
    // With no bytes the register is never changed, so the result is its starting value.
    EXPECT_EQ(ModbusCrc16(nullptr, 0), 0xFFFF);
    const Bytes frame = Hex("01 03 80 00 00 20 6D D2");
    EXPECT_EQ(ModbusCrc16(frame.data(), frame.size()), 0);
}

TEST(ModbusCrc16, MatchesBitwiseDefinitionForEverySingleByte) {
    for (unsigned b = 0; b < 256; ++b) {
        // The reference loop starts from 0xFFFF with the byte xored in, then shifts eight times,
        // xoring 0xA001 whenever a set bit falls out.
        unsigned crc = 0xFFFF ^ b;
        for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        const std::uint8_t byte = static_cast<std::uint8_t>(b);
        EXPECT_EQ(ModbusCrc16(&byte, 1), crc) << b;
    }
}

struct MasterFixture : ::testing::Test {
    ParameterImage image{};
    testing::FakeLine line;
    testing::FakeTimer timer;
    testing::FakeView view;
    ModbusMaster master{image, line, timer, view};
    MasterFixture() { master.slaveAddress = 1; }
};

using RequestFrames = MasterFixture;

TEST_F(RequestFrames, ReadOfTheBlock) {
    master.ReadRegisters(0x8000, 32);
    // Only the address byte and the CRC change between the two frames.
    master.slaveAddress = 5;
    master.ReadRegisters(0x8000, 32);
    ASSERT_EQ(line.sent.size(), 2u);
    EXPECT_EQ(line.sent[0], Hex("01 03 80 00 00 20 6D D2"));
    EXPECT_EQ(line.sent[1], Hex("05 03 80 00 00 20 6C 56"));
    EXPECT_TRUE(view.log.empty());  // only single writes are logged
}

TEST_F(RequestFrames, SingleWritesAndTheirLogLines) {
    master.WriteRegister(0x800C, 0x0040);
    master.WriteRegister(0x8006, 100);
    master.WriteRegister(0x801F, 0x1234);
    EXPECT_EQ(line.sent[0], Hex("01 06 80 0C 00 40 61 F9"));
    EXPECT_EQ(line.sent[1], Hex("01 06 80 06 00 64 41 E0"));
    EXPECT_EQ(line.sent[2][2], 0x80);
    EXPECT_EQ(line.sent[2][3], 0x1F);
    ASSERT_EQ(view.log.size(), 3u);
    EXPECT_EQ(view.log[0], "01 06 80 0C 00 40 61 F9 ");
    EXPECT_EQ(view.log[1], "01 06 80 06 00 64 41 E0 ");
    // Each byte is two hex digits and a space, so 8 bytes make 24 characters.
    EXPECT_EQ(view.log[0].size(), 24u);
}

TEST_F(RequestFrames, WriteMultipleRegisters) {
    const std::uint16_t values[] = {100, 200, 300, 400};
    master.WriteRegisters(0x8014, values, 4);
    EXPECT_EQ(line.sent[0], Hex("01 10 80 14 00 04 08 00 64 00 C8 01 2C 01 90 7C 54"));

    std::uint16_t many[46] = {};
    master.WriteRegisters(0x8000, many, 46);
    // Seven header bytes, 92 data bytes and 2 CRC bytes make 101; 47 registers would need 103 and
    // throw instead.
    ASSERT_EQ(line.sent[1].size(), 101u);
    EXPECT_EQ(ModbusCrc16(line.sent[1].data(), 101), 0);
    EXPECT_THROW(master.WriteRegisters(0x8000, many, 47), std::out_of_range);
}

TEST_F(RequestFrames, ClosedPortSendsNothingButResetsSlotsAndLogs) {
    line.open = false;
    int replies = 0;
    master.replyAction = [&] { ++replies; };
    master.timeoutAction = [&] { ++replies; };
    // The refused write is still logged, and it replaces both of the test's actions with the
    // master's own.
    master.WriteRegister(0x800C, 0x0040);
    EXPECT_TRUE(line.sent.empty());
    EXPECT_EQ(view.log.size(), 1u);
    master.replyAction();
    EXPECT_EQ(replies, 0);  // NoAction
    master.timeoutAction();
    EXPECT_EQ(view.messages, std::vector<std::string>{"通信超时"});  // ReportTimeout
    EXPECT_FALSE(timer.enabled);
}

}  // namespace
}  // namespace bldcfg
