/*
 * Checks the entry helpers on their own: the key filter, the RPM conversion that reports refusals
 * to a fake view, and ConvertEntry. ConvertEntry's EntryValue carries either the raw word or the
 * largest text the field accepts, plus an optional cap that depends on the model.
 */
#include <gtest/gtest.h>

#include "fakes/Fakes.h"
#include "ops/entry/EntryValues.h"
#include "params/Conversions.h"
#include "params/ParameterTable.h"

namespace bldcfg {
namespace {

TEST(KeyFilter, DigitsBackspaceEnterAndThePointWhereAllowed) {
    for (char16_t key : {u'0', u'9', BackspaceKey, EnterKey}) EXPECT_TRUE(IsAcceptedKey(key, false));
    // Character codes 27 and 9 are escape and tab. The point is refused while the second argument
    // is false.
    for (char16_t key : {u'a', u'-', u' ', u'.', u',', char16_t{27}, char16_t{9}}) EXPECT_FALSE(IsAcceptedKey(key, false));
    EXPECT_TRUE(IsAcceptedKey(u'.', true));
}

TEST(SpeedEntry, ConvertsAndRefusesWhatDoesNotFit) {
    testing::FakeView view;
    // 1000 RPM becomes 1667, and 39321 becomes 65535, the full register; 39322 would go past it.
    EXPECT_EQ(SpeedEntry("1000", "内部给定：", view), 1667);
    EXPECT_EQ(SpeedEntry("39321", "内部给定：", view), 65535);
    EXPECT_EQ(SpeedEntry("39322", "内部给定：", view), std::nullopt);
    EXPECT_EQ(SpeedEntry("-1", "内部给定：", view), std::nullopt);
    // Each refusal shows one message, and both messages carry the same range whatever value was
    // typed.
    EXPECT_EQ(view.messages, std::vector<std::string>(2, "内部给定: 输入值超出范围(0 ~ 39321)"))
        << "the caption without its colon";
    EXPECT_THROW(SpeedEntry("", "内部给定：", view), ConversionError);
}

// The result that the window turns into its messages and the command line into its own.
TEST(ConvertEntry, RefusalNamesTheLargestValueInTheUnitAndTheCapItsModel) {
    // With no raw word, largest gives the limit as the operator types it (131071 here), and there
    // is no cap.
    const EntryValue refused = ConvertEntry(Parameter(ParameterId::OverCurrentTime), "131072", 0x0100);
    EXPECT_EQ(refused.raw, std::nullopt);
    EXPECT_EQ(refused.largest, "131071");
    EXPECT_EQ(refused.cap, std::nullopt);

    const EntryValue capped = ConvertEntry(Parameter(ParameterId::CurrentLimit), "25", 0x0100);
    EXPECT_EQ(capped.raw, 2000);
    ASSERT_TRUE(capped.cap);
    EXPECT_EQ(capped.cap->largest, 2000);
    EXPECT_STREQ(capped.cap->message, "最大保护电流20A");

    // Model 0x0600 leaves 25 A uncapped, so it is sent as 2500.
    EXPECT_EQ(ConvertEntry(Parameter(ParameterId::CurrentLimit), "25", 0x0600).raw, 2500);
    EXPECT_EQ(ConvertEntry(Parameter(ParameterId::CurrentLimit), "25", 0x0600).cap, std::nullopt);
    // Only the current limit has a cap, whatever the model.
    EXPECT_EQ(ConvertEntry(Parameter(ParameterId::SpeedKp), "2000", 0x0000).raw, 2000);
    // A comma is not taken as a decimal separator.
    EXPECT_THROW(ConvertEntry(Parameter(ParameterId::AccelTime), "1,5", 0), ConversionError);
}

}  // namespace
}  // namespace bldcfg
