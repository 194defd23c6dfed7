/*
 * Checks how parameter images are compared. VerifyUpload lists the registers whose read-back
 * differs from what was written, in upload order, and names the setting that differs inside a
 * shared register. DifferingSettings compares settings field by field. Each case starts from the
 * image Uploaded builds and changes only a word or two, so every reported entry traces back to
 * those changes. Measured or monitored words must never appear in either result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ops/files/SettingsComparison.h"

namespace bldcfg {
namespace {

// Turns a result into setting names, so one expectation can check the whole list and its order.
std::vector<std::string> Names(const std::vector<const ParameterInfo*>& parameters) {
    std::vector<std::string> names;
    for (const ParameterInfo* p : parameters) names.push_back(p->name);
    return names;
}

// Each word gets its own value, 100 plus its index, so a mismatch's written value points to its
// word; the two shared registers get fixed bit patterns instead.
ParameterImage Uploaded() {
    ParameterImage image{};
    for (std::size_t i = 0; i < BlockWords; ++i) image[i] = static_cast<std::uint16_t>(100 + i);
    image[MotorConfig] = 0x0104;
    image[SignalPolarity] = 0x0001;
    return image;
}

TEST(VerifyUpload, ListsEveryRegisterThatReadsBackOtherwiseInUploadOrder) {
    ParameterImage readBack = Uploaded();
    EXPECT_TRUE(VerifyUpload(Uploaded(), readBack).empty());

    // The words are changed in the reverse of upload order, so the expected order shows that the
    // result follows the upload.
    readBack[ThresholdSpeed] = 1;
    readBack[CurrentLimitGain] = 2;
    const std::vector<UploadMismatch> mismatches = VerifyUpload(Uploaded(), readBack);
    ASSERT_EQ(mismatches.size(), 2u);
    EXPECT_EQ(mismatches[0].address, 0x8001);
    EXPECT_STREQ(mismatches[0].parameter->name, "current-limit-gain");
    EXPECT_EQ(mismatches[0].written, 101);
    EXPECT_EQ(mismatches[0].readBack, 2);
    EXPECT_EQ(mismatches[1].address, 0x801F);
    EXPECT_EQ(mismatches[1].word, ThresholdSpeed);
}

TEST(VerifyUpload, NamesTheSettingThatDiffersInASharedRegisterAndSkipsMeasuredWords) {
    struct Case {
        Register word;
        std::uint16_t readBack;
        const char* named;  // nullptr: no mismatch
    };
    const Case cases[] = {
        {MotorConfig, 0x0108, "pole-pairs"},
        {MotorConfig, 0x0004, "hall-angle"},
        {MotorConfig, 0x1104, "hall-angle"},  // only bits no setting shows: the register's first setting
        {SignalPolarity, 0x0003, "brake-polarity"},
        {AnalogInputVoltage, 7, nullptr},  // measured by the driver, never kept
        {FeedbackCurrent, 7, nullptr},
        {StatusWord, 0x0040, nullptr},  // not uploaded
    };
    // Each case starts from a fresh matching image, so only the one changed word can differ.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.readBack);
        ParameterImage readBack = Uploaded();
        readBack[c.word] = c.readBack;
        const std::vector<UploadMismatch> mismatches = VerifyUpload(Uploaded(), readBack);
        if (!c.named) {
            EXPECT_TRUE(mismatches.empty());
            continue;
        }
        ASSERT_EQ(mismatches.size(), 1u);
        EXPECT_STREQ(mismatches[0].parameter->name, c.named);
        EXPECT_EQ(mismatches[0].readBack, c.readBack);
    }
}

TEST(DifferingSettings, ComparesSettingsFieldByFieldAndIgnoresMonitoredValues) {
    ParameterImage driver = Uploaded();
    driver[FeedbackSpeed] = 5;
    driver[SupplyVoltage] = 5;
    EXPECT_TRUE(DifferingSettings(Uploaded(), driver).empty());

    // 0x0001 to 0x0006 flips three low bits, and three polarity settings are reported.
    driver[SignalPolarity] = 0x0006;
    driver[SegmentSpeed + 3] = 0;
    EXPECT_EQ(Names(DifferingSettings(Uploaded(), driver)),
              (std::vector<std::string>{"segment-speed-3", "enable-polarity", "brake-polarity", "direction-polarity"}));
}

}  // namespace
}  // namespace bldcfg
