#include "ops/monitoring/ReadSpans.h"

#include <algorithm>

namespace bldcfg {

std::vector<ReadSpan> ReadSpans(std::vector<Register> words) {
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    std::vector<ReadSpan> spans;
    for (Register word : words) {
        if (!spans.empty()) {
            ReadSpan& last = spans.back();
            const std::size_t end = last.address - BlockStart + last.count;
            const auto skipped = static_cast<int>(word - end);
            if (2 * skipped < ReadOverheadChars) {
                last.count = static_cast<std::uint16_t>(word + 1 - (last.address - BlockStart));
                continue;
            }
        }
        spans.push_back({RegisterAddress(word), 1});
    }
    return spans;
}

}  // namespace bldcfg
