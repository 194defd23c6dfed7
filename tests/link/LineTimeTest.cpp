/*
 * Checks that LineTime rounds line time up to whole microseconds and that ReplyTimeoutMs is the
 * larger of 200 ms and the exchange plus 50 ms.
 */
#include <gtest/gtest.h>

#include "link/LineTime.h"

namespace bldcfg {
namespace {

using std::chrono::microseconds;

TEST(LineTime, RoundedUpToTheMicrosecond) {
    EXPECT_EQ(LineTime(69 * BitsPerCharacter, 1200), microseconds(575000));  // the reply to a block read
    EXPECT_EQ(LineTime(8 * BitsPerCharacter, 115200), microseconds(695));
    EXPECT_EQ(LineTime(35, 9600), microseconds(3646));
}

TEST(LineTime, ReplyTimeoutIsTheLongerOf200MsAndTheExchangePlus50Ms) {
    EXPECT_EQ(ReplyTimeoutMs(8, 69, 9600), 200);
    // 77 characters of 10 bits at 1200 baud take 641.7 ms, which rounds up to 642.
    EXPECT_EQ(ReplyTimeoutMs(8, 69, 1200), 642 + 50);
    EXPECT_EQ(ReplyTimeoutMs(8, 69, 2400), 321 + 50);
    EXPECT_EQ(ReplyTimeoutMs(8, 8, 1200), 200);
}

}  // namespace
}  // namespace bldcfg
