#include "link/LineTime.h"

#include <algorithm>

namespace bldcfg {

int LineTimeMs(int bytes, int baud) {
    const long long bits = static_cast<long long>(bytes) * BitsPerCharacter * 1000;
    return static_cast<int>((bits + baud - 1) / baud);
}

int ReplyTimeoutMs(int requestBytes, int replyBytes, int baud) {
    constexpr int ShortestTimeoutMs = 200;
    constexpr int MarginMs = 50;
    return std::max(ShortestTimeoutMs, LineTimeMs(requestBytes + replyBytes, baud) + MarginMs);
}

}  // namespace bldcfg
