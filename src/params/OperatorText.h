#pragma once
// A text for the operator. The program's texts are written in Chinese, and the window shows them in
// the operator's language by looking up that Chinese source text in its translation. So a text
// travels as its source, a template with %1, %2 … where something varies, and its arguments, and is
// put into words only where it is shown. An argument is plain (a number, a file name, a reason from
// the system) or a text of its own, translated in turn; further lines can follow the first.

#include <functional>
#include <string>
#include <vector>

// Qt's marker of a translatable source text, for the code that includes no Qt header: lupdate finds
// every text marked with it. The definition is Qt's own, so either may come first.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

namespace bldcfg {

// The translation context of every text below the window.
constexpr const char* OperatorTextContext = "OperatorText";

class OperatorText {
public:
    // Maps a source text to the operator's language.
    using Translate = std::function<std::string(const char* source)>;

    // A source text, marked QT_TRANSLATE_NOOP("OperatorText", "…").
    OperatorText(const char* source);  // NOLINT: implicit, a plain message reads as its source
    // Text that is the same in every language.
    static OperatorText Plain(std::string text);
    // A caption of the window without its colon, half or full width, taken off after translation:
    // "速度限制:" is "速度限制", "Speed limit:" is "Speed limit".
    static OperatorText CaptionName(const char* caption);

    // Fills the next %n: %1 with the first argument, %2 with the second …
    OperatorText& Arg(std::string plain);
    OperatorText& Arg(OperatorText nested);
    // A bare literal could be either: the caller says which.
    OperatorText& Arg(const char*) = delete;
    // A line under the text, after a line break.
    OperatorText& AddLine(OperatorText line);

    std::string Render(const Translate& translate) const;
    // In the source language, as written.
    std::string Chinese() const;

private:
    enum class Kind { Source, Plain, CaptionName };
    OperatorText(std::string text, Kind kind);

    std::string text_;
    Kind kind_;
    std::vector<OperatorText> arguments_;
    std::vector<OperatorText> lines_;
};

}  // namespace bldcfg
