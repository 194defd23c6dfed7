/*
 * Drives RegisterModel with request frames and checks the damage each FaultMode does to its
 * replies: silence, a bad CRC, a cut-off reply, an exception, a wrong byte count, clamped writes
 * and block-only reads. SetFault takes an optional count of replies to damage, and that count
 * falls only on replies the mode applies to. DriverOptions can set a fault from construction. A
 * write is carried out when its reply is lost but not when an exception is returned.
 */
#include <gtest/gtest.h>

#include "sim/RegisterModel.h"
#include "SimTestSupport.h"

namespace bldcfg {
namespace {

using testing::Bytes;
using testing::Hex;
using testing::ReadRequest;
using testing::WriteRequest;

TEST(FaultInjection, EachModeDamagesTheReadReplyAsTheLineWould) {
    RegisterModel model;
    const Bytes clean = model.Handle(ReadRequest(0x8000, 32));
    // 32 registers give 64 data bytes; with address, function, byte count and two CRC bytes, 69.
    ASSERT_EQ(clean.size(), 69u);

    model.SetFault(FaultMode::Silent);
    EXPECT_TRUE(model.Handle(ReadRequest(0x8000, 32)).empty());

    model.SetFault(FaultMode::BadCrc);
    const Bytes damaged = model.Handle(ReadRequest(0x8000, 32));
    ASSERT_EQ(damaged.size(), 69u);
    EXPECT_FALSE(HasValidCrc(damaged.data(), damaged.size()));
    // Only the final byte differs from the clean reply.
    EXPECT_TRUE(std::equal(clean.begin(), clean.end() - 1, damaged.begin()));

    model.SetFault(FaultMode::ShortReply);
    // The reply is cut after 34 of its 69 bytes.
    EXPECT_EQ(model.Handle(ReadRequest(0x8000, 32)), Bytes(clean.begin(), clean.begin() + 34));

    model.SetFault(FaultMode::Exception);
    EXPECT_EQ(model.Handle(ReadRequest(0x8000, 32)), Hex("01 83 04 40 F3"));

    model.SetFault(FaultMode::WrongByteCount);
    const Bytes shortCount = model.Handle(ReadRequest(0x8000, 32));
    // The byte count says 62, two fewer than asked for, and the frame really is that long with a
    // correct CRC, so only checking the count against the request catches it.
    ASSERT_EQ(shortCount.size(), 67u);
    EXPECT_EQ(shortCount[2], 62);
    EXPECT_TRUE(HasValidCrc(shortCount.data(), shortCount.size()));
    EXPECT_TRUE(std::equal(clean.begin() + 3, clean.begin() + 65, shortCount.begin() + 3));

    model.SetFault(FaultMode::None);
    EXPECT_EQ(model.Handle(ReadRequest(0x8000, 32)), clean);
}

TEST(FaultInjection, LostRepliesStillCarryOutTheWriteAFailedRequestDoesNot) {
    RegisterModel model;
    model.SetFault(FaultMode::Silent);
    // Silent drops only the echo: the register is still written, unlike under Exception below.
    EXPECT_TRUE(model.Handle(WriteRequest(0x8006, 11)).empty());
    EXPECT_EQ(model.Register(SpeedKp), 11);

    model.SetFault(FaultMode::Exception);
    EXPECT_EQ(model.Handle(WriteRequest(0x8006, 22)), Hex("01 86 04 43 A3"));
    EXPECT_EQ(model.Register(SpeedKp), 11);
}

TEST(FaultInjection, ClampKeepsLessThanWrittenAndEchoesTheRequest) {
    RegisterModel model;
    model.SetFault(FaultMode::Clamp, 2);
    // The echo repeats the requested 5000 while the register holds ClampLimit, so only a read-back
    // shows the difference.
    EXPECT_EQ(model.Handle(WriteRequest(0x8011, 5000)), WriteRequest(0x8011, 5000));
    EXPECT_EQ(model.Register(SpeedLimit), ClampLimit);
    EXPECT_EQ(model.Handle(WriteRequest(0x8006, 999)), WriteRequest(0x8006, 999));
    EXPECT_EQ(model.Register(SpeedKp), 999) << "a value within the limit is kept";
    model.Handle(WriteRequest(0x801F, 2000));
    EXPECT_EQ(model.Register(ThresholdSpeed), ClampLimit);
    model.Handle(WriteRequest(0x8011, 4000));
    EXPECT_EQ(model.Register(SpeedLimit), 4000) << "two clamped writes, then the fault is over";
}

// Firmware that serves only the block: any other read, however short, is exception 02.
TEST(FaultInjection, BlockOnlyAnswersTheBlockAndRefusesEveryOtherRead) {
    RegisterModel model;
    const Bytes block = model.Handle(ReadRequest(0x8000, 32));
    model.SetFault(FaultMode::BlockOnly);
    EXPECT_EQ(model.Handle(ReadRequest(0x8000, 32)), block);
    // Other addresses, or one register short of the block, get the same exception; writes are
    // echoed as usual.
    for (const auto& [address, count] : {std::pair{0x8008, 5}, std::pair{0x8000, 31}, std::pair{0x801D, 1}})
        EXPECT_EQ(model.Handle(ReadRequest(static_cast<std::uint16_t>(address), static_cast<std::uint16_t>(count))),
                  Hex("01 83 02 C0 F1"))
            << std::hex << address << " " << std::dec << count;
    EXPECT_EQ(model.Handle(WriteRequest(0x8006, 11)), WriteRequest(0x8006, 11));
}

TEST(FaultInjection, ACountLimitsTheFaultToTheNextReplies) {
    RegisterModel model;
    model.SetFault(FaultMode::BadCrc, 2);
    const Bytes read = ReadRequest(0x8000, 1);
    for (int i = 0; i < 2; ++i) {
        const Bytes reply = model.Handle(read);
        EXPECT_FALSE(HasValidCrc(reply.data(), reply.size())) << i;
    }
    const Bytes third = model.Handle(read);
    EXPECT_TRUE(HasValidCrc(third.data(), third.size()));

    // A wrong byte count only fits read replies: write echoes neither change nor use up the count.
    model.SetFault(FaultMode::WrongByteCount, 1);
    EXPECT_EQ(model.Handle(WriteRequest(0x8006, 5)), WriteRequest(0x8006, 5));
    // A one-register read carries two data bytes; the faulted reply claims 0, and the next is
    // whole again.
    EXPECT_EQ(model.Handle(read)[2], 0);
    EXPECT_EQ(model.Handle(read)[2], 2);

    // Another slave's requests are not answered, so they do not use up the count either.
    model.SetFault(FaultMode::Silent, 1);
    // A request to slave 9 gets no reply and does not use up the count.
    EXPECT_TRUE(model.Handle(ReadRequest(0x8000, 1, 9)).empty());
    EXPECT_TRUE(model.Handle(read).empty());
    EXPECT_FALSE(model.Handle(read).empty());
}

TEST(FaultInjection, OptionSetsTheFaultFromTheStart) {
    DriverOptions options;
    options.fault = FaultMode::Exception;
    options.faultCount = 1;
    RegisterModel model(options);
    EXPECT_EQ(model.Handle(ReadRequest(0x8000, 32))[1], 0x83);
    // With a count of one, the second read of the block is whole.
    EXPECT_EQ(model.Handle(ReadRequest(0x8000, 32)).size(), 69u);
}

}  // namespace
}  // namespace bldcfg
