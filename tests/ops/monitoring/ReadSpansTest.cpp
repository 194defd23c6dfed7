#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ops/monitoring/ReadSpans.h"

namespace bldcfg {
namespace {

struct SpanCase {
    std::string name;
    std::vector<Register> words;
    std::vector<ReadSpan> spans;
};

std::vector<Register> EveryWord() {
    std::vector<Register> words;
    for (std::size_t word = 0; word < BlockWords; ++word) words.push_back(Register(word));
    return words;
}

// Nine registers between two runs cost 18 bytes of reply, less than a read of its own: one read.
// Ten cost 20, as much as a read: two.
const SpanCase Cases[] = {
    {"Nothing", {}, {}},
    {"FeedbackSpeedAlone", {FeedbackSpeed}, {{0x8009, 1}}},
    {"SpeedsAndStatusInOneRead", {StatusWord, CommandSpeed, FeedbackSpeed}, {{0x8008, 5}}},
    {"TheCurrentInASecondRead", {CommandSpeed, FeedbackSpeed, StatusWord, FeedbackCurrent}, {{0x8008, 5}, {0x801D, 1}}},
    {"RepeatsCountOnce", {FeedbackCurrent, FeedbackSpeed, FeedbackCurrent}, {{0x8009, 1}, {0x801D, 1}}},
    {"NineBetweenAreJoined", {ModelCode, Register(10)}, {{0x8000, 11}}},
    {"TenBetweenAreNot", {ModelCode, Register(11)}, {{0x8000, 1}, {0x800B, 1}}},
    {"SupplyAndStatus", {SupplyVoltage, StatusWord}, {{0x8005, 8}}},
    {"EveryRegisterIsTheBlock", EveryWord(), {{0x8000, 32}}},
};

class ReadSpansTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(ReadSpansTest, FewestBytesOnTheLine) { EXPECT_EQ(ReadSpans(GetParam().words), GetParam().spans); }

INSTANTIATE_TEST_SUITE_P(ChannelSets, ReadSpansTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<SpanCase>& info) { return info.param.name; });

}  // namespace
}  // namespace bldcfg
