#pragma once
// How long characters take on the serial line, and how long a master waits for a reply.

#include <chrono>

namespace bldcfg {

constexpr int BitsPerCharacter = 10;  // start bit, 8 data bits, stop bit, no parity

// The line time of `bits` at `baud`, rounded up to the microsecond.
std::chrono::microseconds LineTime(long long bits, unsigned baud);

// The reply time-out of one exchange in milliseconds: the longer of 200 ms and the line time of
// the request and its reply plus 50 ms for the driver's turnaround and the system's latency. At
// 1200 baud the reply to a block read alone lasts 575 ms.
int ReplyTimeoutMs(int requestBytes, int replyBytes, unsigned baud);

}  // namespace bldcfg
