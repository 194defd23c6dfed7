/*
 * Turns bit counts into line time and a reply time-out.
 */
#include "link/LineTime.h"

#include <algorithm>

namespace bldcfg {

std::chrono::microseconds LineTime(long long bits, unsigned baud) {
    // Adding baud − 1 before dividing rounds up: 10 bits at 9600 baud give 1042 µs, not 1041.
    return std::chrono::microseconds((bits * 1000000 + baud - 1) / baud);
}

int ReplyTimeoutMs(int requestBytes, int replyBytes, unsigned baud) {
    constexpr int ShortestTimeoutMs = 200;
    constexpr std::chrono::milliseconds Margin{50};
    const auto exchange = LineTime(static_cast<long long>(requestBytes + replyBytes) * BitsPerCharacter, baud);
    return std::max(ShortestTimeoutMs, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(exchange + Margin).count()));
}

}  // namespace bldcfg
