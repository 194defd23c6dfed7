/*
 * Checks how OperatorText builds operator messages from a source template with numbered markers.
 * Arg supplies the arguments in order, Chinese() fills the source text, and Render passes each
 * template through a translation function before filling it. English maps four sources and returns
 * any other unchanged, so it shows which parts of a message are translated and which are inserted
 * verbatim.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "params/OperatorText.h"

namespace bldcfg {
namespace {

// A translation that knows three texts and leaves every other source as it is, as Qt does.
std::string English(const char* source) {
    static const std::map<std::string, std::string> words = {
        {"输入值超出范围(0 ~ %1)", "Out of range (0 ~ %1)"},
        {"%1: 写入 %2, 读回 %3", "%1: wrote %2, read back %3"},
        {"速度限制:", "Speed limit:"},
        {"上传校验失败:", "Upload check failed:"},
    };
    const auto found = words.find(source);
    return found == words.end() ? source : found->second;
}

TEST(OperatorTextTest, ArgumentsFillTheTranslatedTemplate) {
    // QT_TRANSLATE_NOOP only marks the literal for Qt's translation tools under the given context;
    // the text passed in is the source template itself.
    OperatorText range(QT_TRANSLATE_NOOP("OperatorText", "输入值超出范围(0 ~ %1)"));
    range.Arg(std::string("39321"));
    EXPECT_EQ(range.Chinese(), "输入值超出范围(0 ~ 39321)");
    EXPECT_EQ(range.Render(English), "Out of range (0 ~ 39321)");
}

TEST(OperatorTextTest, NestedTextsAndLinesAreTranslatedInTurnAndPlainOnesAreNot) {
    OperatorText report("上传校验失败:");
    // The nested template is translated as a whole. CaptionName translates its text and then trims
    // the colon, while Plain inserts the same source untouched. So the English line has "Speed
    // limit" in the first slot but the source text in the second, and AddLine joins with a
    // newline.
    report.AddLine(OperatorText("%1: 写入 %2, 读回 %3")
                       .Arg(OperatorText::CaptionName("速度限制:"))
                       .Arg(OperatorText::Plain("速度限制:"))  // plain: kept exactly
                       .Arg(std::string("1000 RPM")));
    EXPECT_EQ(report.Chinese(), "上传校验失败:\n速度限制: 写入 速度限制:, 读回 1000 RPM");
    EXPECT_EQ(report.Render(English), "Upload check failed:\nSpeed limit: wrote 速度限制:, read back 1000 RPM");
}

// Arguments fill markers by their order of arrival, the first Arg going to %1. Inserted text is
// not scanned again. A marker with no argument, %0, and a percent sign without a digit all stay as
// written.
TEST(OperatorTextTest, MarkersAreFilledOnceAndUnfilledOnesStay) {
    const struct {
        const char* source;
        std::vector<std::string> arguments;
        const char* expected;
    } cases[] = {
        {"%2 then %1", {"a", "b"}, "b then a"},
        {"%1", {"%2"}, "%2"},          // an argument's own marker is not expanded
        {"%1 and %2", {"a"}, "a and %2"},
        {"100% %", {"x"}, "100% %"},   // a percent sign without a digit is text
        {"%0 %1", {"x"}, "%0 x"},
    };
    for (const auto& c : cases) {
        OperatorText text(c.source);
        for (const std::string& argument : c.arguments) text.Arg(argument);
        EXPECT_EQ(text.Chinese(), c.expected) << c.source;
    }
}

// Both the full-width and the ASCII colon are trimmed. Under Render the colon is removed after
// translation, so the translated caption loses its colon too.
TEST(OperatorTextTest, CaptionNameDropsEitherColonAfterTranslation) {
    EXPECT_EQ(OperatorText::CaptionName("门限速度：").Chinese(), "门限速度");
    EXPECT_EQ(OperatorText::CaptionName("速度限制:").Chinese(), "速度限制");
    EXPECT_EQ(OperatorText::CaptionName("速度限制:").Render(English), "Speed limit");
}

}  // namespace
}  // namespace bldcfg
