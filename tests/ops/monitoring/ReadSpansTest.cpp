#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "ops/monitoring/ReadSpans.h"

namespace bldcfg {
namespace {

struct SpanCase {
    std::string name;
    WordSet words;
    std::vector<ReadSpan> spans;
};

WordSet Words(std::initializer_list<std::size_t> words) {
    WordSet set = 0;
    for (const std::size_t word : words) set |= WordBit(word);
    return set;
}

// Nine registers between two runs cost 18 bytes of reply, less than a read of its own: one read.
// Ten cost 20, as much as a read: two.
const SpanCase Cases[] = {
    {"Nothing", 0, {}},
    {"FeedbackSpeedAlone", Words({FeedbackSpeed}), {{0x8009, 1}}},
    {"SpeedsAndStatusInOneRead", Words({StatusWord, CommandSpeed, FeedbackSpeed}), {{0x8008, 5}}},
    {"TheCurrentInASecondRead", Words({CommandSpeed, FeedbackSpeed, StatusWord, FeedbackCurrent}), {{0x8008, 5}, {0x801D, 1}}},
    {"NineBetweenAreJoined", Words({ModelCode, 10}), {{0x8000, 11}}},
    {"TenBetweenAreNot", Words({ModelCode, 11}), {{0x8000, 1}, {0x800B, 1}}},
    {"SupplyAndStatus", Words({SupplyVoltage, StatusWord}), {{0x8005, 8}}},
    {"EveryRegisterIsTheBlock", AllWords, {{0x8000, 32}}},
};

class ReadSpansTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(ReadSpansTest, FewestBytesOnTheLine) {
    const std::vector<ReadSpan> spans = ReadSpans(GetParam().words);
    EXPECT_EQ(spans, GetParam().spans);
    const WordSet read = SpanWords(spans);
    EXPECT_EQ(read & GetParam().words, GetParam().words) << "every word asked for is read";
}

// What each set of curves needs: their words and the status word, for the alarm lamps.
TEST(CaptureWordsTest, CurvesAndTheAlarmLamps) {
    EXPECT_EQ(ReadSpans(CaptureWords({})), (std::vector<ReadSpan>{{0x800C, 1}}));
    EXPECT_EQ(ReadSpans(CaptureWords({ParameterId::CommandSpeed, ParameterId::FeedbackSpeed})),
              (std::vector<ReadSpan>{{0x8008, 5}}));
    EXPECT_EQ(ReadSpans(CaptureWords({ParameterId::CommandSpeed, ParameterId::FeedbackSpeed, ParameterId::FeedbackCurrent})),
              (std::vector<ReadSpan>{{0x8008, 5}, {0x801D, 1}}));
    EXPECT_EQ(ReadSpans(CaptureWords({ParameterId::SupplyVoltage, ParameterId::AnalogInputVoltage})),
              (std::vector<ReadSpan>{{0x8005, 8}, {0x801C, 1}}));
}

INSTANTIATE_TEST_SUITE_P(ChannelSets, ReadSpansTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<SpanCase>& info) { return info.param.name; });

}  // namespace
}  // namespace bldcfg
