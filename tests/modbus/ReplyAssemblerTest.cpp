#include <gtest/gtest.h>

#include <vector>

#include "fakes/Fakes.h"
#include "modbus/ReplyAssembler.h"

namespace bldcfg {
namespace {

using testing::Bytes;
using testing::Hex;

Bytes WithCrc(Bytes frame) {
    frame.resize(frame.size() + 2);
    AppendCrc(frame.data(), static_cast<std::uint16_t>(frame.size() - 2));
    return frame;
}

// A read reply from slave 1 with `byteCount` data bytes counting up from 0x11.
Bytes ReadReply(std::uint8_t byteCount) {
    Bytes frame = {0x01, 0x03, byteCount};
    for (int i = 0; i < byteCount; ++i) frame.push_back(static_cast<std::uint8_t>(0x11 + i));
    return WithCrc(frame);
}

struct ReplyAssemblerTest : ::testing::Test {
    ReplyAssembler assembler;
    ReplyAssemblerTest() { assembler.ExpectSlave(1); }

    // The frames the bytes complete, in order.
    std::vector<Bytes> Take(const Bytes& bytes) {
        std::vector<Bytes> frames;
        for (std::uint8_t b : bytes) {
            if (assembler.Take(b) == ReplyAssembler::Step::Complete) {
                const ReplyFrame& frame = assembler.Frame();
                frames.emplace_back(frame.bytes.begin(), frame.bytes.begin() + frame.length);
            }
        }
        return frames;
    }
};

TEST_F(ReplyAssemblerTest, EachKindOfReplyIsTakenWhole) {
    const Bytes replies[] = {
        ReadReply(64),                        // the block, 69 bytes
        ReadReply(2),                         // one register
        Hex("01 06 80 06 00 64 41 E0"),       // a single write's echo
        Hex("01 10 80 14 00 04 A8 0E"),       // a multiple write's echo
        Hex("01 86 02 C3 A1"),                // an exception reply to a single write
        WithCrc(Hex("01 83 04")),             // an exception reply to a read
        WithCrc(Hex("01 90 03")),             // an exception reply to a multiple write
    };
    for (const Bytes& reply : replies) {
        EXPECT_EQ(Take(reply), std::vector<Bytes>{reply}) << reply.size();
        EXPECT_FALSE(assembler.InFrame());
    }
}

// Noise before a reply is dropped; a damaged frame is still a frame, for the master to judge.
TEST_F(ReplyAssemblerTest, NoiseIsDroppedAndTwoRepliesInOneChunkComeInOrder) {
    const Bytes first = ReadReply(64);
    Bytes second = Hex("01 06 80 06 00 64 41 E1");  // a CRC byte wrong
    Bytes chunk = Hex("55 AA 00 FF");
    chunk.insert(chunk.end(), first.begin(), first.end());
    chunk.insert(chunk.end(), second.begin(), second.end());
    EXPECT_EQ(Take(chunk), (std::vector<Bytes>{first, second}));
}

// The byte after the start byte that is no function code of ours is dropped and not taken as a
// new start byte, even when it equals the slave address: "01 01 03 40 ..." is no reply.
TEST_F(ReplyAssemblerTest, StrayByteAfterTheAddressIsNotTakenAsAnAddress) {
    const Bytes reply = ReadReply(64);
    Bytes shifted = {0x01};
    shifted.insert(shifted.end(), reply.begin(), reply.end());
    EXPECT_TRUE(Take(shifted).empty());
    EXPECT_FALSE(assembler.InFrame());
    EXPECT_EQ(Take(reply), std::vector<Bytes>{reply});
}

TEST_F(ReplyAssemblerTest, AnotherSlavesReplyIsNotTaken) {
    Bytes reply = ReadReply(2);
    reply[0] = 0x02;
    EXPECT_TRUE(Take(reply).empty());
    assembler.ExpectSlave(2);
    EXPECT_EQ(Take(WithCrc(Hex("02 03 02 12 34"))).size(), 1u);
}

TEST_F(ReplyAssemblerTest, OversizedByteCountsAreDroppedWithoutOverflow) {
    for (int count : {97, 150, 254, 255}) {
        Bytes frame = {0x01, 0x03};
        for (std::uint8_t b : frame) assembler.Take(b);
        EXPECT_EQ(assembler.Take(static_cast<std::uint8_t>(count)), ReplyAssembler::Step::Oversized) << count;
        EXPECT_FALSE(assembler.InFrame());
    }
    const Bytes largest = ReadReply(96);  // 101 bytes: the largest a frame holds
    EXPECT_EQ(Take(largest), std::vector<Bytes>{largest});
}

TEST_F(ReplyAssemblerTest, ResetDropsAFrameBegun) {
    const Bytes echo = Hex("01 06 80 06 00 64 41 E0");
    Take(Bytes(echo.begin(), echo.begin() + 3));
    EXPECT_TRUE(assembler.InFrame());
    assembler.Reset();
    EXPECT_EQ(Take(echo), std::vector<Bytes>{echo});
}

}  // namespace
}  // namespace bldcfg
