/*
 * Turns the core's operator messages into warnings on stderr. A message whose Chinese text exactly
 * matches an entry in the table is shown as that entry's English text; any other message is passed
 * through as it came.
 */
#include "cli/StderrView.h"

#include <QString>

#include <utility>

#include "cli/Output.h"

namespace bldcfg {
namespace {

// The core's messages that reach this view, in the program's language.
const std::pair<const char*, const char*> EnglishMessages[] = {
    {"返回帧格式错误!", "the echo of a write failed its CRC check"},
    {"接收校验错", "the echo of a multiple write failed its CRC check"},
    {"通信超时", "no reply from the driver"},
};

}  // namespace

void StderrView::ShowMessage(const OperatorText& text) {
    const std::string chinese = text.Chinese();
    for (const auto& [core, english] : EnglishMessages) {
        if (chinese == core) {
            Output::Warn(QString::fromUtf8(english));
            return;
        }
    }
    Output::Warn(QString::fromStdString(chinese));
}

}  // namespace bldcfg
