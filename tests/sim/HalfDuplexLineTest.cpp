// The RS-485 line's rule on a clock of the test's own: at 10000 baud a byte takes exactly 1 ms.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/HalfDuplexLine.h"
#include "SimTestSupport.h"

namespace bldcfg {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;
using Clock = HalfDuplexLine::Clock;

const Clock::time_point Origin = Clock::time_point() + std::chrono::hours(1);
const Bytes Request = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7};
const Bytes FirstReply = {0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A};
const Bytes SecondReply = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A};

Clock::time_point At(double ms) { return Origin + std::chrono::microseconds(std::llround(ms * 1000)); }
double Ms(Clock::time_point t) { return std::chrono::duration<double, std::milli>(t - Origin).count(); }

struct MasterWrite {
    double at;  // ms
    Bytes bytes;
};

struct LineRun {
    Bytes delivered;
    std::vector<double> deliveredAt;  // ms, a time for each delivered byte
    Bytes heard;                      // the master's bytes the driver heard whole
    int lost = 0;
    std::vector<std::string> reports;
};

// The line between a master that writes `writes` and a driver that answers every eight bytes heard
// in a row with FirstReply, then SecondReply, and drops what it holds when a byte is lost, as the
// server does. Time moves from one NextEvent to the next, as the server's loop does.
LineRun RunLine(const LineTiming& timing, const std::vector<MasterWrite>& writes) {
    LineRun run;
    HalfDuplexLine line(timing, [&run](const std::string& report) { run.reports.push_back(report); });
    std::size_t written = 0, held = 0, answered = 0;
    for (int step = 0; step < 1000; ++step) {
        std::optional<Clock::time_point> now = line.NextEvent();
        if (written < writes.size() && (!now || At(writes[written].at) <= *now)) now = At(writes[written].at);
        if (!now) break;
        for (; written < writes.size() && At(writes[written].at) <= *now; ++written)
            line.MasterSent(writes[written].bytes.data(), writes[written].bytes.size(), *now);
        while (const std::optional<HalfDuplexLine::HeardByte> byte = line.NextHeard(*now)) {
            if (byte->lost) {
                ++run.lost;
                held = 0;
                continue;
            }
            run.heard.push_back(byte->value);
            if (++held == Request.size()) {
                held = 0;
                line.Reply(answered++ == 0 ? FirstReply : SecondReply, byte->end);
            }
        }
        for (const std::uint8_t value : line.Deliver(*now)) {
            run.delivered.push_back(value);
            run.deliveredAt.push_back(Ms(*now));
        }
    }
    return run;
}

Bytes DamagedFrom(const Bytes& reply, std::size_t first) {
    Bytes damaged = reply;
    std::fill(damaged.begin() + static_cast<std::ptrdiff_t>(first), damaged.end(), 0x00);
    return damaged;
}

Bytes Join(const Bytes& a, const Bytes& b) {
    Bytes joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    return joined;
}

// The request takes 0-8 ms; with a 3 ms turnaround its reply is on the line from 11 to 21 ms.
TEST(HalfDuplexLine, AMasterByteThatSharesTheLineWithTheReplyCollides) {
    const struct {
        const char* what;
        double turnaround;
        double secondWriteAt;
        Bytes delivered;
        Bytes heard;  // of the second request
        int lost;
        const char* report;  // empty: no collision
    } cases[] = {
        {"as the reply's last byte has crossed", 3, 21, Join(FirstReply, SecondReply), Request, 0, ""},
        {"3.5 characters after the reply", 3, 24.5, Join(FirstReply, SecondReply), Request, 0, ""},
        {"in the middle of the reply", 3, 15.5, DamagedFrom(FirstReply, 4), {0xA6, 0xA7}, 6,
         "collision: the master spoke while the driver was replying (at byte 5 of 10); request dropped, reply damaged"},
        {"over the reply's last byte", 3, 20.9, DamagedFrom(FirstReply, 9), {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7}, 1,
         "collision: the master spoke while the driver was replying (at byte 10 of 10)"},
        {"in the turnaround, still sending when the reply starts", 3, 9, DamagedFrom(FirstReply, 0), {0xA0, 0xA1}, 6,
         "collision: the driver began its reply while the master was still sending; request dropped, reply damaged"},
        {"back to back behind the first request", 3, 4, DamagedFrom(FirstReply, 0), {0xA0, 0xA1, 0xA2}, 5,
         "collision: the driver began its reply while the master was still sending"},
        // Heard whole in a long turnaround: answered behind the first reply, which it never touched.
        {"in a turnaround longer than the request", 10, 9, Join(FirstReply, SecondReply), Request, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LineTiming timing{10000, std::chrono::microseconds(std::llround(c.turnaround * 1000)), {}};
        const LineRun run = RunLine(timing, {{0, Request}, {c.secondWriteAt, Request}});
        EXPECT_EQ(run.delivered, c.delivered);
        EXPECT_EQ(run.heard, Join(Request, c.heard));
        EXPECT_EQ(run.lost, c.lost);
        if (*c.report == '\0') {
            EXPECT_TRUE(run.reports.empty());
        } else {
            ASSERT_EQ(run.reports.size(), 1u) << "one collision for all the bytes that talk over one reply";
            EXPECT_EQ(run.reports[0].rfind(c.report, 0), 0u) << run.reports[0];
        }
    }
}

TEST(HalfDuplexLine, RepliesComeAfterTheTurnaroundByteByByteOrInChunks) {
    const auto repeat = [](double at, std::size_t times) { return std::vector<double>(times, at); };
    const auto join = [](std::vector<double> a, const std::vector<double>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct {
        const char* what;
        std::chrono::milliseconds turnaround;
        std::chrono::milliseconds chunkInterval;
        std::vector<double> deliveredAt;
    } cases[] = {
        {"no turnaround", 0ms, 0ms, {9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
        {"3 ms turnaround", 3ms, 0ms, {12, 13, 14, 15, 16, 17, 18, 19, 20, 21}},
        {"4 ms chunks", 3ms, 4ms, join(join(repeat(15, 4), repeat(19, 4)), repeat(23, 2))},
        {"a chunk longer than the reply", 3ms, 16ms, repeat(27, 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LineRun run = RunLine({10000, c.turnaround, c.chunkInterval}, {{0, Request}});
        EXPECT_EQ(run.delivered, FirstReply);
        EXPECT_EQ(run.deliveredAt, c.deliveredAt);
    }
}

}  // namespace
}  // namespace bldcfg
