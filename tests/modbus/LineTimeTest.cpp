/*
 * Checks the line-time rules: microsecond rounding, a 3.5-character inter-frame gap that is fixed
 * at 1750 us above 19200 baud, the exchange time-out with its floor plus a 100 ms allowance, and a
 * five-character reply silence of at least 30 ms.
 */
#include <gtest/gtest.h>

#include "modbus/LineTime.h"

namespace bldcfg {
namespace {

using namespace std::chrono_literals;

TEST(LineTime, RoundedUpToTheMicrosecond) {
    EXPECT_EQ(LineTime(69 * BitsPerCharacter, 1200), 575000us);  // the reply to a block read
    EXPECT_EQ(LineTime(8 * BitsPerCharacter, 115200), 695us);
    EXPECT_EQ(LineTime(35, 9600), 3646us);
}

TEST(LineTime, GapIsThreeAndAHalfCharactersAndFixedAbove19200) {
    EXPECT_EQ(InterFrameGap(1200), 29167us);
    EXPECT_EQ(InterFrameGap(9600), 3646us);
    EXPECT_EQ(InterFrameGap(19200), 1823us);
    EXPECT_EQ(InterFrameGap(38400), 1750us);
    EXPECT_EQ(InterFrameGap(115200), 1750us);
}

TEST(LineTime, TimeoutIsTheShortestOrTheExchangePlusTheTurnaroundAllowance) {
    EXPECT_EQ(ExchangeTimeout(8, 69, 9600, 200ms), 200ms);
    EXPECT_EQ(ExchangeTimeout(8, 69, 1200, 200ms), 642ms + 100ms);
    EXPECT_EQ(ExchangeTimeout(8, 69, 2400, 200ms), 321ms + 100ms);
    // 16 characters of 10 bits at 1200 baud take 133.3 ms, which rounds up to 134.
    EXPECT_EQ(ExchangeTimeout(8, 8, 1200, 150ms), 134ms + 100ms);
    EXPECT_EQ(ExchangeTimeout(8, 8, 9600, 150ms), 150ms);
}

TEST(LineTime, SilenceIsFiveCharactersAndAtLeast30Ms) {
    EXPECT_EQ(ReplySilence(115200), 30ms);
    // 50 bits at 1200 baud take 41666.7 us, which rounds up.
    EXPECT_EQ(ReplySilence(1200), 41667us);
}

}  // namespace
}  // namespace bldcfg
