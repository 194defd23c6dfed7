#include <gtest/gtest.h>

#include "link/LineTime.h"

namespace bldcfg {
namespace {

TEST(LineTime, TenBitsACharacterRoundedUp) {
    EXPECT_EQ(LineTimeMs(69, 1200), 575);  // the reply to a block read
    EXPECT_EQ(LineTimeMs(8, 115200), 1);
    EXPECT_EQ(LineTimeMs(0, 9600), 0);
}

TEST(LineTime, ReplyTimeoutIsTheLongerOf200MsAndTheExchangePlus50Ms) {
    EXPECT_EQ(ReplyTimeoutMs(8, 69, 9600), 200);
    EXPECT_EQ(ReplyTimeoutMs(8, 69, 1200), 642 + 50);
    EXPECT_EQ(ReplyTimeoutMs(8, 69, 2400), 321 + 50);
    EXPECT_EQ(ReplyTimeoutMs(8, 8, 1200), 200);
}

}  // namespace
}  // namespace bldcfg
