/*
 * Checks DriverProbe, which asks one address for its model code and then decides from the line and
 * a single timer what answered. Start sends the request at once, or after an inter-frame gap when
 * asked to be quiet first, and begins a silence period. The first byte heard replaces that period
 * with a rest-of-reply period that later bytes never extend. A complete, valid reply from the
 * probed address ends the probe with Reply. When the timer expires, the outcome is Silence if
 * nothing was heard and Noise if something was. After an outcome or Cancel, bytes and expiries are
 * ignored and reported as Listening.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ScanTestSupport.h"
#include "ops/search/DriverProbe.h"

namespace bldcfg {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;
using testing::Hex;
using testing::Joined;
using testing::ModelCodeReply;

constexpr std::uint8_t Address = 0x25;
// Each figure is the microsecond time in its comment rounded up to whole milliseconds; they match
// ProbeTimingFor(9600, 10ms) below.
constexpr int GapMs = 4;           // 9600 baud: 3.646 ms
constexpr int SilenceMs = 30;      // 29.376 ms: 8334 + 10000 + 1042 + 10000 µs
constexpr int RestOfReplyMs = 36;  // 35.626 ms: the silence and 6250 µs

struct Probe : ::testing::Test {
    testing::FakeLine line;
    testing::FakeTimer timer;
    DriverProbe probe{line, timer};

    const ProbeTiming timing = ProbeTimingFor(9600, 10ms);

    // Passes false for the quiet-first flag, so the request goes out immediately.
    void Start() { ASSERT_EQ(probe.Start(Address, timing, false), ProbeOutcome::Listening); }
    ProbeOutcome Hear(const Bytes& bytes) { return probe.ReceiveBytes(bytes.data(), static_cast<std::uint16_t>(bytes.size())); }
};

TEST_F(Probe, ReadsTheModelCodeAndListensForTheSilencePeriod) {
    timer.enabled = true;
    // The timer already runs with the same interval, so only periodsStarted can show that Start
    // began a new period.
    timer.interval = SilenceMs;  // a period of something else that happened to run
    Start();
    ASSERT_EQ(line.sent.size(), 1u);
    // A function 03 read of one register at 0x8000 from address 0x25, followed by its CRC.
    EXPECT_EQ(line.sent[0], Hex("25 03 80 00 00 01 AB 2E"));
    EXPECT_TRUE(probe.Running());
    EXPECT_TRUE(timer.enabled);
    EXPECT_EQ(timer.interval, SilenceMs);
    EXPECT_EQ(timer.periodsStarted, 1) << "the period starts with the request";

    EXPECT_EQ(probe.ReplyTimerExpired(), ProbeOutcome::Silence);
    EXPECT_FALSE(probe.Running());
    EXPECT_FALSE(timer.enabled);
    // A reply after the silence period has ended changes nothing and does not restart the timer.
    EXPECT_EQ(Hear(ModelCodeReply(Address, 0x0100)), ProbeOutcome::Listening) << "too late";
    EXPECT_FALSE(timer.enabled);
}

TEST_F(Probe, FirstByteHeardWaitsForTheRestOfTheReply) {
    Start();
    const Bytes reply = ModelCodeReply(Address, 0x0401);
    EXPECT_EQ(Hear({reply[0]}), ProbeOutcome::Listening);
    EXPECT_EQ(timer.interval, RestOfReplyMs);
    // The second period began with the first byte.
    EXPECT_EQ(timer.periodsStarted, 2);
    EXPECT_EQ(Hear({reply.begin() + 1, reply.end() - 1}), ProbeOutcome::Listening);
    EXPECT_EQ(timer.periodsStarted, 2) << "later bytes do not put the end off";
    EXPECT_EQ(Hear({reply.back()}), ProbeOutcome::Reply);
    EXPECT_EQ(probe.ModelCode(), 0x0401);
    EXPECT_FALSE(probe.Running());
    EXPECT_FALSE(timer.enabled);
}

// What the line brings after the request, and how the probe ends.
TEST_F(Probe, OnlyTheReplyFromTheProbedAddressCounts) {
    struct Case {
        const char* name;
        Bytes heard;
        // For cases whose bytes leave the probe listening, the expiry of the rest-of-reply period
        // decides the outcome.
        ProbeOutcome outcome;  // Reply at once, or what the end of the period finds
    };
    const Bytes reply = ModelCodeReply(Address, 0x0500);
    Bytes badCrc = reply;
    // Flipping one bit of the last byte is enough to make the CRC check fail.
    badCrc.back() ^= 0x01;
    const Case cases[] = {
        {"the reply", reply, ProbeOutcome::Reply},
        {"a stray byte, then the reply", Joined(Hex("FF"), reply), ProbeOutcome::Reply},
        {"garbage", Hex("00 F8 00 FE 80 C0 00 FF 00"), ProbeOutcome::Noise},
        {"the reply of another address", ModelCodeReply(Address + 1, 0x0500), ProbeOutcome::Noise},
        {"a damaged CRC", badCrc, ProbeOutcome::Noise},
        {"half a reply", Bytes(reply.begin(), reply.begin() + 4), ProbeOutcome::Noise},
        {"an exception reply", Hex("25 83 02 80 FA"), ProbeOutcome::Noise},
        {"two registers", Hex("25 03 04 01 00 00 00 9F CD"), ProbeOutcome::Noise},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        ProbeOutcome outcome = Hear(c.heard);
        if (outcome == ProbeOutcome::Listening) {
            EXPECT_EQ(timer.interval, RestOfReplyMs);
            outcome = probe.ReplyTimerExpired();
        }
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_FALSE(timer.enabled);
    }
}

// Two thousand bytes start no further period, so a chattering line still ends after one
// rest-of-reply period.
TEST_F(Probe, EndlessGarbageEndsWithTheRestOfReplyPeriod) {
    Start();
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(Hear(Hex("55 AA")), ProbeOutcome::Listening);
    EXPECT_EQ(timer.periodsStarted, 2);
    EXPECT_EQ(probe.ReplyTimerExpired(), ProbeOutcome::Noise);
}

TEST_F(Probe, ANewProbeForgetsWhatTheLastOneHeard) {
    Start();
    const Bytes reply = ModelCodeReply(Address, 0x0100);
    // A reply missing its last byte ends as Noise. The following Start drops the partial bytes, so
    // the last byte alone does not complete a reply.
    Hear({reply.begin(), reply.end() - 1});
    EXPECT_EQ(probe.ReplyTimerExpired(), ProbeOutcome::Noise);
    Start();
    EXPECT_EQ(Hear({reply.back()}), ProbeOutcome::Listening);
    EXPECT_EQ(probe.ReplyTimerExpired(), ProbeOutcome::Noise);
}

TEST_F(Probe, QuietFirstSendsTheRequestAfterTheInterFrameGap) {
    // Nothing is sent during the gap, and bytes heard then neither count as a reply nor change the
    // timer.
    EXPECT_EQ(probe.Start(Address, timing, true), ProbeOutcome::Listening);
    EXPECT_TRUE(line.sent.empty());
    EXPECT_EQ(timer.interval, GapMs);
    const Bytes reply = ModelCodeReply(Address, 0x0100);
    EXPECT_EQ(Hear(reply), ProbeOutcome::Listening) << "nothing was asked yet";
    EXPECT_EQ(timer.interval, GapMs);

    // The gap's expiry sends the request and begins the silence period.
    EXPECT_EQ(probe.ReplyTimerExpired(), ProbeOutcome::Listening);
    EXPECT_EQ(line.sent.size(), 1u);
    EXPECT_EQ(timer.interval, SilenceMs);
    EXPECT_EQ(timer.periodsStarted, 2);
    EXPECT_EQ(Hear(reply), ProbeOutcome::Reply);
}

TEST_F(Probe, ClosedPortEndsTheProbeAndCancelStopsTheTimer) {
    line.open = false;
    EXPECT_EQ(probe.Start(Address, timing, false), ProbeOutcome::LineClosed);
    EXPECT_FALSE(probe.Running());
    EXPECT_FALSE(timer.enabled);
    // In quiet-first mode the closed line is only found when the gap expires and the request would
    // be sent.
    EXPECT_EQ(probe.Start(Address, timing, true), ProbeOutcome::Listening);
    EXPECT_EQ(probe.ReplyTimerExpired(), ProbeOutcome::LineClosed);
    EXPECT_FALSE(probe.Running());
    EXPECT_FALSE(timer.enabled);

    line.open = true;
    Start();
    // After Cancel, both a valid reply and an expiry are ignored and reported as Listening.
    probe.Cancel();
    EXPECT_FALSE(probe.Running());
    EXPECT_FALSE(timer.enabled);
    EXPECT_EQ(Hear(ModelCodeReply(Address, 0x0100)), ProbeOutcome::Listening);
    EXPECT_EQ(probe.ReplyTimerExpired(), ProbeOutcome::Listening);
}

}  // namespace
}  // namespace bldcfg
