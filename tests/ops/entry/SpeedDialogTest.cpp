/*
 * Exercises SpeedDialog, which shows speed registers from the parameter image as RPM text and
 * writes them back. EnterSpeed sends one register and lets its echo update the image. Confirm
 * converts every text, stores them all in the image at once, then sends a single request, and a
 * bad text makes it store and send nothing. The analog and PWM dialogs share one register, so each
 * sees the other's values.
 */
#include <gtest/gtest.h>

#include "ops/ParameterTestSupport.h"
#include "ops/entry/SpeedDialog.h"
#include "params/Conversions.h"

namespace bldcfg {
namespace {

using testing::Bytes;
using testing::Hex;

struct SpeedDialogTest : ::testing::Test, testing::LineRig {
    // Dialogs are returned by value and bound to the fixture's link, image and view, so several
    // can share one image.
    SpeedDialog Dialog(const SpeedDialogRegisters& words) { return SpeedDialog(words, link, image, view); }
    void Receive(const Bytes& frame) { Answer(frame); }
};

// The same bytes that the analog and PWM confirm cases expect for 1000 RPM, used as the echo of a
// PWM Enter.
const Bytes SingleWriteEcho = Hex("01 06 80 0D 06 83 73 C8");
// The reply given to the four-speed confirm in the tests below.
const Bytes MultipleWriteEcho = Hex("01 10 80 14 00 04 A8 0E");

TEST_F(SpeedDialogTest, EveryDialogOpensWithZeroBeforeAnythingFilledTheImage) {
    const std::pair<SpeedDialogRegisters, std::size_t> dialogs[] = {
        {AnalogInputSpeeds, 1}, {PwmInputSpeeds, 1}, {InternalSetpointSpeeds, 1},
        {DecodedSegmentSpeeds, 8}, {IndependentSegmentSpeeds, 4}};
    // The number of edits differs by dialog: eight decoded segments, four independent ones, and
    // one for each other dialog.
    for (const auto& [words, edits] : dialogs)
        EXPECT_EQ(Dialog(words).OpeningTexts(), std::vector<std::string>(edits, "0"));
}

TEST_F(SpeedDialogTest, OpeningShowsTheImageWordsInRpm) {
    image[InternalSpeed] = 1667;
    // Raw words show as raw times 3/5, rounded to nearest: 1 and 2 give 1, 3 and 4 give 2, 5 gives
    // 3, 6 gives 4, and 65535 gives 39321.
    for (std::size_t n = 0; n < SegmentCount; ++n) image[SegmentSpeed + n] = static_cast<std::uint16_t>(n);
    image[SegmentSpeed + 7] = 65535;
    // The word eight places after the first segment lies outside the eight-segment dialog and must
    // not appear.
    image[SegmentSpeed + 8] = 5000;  // AnalogInputVoltage: not a segment
    EXPECT_EQ(Dialog(InternalSetpointSpeeds).OpeningTexts(), std::vector<std::string>{"1000"});
    EXPECT_EQ(Dialog(DecodedSegmentSpeeds).OpeningTexts(),
              (std::vector<std::string>{"0", "1", "1", "2", "2", "3", "4", "39321"}));
    EXPECT_EQ(Dialog(IndependentSegmentSpeeds).OpeningTexts(), (std::vector<std::string>{"0", "1", "1", "2"}));
}

TEST_F(SpeedDialogTest, EnterWritesOneRegisterAndTheImageFollowsTheEcho) {
    SpeedDialog dialog = Dialog(DecodedSegmentSpeeds);
    dialog.EnterSpeed(2, "1000");
    ASSERT_EQ(line.sent, std::vector<Bytes>{Hex("01 06 80 16 06 83 03 CF")});
    // Until the echo arrives, both the image and the dialog's text for that speed keep 0.
    EXPECT_EQ(image[SegmentSpeed + 2], 0);
    EXPECT_EQ(dialog.OpeningTexts()[2], "0");

    Receive(Hex("01 06 80 16 06 83 03 CF"));
    EXPECT_EQ(image[SegmentSpeed + 2], 1667);
    EXPECT_EQ(dialog.OpeningTexts()[2], "1000");
}

TEST_F(SpeedDialogTest, EnterAcceptsUpTo39321AndRefusesMore) {
    SpeedDialog dialog = Dialog(AnalogInputSpeeds);
    dialog.EnterSpeed(0, "39321");
    // 39321 RPM is the top of the range and fills the register completely.
    EXPECT_EQ(line.sent.back(), Hex("01 06 80 0D FF FF 30 79"));

    dialog.EnterSpeed(0, "39322");
    // 39322 is refused with a message and no frame, while the earlier write is still owed its
    // echo.
    EXPECT_EQ(line.sent.size(), 1u);
    EXPECT_EQ(view.messages, std::vector<std::string>{"对应的最高转速: 输入值超出范围(0 ~ 39321)"});
    Receive(Hex("01 06 80 0D FF FF 30 79"));  // the echo of the accepted entry
    EXPECT_EQ(image[AnalogPwmMaxSpeed], 65535);

    // Empty text throws instead of producing a refusal message.
    EXPECT_THROW(dialog.EnterSpeed(0, ""), ConversionError);
    EXPECT_EQ(line.sent.size(), 1u);
}

TEST_F(SpeedDialogTest, ConfirmStoresEveryValueThenSendsOneRequest) {
    struct Case {
        const char* dialog;
        SpeedDialogRegisters words;
        std::vector<std::string> texts;
        Bytes frame;
    };
    const Case cases[] = {
        {"analog", AnalogInputSpeeds, {"1000"}, Hex("01 06 80 0D 06 83 73 C8")},
        {"PWM", PwmInputSpeeds, {"1000"}, Hex("01 06 80 0D 06 83 73 C8")},
        {"internal", InternalSetpointSpeeds, {"1000"}, Hex("01 06 80 0E 06 83 83 C8")},
        {"mode 2", IndependentSegmentSpeeds, {"1000", "1000", "1000", "1000"},
         Hex("01 10 80 14 00 04 08 06 83 06 83 06 83 06 83 BD B0")},
        {"mode 1", DecodedSegmentSpeeds, {"0", "100", "200", "300", "400", "500", "600", "700"},
         Hex("01 10 80 14 00 08 10 00 00 00 A7 01 4D 01 F4 02 9B 03 41 03 E8 04 8F 9E 63")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        // The image and the line are reset for each case, and the final Echo frees the link for
        // the next one.
        image = {};
        line.sent.clear();
        SpeedDialog dialog = Dialog(c.words);
        // Single-speed dialogs send one write, and the segment dialogs send one request carrying
        // all of their speeds.
        dialog.Confirm(c.texts);
        EXPECT_EQ(line.sent, std::vector<Bytes>{c.frame});
        // Stored before any echo: reopening shows what was confirmed.
        EXPECT_EQ(dialog.OpeningTexts(), c.texts);
        Echo();
    }
    EXPECT_TRUE(view.messages.empty());
}

// "确定" after an Enter whose echo is still owed: the driver takes both writes in turn and holds
// what was confirmed, and so does the image.
TEST_F(SpeedDialogTest, TheEchoOfAnEarlierEnterDoesNotUndoAConfirm) {
    SpeedDialog dialog = Dialog(IndependentSegmentSpeeds);
    // The Enter's write goes out first and Confirm's request queues behind it. The first Echo
    // answers the Enter, and the 500 RPM it carries must not overwrite the 1000 stored by Confirm.
    dialog.EnterSpeed(1, "500");
    dialog.Confirm({"1000", "1000", "1000", "1000"});
    Echo();
    Receive(MultipleWriteEcho);
    EXPECT_EQ(line.sent.size(), 2u);
    EXPECT_EQ(dialog.OpeningTexts(), std::vector<std::string>(4, "1000"));
}

TEST_F(SpeedDialogTest, ConfirmWithThePortClosedChangesOnlyTheImage) {
    line.open = false;
    // With the link closed, Confirm still stores 3000 RPM as 5000 in the image.
    Dialog(InternalSetpointSpeeds).Confirm({"3000"});
    EXPECT_TRUE(line.sent.empty());
    EXPECT_EQ(image[InternalSpeed], 5000);
}

TEST_F(SpeedDialogTest, AnalogAndPwmDialogsShareTheirRegister) {
    SpeedDialog analog = Dialog(AnalogInputSpeeds);
    SpeedDialog pwm = Dialog(PwmInputSpeeds);
    analog.Confirm({"1200"});
    EXPECT_EQ(pwm.OpeningTexts(), std::vector<std::string>{"1200"});
    Echo();
    pwm.EnterSpeed(0, "1000");
    // The echo of the PWM write updates the shared word, so the analog dialog shows it too.
    Receive(SingleWriteEcho);
    EXPECT_EQ(analog.OpeningTexts(), std::vector<std::string>{"1000"});
}

TEST_F(SpeedDialogTest, OneBadEntryInAMultiSpeedConfirmStoresAndSendsNothing) {
    const ParameterImage before = [] {
        ParameterImage words{};
        for (std::size_t n = 0; n < SegmentCount; ++n) words[SegmentSpeed + n] = 1667;
        return words;
    }();
    for (std::size_t bad : {std::size_t{0}, std::size_t{3}, std::size_t{7}}) {
        SCOPED_TRACE(bad);
        image = before;
        view.messages.clear();
        std::vector<std::string> texts(SegmentCount, "600");

        // Every other text is a valid 600 RPM, so only the entry at the bad index can cause a
        // refusal.
        texts[bad] = "39322";
        Dialog(DecodedSegmentSpeeds).Confirm(texts);
        // The message counts segments from 0 and names the bad one by its index.
        EXPECT_EQ(view.messages, std::vector<std::string>{"第" + std::to_string(bad) + " 段速: 输入值超出范围(0 ~ 39321)"});

        texts[bad] = "";
        EXPECT_THROW(Dialog(DecodedSegmentSpeeds).Confirm(texts), ConversionError);

        EXPECT_EQ(image, before);
        EXPECT_TRUE(line.sent.empty());
    }
}

TEST(SpeedDialogKeys, DigitsBackspaceAndEnterOnly) {
    // Codes 8 and 13 are backspace and carriage return; unlike fields that take a point, this
    // dialog refuses '.'.
    for (char16_t key : {u'0', u'5', u'9', char16_t{8}, char16_t{13}}) EXPECT_TRUE(SpeedDialog::AcceptsKey(key));
    for (char16_t key : {u'.', u'-', u'+', u'a', u' ', char16_t{27}}) EXPECT_FALSE(SpeedDialog::AcceptsKey(key));
}

}  // namespace
}  // namespace bldcfg
