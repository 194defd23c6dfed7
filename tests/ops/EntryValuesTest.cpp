/*
 * Checks which keys an entry field lets through, and how a typed speed becomes a register value or
 * is refused with a range message on the view.
 */
#include <gtest/gtest.h>

#include "fakes/Fakes.h"
#include "ops/EntryValues.h"
#include "params/Conversions.h"

namespace bldcfg {
namespace {

TEST(KeyFilter, DigitsBackspaceEnterAndThePointWhereAllowed) {
    for (char16_t key : {u'0', u'9', BackspaceKey, EnterKey}) EXPECT_TRUE(IsAcceptedKey(key, false));
    for (char16_t key : {u'a', u'-', u' ', u'.', u',', char16_t{27}, char16_t{9}}) EXPECT_FALSE(IsAcceptedKey(key, false));
    EXPECT_TRUE(IsAcceptedKey(u'.', true));
}

TEST(SpeedEntry, ConvertsAndRefusesWhatDoesNotFit) {
    testing::FakeView view;
    EXPECT_EQ(SpeedEntry("1000", view), 1667);
    EXPECT_EQ(SpeedEntry("39321", view), 65535);
    // 39322 is one past the top that maps to 65535; it and -1 each show the message once, while
    // empty text throws instead.
    EXPECT_EQ(SpeedEntry("39322", view), std::nullopt);
    EXPECT_EQ(SpeedEntry("-1", view), std::nullopt);
    EXPECT_EQ(view.messages, std::vector<std::string>(2, "输入值超出范围(0 ~ 39321)"));
    EXPECT_THROW(SpeedEntry("", view), ConversionError);
}

}  // namespace
}  // namespace bldcfg
