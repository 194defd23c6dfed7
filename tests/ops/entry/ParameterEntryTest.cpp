/*
 * Drives ParameterEntry over a fake line rig. Typed text goes through conversion, model capping
 * and range checks into one write frame, and the parameter image takes the value only when that
 * write is echoed. Selections from lists build whole words, and the polarity word changes in the
 * image at once. A write made while another waits for its echo is held until that echo. Refusals
 * reach the view as messages and send nothing, while text that is not a number throws
 * ConversionError.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ops/entry/EntryValues.h"
#include "ops/entry/ParameterEntry.h"
#include "params/Conversions.h"
#include "ops/ParameterTestSupport.h"

namespace bldcfg {
namespace {

using testing::Bytes;
using testing::WriteFrame;

struct Rig : testing::LineRig {
    // Built after the LineRig base, so link, image and view exist when the entry binds to them.
    ParameterEntry entry{link, image, view};
};

struct EntryCase {
    EntryField field;
    const char* text;
    std::size_t word;
    // The raw word expected on the line and, after the echo, in the image.
    std::uint16_t sent;
};

TEST(ParameterEntry, EnterSendsTheConvertedValueAndTheImageTakesItOnTheEcho) {
    // Speeds scale by 5/3 and round: 3000 RPM gives 5000 and 1 gives 2. Times take one decimal and
    // go out as tenths, and current limits go out as hundredths of an ampere. Over-current times
    // map 5 to 2 and 131071 to 65535.
    const EntryCase cases[] = {
        {EntryField::CurrentLimitGain, "123", CurrentLimitGain, 123},
        {EntryField::SpeedKp, "0", SpeedKp, 0},
        {EntryField::SpeedKi, "65535", SpeedKi, 65535},
        {EntryField::SpeedLimit, "3000", SpeedLimit, 5000},
        {EntryField::SpeedLimit, "1", SpeedLimit, 2},
        {EntryField::SpeedLimit, "1000", SpeedLimit, 1667},
        {EntryField::ThresholdSpeed, "39321", ThresholdSpeed, 65535},
        {EntryField::AccelTime, "1.5", AccelTime, 15},
        {EntryField::AccelTime, "0.25", AccelTime, 2},  // halves go to the even neighbour
        {EntryField::AccelTime, "0.75", AccelTime, 8},
        {EntryField::DecelTime, "6553.5", DecelTime, 65535},
        {EntryField::OverCurrentTime, "5", OverCurrentTime, 2},
        {EntryField::OverCurrentTime, "10", OverCurrentTime, 5},
        {EntryField::OverCurrentTime, "131071", OverCurrentTime, 65535},
        {EntryField::CurrentLimit, "3.5", CurrentLimit, 350},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh rig for each case keeps the image at zero and the line empty.
        Rig rig;
        rig.entry.EnterPressed(c.field, c.text);
        ASSERT_EQ(rig.line.sent, std::vector<Bytes>{WriteFrame(RegisterAddress(c.word), c.sent)});
        EXPECT_EQ(rig.image[c.word], 0) << "the image waits for the echo";
        rig.Echo();
        EXPECT_EQ(rig.image[c.word], c.sent);
        EXPECT_TRUE(rig.view.messages.empty());
    }
}

TEST(ParameterEntry, KeyFilterDiscardsWhatTheFieldDoesNotTakeAndEnterSends) {
    Rig rig;
    for (EntryField field : {EntryField::CurrentLimit, EntryField::AccelTime, EntryField::DecelTime}) EXPECT_TRUE(TakesPoint(field));
    for (EntryField field : {EntryField::SpeedKp, EntryField::SpeedLimit, EntryField::OverCurrentTime, EntryField::ThresholdSpeed})
        EXPECT_FALSE(TakesPoint(field));

    for (char16_t typed : {u'a', u'-', u' ', u'.'}) {
        char16_t key = typed;
        // A refused key comes back as 0 through its reference, so the caller can see it was
        // discarded; an accepted key comes back unchanged. Neither one sends anything.
        rig.entry.KeyPress(EntryField::SpeedKp, key, "12");
        EXPECT_EQ(key, 0);
    }
    char16_t point = u'.';
    rig.entry.KeyPress(EntryField::AccelTime, point, "1");
    EXPECT_EQ(point, u'.');
    char16_t digit = u'7';
    rig.entry.KeyPress(EntryField::SpeedLimit, digit, "300");
    EXPECT_EQ(digit, u'7');
    EXPECT_TRUE(rig.line.sent.empty()) << "only Enter acts";

    char16_t enter = EnterKey;
    // Enter sends the field's whole text to register 0x8011, with 3000 RPM becoming 5000.
    rig.entry.KeyPress(EntryField::SpeedLimit, enter, "3000");
    EXPECT_EQ(rig.line.sent, std::vector<Bytes>{WriteFrame(0x8011, 5000)});
}

struct CapCase {
    std::uint16_t modelCode;
    const char* text;
    const char* message;  // empty: none
    std::uint16_t sent;
};

TEST(ParameterEntry, CurrentLimitIsCappedByModelWithTheMessageBeforeSending) {
    const CapCase cases[] = {
        {0x0100, "25", "最大保护电流20A", 2000},
        {0x0100, "20", "", 2000},
        {0x0200, "10.01", "最大保护电流10A", 1000},
        {0x0500, "25", "最大保护电流20A", 2000},
        {0x0600, "30", "", 3000},
        {0x0000, "25", "最大保护电流10A", 1000},  // before any read or load
        {0x0000, "10", "", 1000},
        // Values that do not fit the register are capped too, not wrapped.
        {0x0000, "700", "最大保护电流10A", 1000},
        {0x0000, "655.36", "最大保护电流10A", 1000},
        {0x0300, "1e30", "最大保护电流20A", 2000},
    };
    for (const CapCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.modelCode) + " " + c.text);
        Rig rig;
        // The model word chooses the cap: 0x0100, 0x0300 and 0x0500 allow 20 A, 0x0200 and 0x0000
        // allow 10 A, and 0x0600 has none.
        rig.image[ModelCode] = c.modelCode;
        // 99 marks that no message was opened; the callback records how many frames had gone out
        // while the message was showing.
        std::size_t sentWhileMessageOpen = 99;
        rig.view.whileMessageOpen = [&](const std::string&) { sentWhileMessageOpen = rig.line.sent.size(); };
        // Capping comes before the register check, so text far past the register, such as 700 or
        // 1e30, still sends the cap.
        rig.entry.EnterPressed(EntryField::CurrentLimit, c.text);
        ASSERT_EQ(rig.line.sent, std::vector<Bytes>{WriteFrame(0x8002, c.sent)});
        // An empty message text means no cap applied, which is tested through its first character.
        if (*c.message) {
            EXPECT_EQ(rig.view.messages, std::vector<std::string>{c.message});
            // No frame had been sent while the message was open, so the warning comes before the
            // write.
            EXPECT_EQ(sentWhileMessageOpen, 0u);
        } else {
            EXPECT_TRUE(rig.view.messages.empty());
        }
        rig.Echo();
        EXPECT_EQ(rig.image[CurrentLimit], c.sent);
    }
}

struct RefusedCase {
    EntryField field;
    const char* text;
    const char* message;
};

TEST(ParameterEntry, ValueThatDoesNotFitItsRegisterIsRefusedNotWrapped) {
    const RefusedCase cases[] = {
        {EntryField::SpeedKp, "70000", "速度比例: 输入值超出范围(0 ~ 65535)"},
        {EntryField::CurrentLimitGain, "65536", "限流增益: 输入值超出范围(0 ~ 65535)"},
        {EntryField::SpeedKi, "-1", "速度积分: 输入值超出范围(0 ~ 65535)"},
        {EntryField::SpeedLimit, "39322", "速度限制: 输入值超出范围(0 ~ 39321)"},
        {EntryField::ThresholdSpeed, "-1", "门限速度: 输入值超出范围(0 ~ 39321)"},
        {EntryField::OverCurrentTime, "131072", "过流时间: 输入值超出范围(0 ~ 131071)"},
        {EntryField::OverCurrentTime, "-1", "过流时间: 输入值超出范围(0 ~ 131071)"},
        {EntryField::AccelTime, "6553.6", "加速时间: 输入值超出范围(0 ~ 6553.5)"},
        {EntryField::DecelTime, "1e300", "减速时间: 输入值超出范围(0 ~ 6553.5)"},
        {EntryField::CurrentLimit, "655.36", "电流限制: 输入值超出范围(0 ~ 655.35)"},  // model without a cap
        {EntryField::CurrentLimit, "-0.01", "电流限制: 输入值超出范围(0 ~ 655.35)"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.text);
        Rig rig;
        // Model 0x0600 has no current cap, so CurrentLimit reaches the register check. Each
        // message names the field's caption and its range in the typed unit, with 655.35 A being
        // 65535 hundredths.
        rig.image[ModelCode] = 0x0600;
        rig.entry.EnterPressed(c.field, c.text);
        EXPECT_TRUE(rig.line.sent.empty());
        EXPECT_EQ(rig.view.messages, std::vector<std::string>{c.message});
    }
}

TEST(ParameterEntry, TextThatIsNotANumberSendsAndRecordsNothing) {
    const std::pair<EntryField, const char*> cases[] = {
        {EntryField::SpeedKp, ""}, {EntryField::SpeedLimit, ""}, {EntryField::CurrentLimit, "."},
        {EntryField::AccelTime, "1.2.3"}, {EntryField::DecelTime, ""}, {EntryField::OverCurrentTime, "12a"},
    };
    for (const auto& [field, text] : cases) {
        SCOPED_TRACE(text);
        Rig rig;
        // A write still waiting for its echo keeps its pending value.
        rig.entry.EnterPressed(EntryField::CurrentLimitGain, "5");
        // The throw comes before anything is sent or shown. The later echo commits only the gain
        // and leaves every other word at zero.
        EXPECT_THROW(rig.entry.EnterPressed(field, text), ConversionError);
        EXPECT_EQ(rig.line.sent.size(), 1u);
        EXPECT_TRUE(rig.view.messages.empty());
        rig.Echo();
        EXPECT_EQ(rig.image, [] { ParameterImage expected{}; expected[CurrentLimitGain] = 5; return expected; }());
    }
}

TEST(ParameterEntry, MotorWordFromBothListsAndNothingWithoutBothSelections) {
    Rig rig;
    // In both calls the high byte equals the first index, and the low byte is the number shown in
    // the second list's item, 5 and then 10.
    rig.entry.SelectMotorConfig(2, 3);  // "Deg_300", "5对极"
    EXPECT_EQ(rig.line.sent.back(), WriteFrame(0x800F, 0x0205));
    rig.Echo();
    EXPECT_EQ(rig.image[MotorConfig], 0x0205);
    rig.entry.SelectMotorConfig(3, 5);  // "Deg_240", "10对极"
    // This second selection goes out at once because the first write was already echoed.
    EXPECT_EQ(rig.line.sent.back(), WriteFrame(0x800F, 0x030A));

    // An index of -1 means one list has nothing selected, and neither call sends.
    rig.entry.SelectMotorConfig(-1, 3);
    rig.entry.SelectMotorConfig(2, -1);
    EXPECT_EQ(rig.line.sent.size(), 2u);
}

TEST(ParameterEntry, InputModeIsDeferredUntilTheEchoAndNoSelectionSendsNothing) {
    Rig rig;
    rig.entry.SelectInputMode(2);  // "内部给定"
    EXPECT_EQ(rig.line.sent, std::vector<Bytes>{WriteFrame(0x8010, 2)});
    EXPECT_EQ(rig.image[InputMode], 0);
    rig.Echo();
    EXPECT_EQ(rig.image[InputMode], 2);

    rig.entry.EnterPressed(EntryField::CurrentLimitGain, "9");
    // With the gain write still owed, a -1 selection queues nothing and leaves the gain's pending
    // value alone.
    rig.entry.SelectInputMode(-1);
    EXPECT_EQ(rig.line.sent.size(), 2u);
    rig.Echo();
    EXPECT_EQ(rig.image[CurrentLimitGain], 9) << "the pending value of the gain is kept";
    EXPECT_EQ(rig.image[InputMode], 2);
}

TEST(ParameterEntry, PolarityBitChangesInTheImageAtOnceAndTheWholeWordIsSent) {
    Rig rig;
    // Enable is bit 0, brake is bit 1 and direction is bit 2 of the polarity word; index 1 sets
    // its bit and index 0 clears it.
    rig.entry.SelectEnablePolarity(1);  // "高电平有效"
    EXPECT_EQ(rig.image[SignalPolarity], 0x0001);
    rig.entry.SelectBrakePolarity(1);  // "低电平刹车"
    EXPECT_EQ(rig.image[SignalPolarity], 0x0003);
    rig.entry.SelectDirectionPolarity(0);  // "低电平正转"
    EXPECT_EQ(rig.image[SignalPolarity], 0x0003);
    for (int echo = 0; echo < 3; ++echo) rig.Echo();  // each write waits for the echo before it
    // The three writes go to 0x801E one per echo, and each carries the whole word.
    EXPECT_EQ(rig.line.sent, (std::vector<Bytes>{WriteFrame(0x801E, 0x0001), WriteFrame(0x801E, 0x0003),
                                                 WriteFrame(0x801E, 0x0003)}));

    rig.image[SignalPolarity] = 0xFF01;  // bits the lists do not show go back as they are
    rig.entry.SelectBrakePolarity(1);
    rig.entry.SelectEnablePolarity(0);
    rig.entry.SelectDirectionPolarity(1);
    // Starting from 0xFF01, brake sets bit 1 (0xFF03), enable clears bit 0 (0xFF02) and direction
    // sets bit 2 (0xFF06). The high byte passes through unchanged.
    EXPECT_EQ(rig.image[SignalPolarity], 0xFF06);
    for (int echo = 0; echo < 3; ++echo) rig.Echo();
    EXPECT_EQ(rig.line.sent.back(), WriteFrame(0x801E, 0xFF06));
}

// Writes made one after the other go out one after the other; each echo commits its own value,
// and a polarity is in the image at once.
TEST(ParameterEntry, EachWriteIsCommittedByItsOwnEcho) {
    Rig rig;
    // The gain write holds the line, so the polarity write queues even though the image already
    // shows its bit.
    rig.entry.EnterPressed(EntryField::CurrentLimitGain, "5");
    rig.entry.SelectEnablePolarity(1);
    EXPECT_EQ(rig.image[SignalPolarity], 0x0001);
    EXPECT_EQ(rig.line.sent.size(), 1u);
    rig.Echo();
    EXPECT_EQ(rig.image[CurrentLimitGain], 5);
    EXPECT_EQ(rig.line.sent.back(), WriteFrame(0x801E, 0x0001));
    // The second echo commits the polarity write, and nothing else is queued.
    rig.Echo();
    EXPECT_EQ(rig.line.sent.size(), 2u);
}

}  // namespace
}  // namespace bldcfg
