#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ops/search/ScanPlan.h"

namespace bldcfg {
namespace {

using namespace std::chrono_literals;

TEST(ScanPlan, FullPlanTriesAddressOneThenTheLowAddressesAtEveryRateBeforeTheRest) {
    const ScanPlan plan;
    const std::vector<ScanStep>& steps = plan.Steps();
    ASSERT_EQ(steps.size(), 9u * 247u);

    std::set<std::pair<unsigned, unsigned>> distinct;
    for (const ScanStep& step : steps) distinct.insert({step.baud, step.address});
    EXPECT_EQ(distinct.size(), steps.size()) << "every rate and address once";

    // Address 1 at each rate in the scan's order (9600 first, the window's default; 19200, the
    // Modbus default; the fast rates; the slow ones; 56000 last), then 2 to 16 at each rate, then
    // 17 to 247.
    const unsigned scanOrder[] = {9600, 19200, 115200, 38400, 57600, 4800, 2400, 1200, 56000};
    std::vector<std::pair<unsigned, unsigned>> expected;
    for (const auto& [first, last] : {std::pair{1u, 1u}, {2u, 16u}, {17u, 247u}})
        for (unsigned baud : scanOrder)
            for (unsigned address = first; address <= last; ++address) expected.push_back({baud, address});
    for (std::size_t i = 0; i < steps.size(); ++i) {
        ASSERT_EQ(steps[i].baud, expected[i].first) << i;
        ASSERT_EQ(steps[i].address, expected[i].second) << i;
    }
}

TEST(ScanPlan, ChosenRatesAndAddressesKeepTheScanOrder) {
    const ScanPlan plan({1200, 115200}, {10, 20}, 5ms);
    std::vector<std::pair<unsigned, unsigned>> steps;
    for (const ScanStep& step : plan.Steps()) steps.push_back({step.baud, step.address});
    std::vector<std::pair<unsigned, unsigned>> expected;
    for (const auto& [first, last] : {std::pair{10u, 16u}, {17u, 20u}})
        for (unsigned baud : {115200u, 1200u})
            for (unsigned address = first; address <= last; ++address) expected.push_back({baud, address});
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(plan.TimingFor(1200).silence, ProbeTimingFor(1200, 5ms).silence);

    EXPECT_EQ(ScanPlan({9600}, {37, 37}).Steps().size(), 1u);
    EXPECT_TRUE(ScanPlan(std::vector<unsigned>{}).Steps().empty());
    EXPECT_THROW(ScanPlan({14400}), ScanOptionError);
    EXPECT_THROW(ScanPlan(ScanBaudRates, {0, 5}), ScanOptionError);
    EXPECT_THROW(ScanPlan(ScanBaudRates, {9, 8}), ScanOptionError);
    EXPECT_THROW(ScanPlan(ScanBaudRates, {}, -1ms), ScanOptionError);
}

TEST(ScanPlan, ProbeTimesFollowTheBaudRate) {
    // µs, fractions rounded up: 8 request characters of 10 bits, 1 for the first reply byte,
    // 6 for the rest; the gap is 3.5 characters, or 1750 µs above 19200 baud; 10000 µs for the
    // byte to reach the program.
    struct Case {
        unsigned baud;
        std::chrono::milliseconds turnaround;
        long long gap, silence, restOfReply, lineLimited;
    };
    const Case cases[] = {
        {9600, 50ms, 3646, 8334 + 50000 + 1042 + 10000, 8334 + 50000 + 1042 + 10000 + 6250, 8334 + 50000 + 1042},
        {9600, 10ms, 3646, 8334 + 10000 + 1042 + 10000, 8334 + 10000 + 1042 + 10000 + 6250, 8334 + 10000 + 1042},
        {115200, 10ms, 1750, 695 + 10000 + 87 + 10000, 695 + 10000 + 87 + 10000 + 521, 695 + 10000 + 87},
        {56000, 10ms, 1750, 1429 + 10000 + 179 + 10000, 1429 + 10000 + 179 + 10000 + 1072, 1429 + 10000 + 179},
        {2400, 10ms, 14584, 33334 + 10000 + 4167 + 10000, 33334 + 10000 + 4167 + 10000 + 25000, 33334 + 10000 + 4167},
        // The gap is longer than the turnaround allowance, a character and the latency: the
        // silence waits it.
        {1200, 10ms, 29167, 66667 + 29167, 66667 + 29167 + 50000, 66667 + 10000 + 8334},
        {2400, 0ms, 14584, 33334 + 14584, 33334 + 14584 + 25000, 33334 + 4167},
        {9600, 0ms, 3646, 8334 + 1042 + 10000, 8334 + 1042 + 10000 + 6250, 8334 + 1042},
        {19200, 0ms, 1823, 4167 + 521 + 10000, 4167 + 521 + 10000 + 3125, 4167 + 521},
        {38400, 0ms, 1750, 2084 + 261 + 10000, 2084 + 261 + 10000 + 1563, 2084 + 261},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.baud) + " baud, turnaround " + std::to_string(c.turnaround.count()) + " ms");
        const ProbeTiming timing = ProbeTimingFor(c.baud, c.turnaround);
        EXPECT_EQ(timing.interFrameGap.count(), c.gap);
        EXPECT_EQ(timing.silence.count(), c.silence);
        EXPECT_EQ(timing.restOfReply.count(), c.restOfReply);
        EXPECT_EQ(timing.lineLimited.count(), c.lineLimited);
    }
}

