/*
 * Derives from bit counts at a baud rate the inter-frame gap, the exchange time-out and the
 * silence that ends a cut-short reply.
 */
#include "modbus/LineTime.h"

#include <algorithm>

namespace bldcfg {
namespace {

constexpr long long InterFrameBits = 35;  // 3.5 characters
constexpr unsigned FixedGapAbove = 19200;
constexpr std::chrono::microseconds FixedGap{1750};
constexpr long long ReplySilenceBits = 5 * BitsPerCharacter;
constexpr std::chrono::milliseconds ShortestReplySilence{30};

}  // namespace

std::chrono::microseconds LineTime(long long bits, unsigned baud) {
    return std::chrono::microseconds((bits * 1000000 + baud - 1) / baud);
}

std::chrono::microseconds InterFrameGap(unsigned baud) {
    // Above 19200 baud the gap is a fixed 1750 µs; at 9600 it is 35 bits, 3646 µs.
    return baud > FixedGapAbove ? FixedGap : LineTime(InterFrameBits, baud);
}

std::chrono::milliseconds ExchangeTimeout(int requestBytes, int replyBytes, unsigned baud,
                                          std::chrono::milliseconds shortest, std::chrono::milliseconds allowance) {
    const auto exchange = LineTime(static_cast<long long>(requestBytes + replyBytes) * BitsPerCharacter, baud);
    return std::max(shortest, std::chrono::ceil<std::chrono::milliseconds>(exchange + allowance));
}

std::chrono::microseconds ReplySilence(unsigned baud) {
    // At 9600 baud 50 bits last 5209 µs, so the 30 ms floor applies; the line time only exceeds it
    // below 1667 baud.
    return std::max<std::chrono::microseconds>(ShortestReplySilence, LineTime(ReplySilenceBits, baud));
}

}  // namespace bldcfg
