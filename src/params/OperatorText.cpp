/*
 * Stores a text as a source or plain words with ordered arguments and extra lines, and renders it
 * recursively through the caller's translate function; Chinese passes the identity function, so it
 * yields the source as written.
 */
#include "params/OperatorText.h"

#include <utility>

namespace bldcfg {

namespace {

std::string WithoutColon(std::string caption) {
    // Strips a trailing half-width colon, then a trailing full-width one.
    for (const std::string colon : {":", "："})
        if (caption.size() >= colon.size() && caption.compare(caption.size() - colon.size(), colon.size(), colon) == 0)
            caption.erase(caption.size() - colon.size());
    return caption;
}

}  // namespace

OperatorText::OperatorText(const char* source) : OperatorText(std::string(source), Kind::Source) {}
OperatorText::OperatorText(std::string text, Kind kind) : text_(std::move(text)), kind_(kind) {}

OperatorText OperatorText::Plain(std::string text) { return OperatorText(std::move(text), Kind::Plain); }
OperatorText OperatorText::CaptionName(const char* caption) { return OperatorText(caption, Kind::CaptionName); }

OperatorText& OperatorText::Arg(std::string plain) { return Arg(Plain(std::move(plain))); }

OperatorText& OperatorText::Arg(OperatorText nested) {
    // Arguments fill markers by position, not by their order in the template: "%2 %1" puts the
    // second argument first.
    arguments_.push_back(std::move(nested));
    return *this;
}

OperatorText& OperatorText::AddLine(OperatorText line) {
    lines_.push_back(std::move(line));
    return *this;
}

// %n is replaced in one pass, so an argument that itself holds "%2" stays as it is.
std::string OperatorText::Render(const Translate& translate) const {
    // Plain text skips translation; a caption is translated before its colon is cut, so the
    // translated colon is the one removed.
    std::string words = kind_ == Kind::Plain ? text_ : translate(text_.c_str());
    if (kind_ == Kind::CaptionName) words = WithoutColon(std::move(words));
    std::string result;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Only %1 to %9 are markers; a marker beyond the arguments, such as %3 with two, is copied
        // as it stands.
        const bool marker = words[i] == '%' && i + 1 < words.size() && words[i + 1] >= '1' && words[i + 1] <= '9';
        const std::size_t argument = marker ? static_cast<std::size_t>(words[i + 1] - '1') : 0;
        if (marker && argument < arguments_.size()) {
            result += arguments_[argument].Render(translate);
            ++i;
        } else {
            result += words[i];
        }
    }
    for (const OperatorText& line : lines_) result += "\n" + line.Render(translate);
    return result;
}

std::string OperatorText::Chinese() const {
    return Render([](const char* source) { return std::string(source); });
}

}  // namespace bldcfg