// With the default turnaround allowance of 50 ms. A probe is the request (80 bits), the
// allowance and one character (10 bits), each line time in µs rounded up:
//   rate     request + character
//   9600     8334 + 1042 =  9376      4800   16667 + 2084 = 18751
//   19200    4167 +  521 =  4688      2400   33334 + 4167 = 37501
//   115200    695 +   87 =   782      1200   66667 + 8334 = 75001
//   38400    2084 +  261 =  2345      56000   1429 +  179 =  1608
//   57600    1389 +  174 =  1563
// The nine rates: 151615 µs of bytes and 9 x 50000 µs of allowance, 601615 µs an address.
TEST(ScanPlan, LineLimitedTimeIsTheSumOfTheProbes) {
    EXPECT_EQ(ScanPlan({1200}).LineLimitedTime().count(), 30875247);  // 247 x (75001 + 50000)
    EXPECT_EQ(ScanPlan().LineLimitedTime().count(), 148598905);       // 247 x 601615
}

// What the whole search announces: each probe's silence, and the gap before the first probe at
// each rate, in whole milliseconds as the timer waits them. At 1200 baud a silence is 66667 +
// 50000 + 8334 + 10000 µs, 136 ms, and the gap 29167 µs, 30 ms; at 9600 70 ms and 4 ms. The
// tiers put every address at a new rate.
TEST(ScanPlan, SilentLineTimeIsEverySilenceAndAGapAtEachRate) {
    EXPECT_EQ(ScanPlan({1200}, {1, 1}).SilentLineTime(), 30ms + 136ms);
    EXPECT_EQ(ScanPlan({1200}, {3, 5}).SilentLineTime(), 30ms + 3 * 136ms);
    EXPECT_EQ(ScanPlan({9600, 1200}, {1, 2}).SilentLineTime(), 2 * (4ms + 70ms) + 2 * (30ms + 136ms));
    EXPECT_EQ(ScanPlan(std::vector<unsigned>{}).SilentLineTime(), 0ms);
}

TEST(ScanPlan, ParsesBaudLists) {
    EXPECT_EQ(ParseBaudList("9600"), std::vector<unsigned>{9600});
    EXPECT_EQ(ParseBaudList("115200,1200,56000"), (std::vector<unsigned>{115200, 1200, 56000}));
    for (const std::string bad : {"", "9600,", ",9600", "14400", "96OO", "9600;19200", "9600, 19200", "-9600", "0"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(ParseBaudList(bad), ScanOptionError);
    }
    try {
        ParseBaudList("9600,14400");
        FAIL();
    } catch (const ScanOptionError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "'14400' is not one of the baud rates 1200, 2400, 4800, 9600, 19200, 38400, 56000, 57600, 115200");
    }
}

TEST(ScanPlan, ParsesAddressRanges) {
    struct Good {
        const char* text;
        unsigned first, last;
    };
    for (const Good& good : {Good{"1-247", 1, 247}, {"37", 37, 37}, {"5-5", 5, 5}, {"016-20", 16, 20}}) {
        const AddressRange range = ParseAddressRange(good.text);
        EXPECT_EQ(range.first, good.first) << good.text;
        EXPECT_EQ(range.last, good.last) << good.text;
    }
    struct Bad {
        const char* text;
        const char* message;
    };
    const Bad bad[] = {
        {"0-300", "addresses go from 1 to 247, not '0-300'"},
        {"300-5", "addresses go from 1 to 247, not '300-5'"},
        {"248", "addresses go from 1 to 247, not '248'"},
        {"5-2", "the address range '5-2' ends before it begins"},
        {"", "'' is not an address range such as 1-247"},
        {"1-", "'1-' is not an address range such as 1-247"},
        {"-5", "'-5' is not an address range such as 1-247"},
        {"1-2-3", "'1-2-3' is not an address range such as 1-247"},
        {"a-b", "'a-b' is not an address range such as 1-247"},
        {"99999999999", "'99999999999' is not an address range such as 1-247"},
    };
    for (const Bad& b : bad) {
        try {
            ParseAddressRange(b.text);
            ADD_FAILURE() << b.text;
        } catch (const ScanOptionError& error) {
            EXPECT_EQ(std::string(error.what()), b.message);
        }
    }
}

}  // namespace
}  // namespace bldcfg
