#pragma once
// How long frames take on the serial line, and how long a master waits for a reply.

namespace bldcfg {

constexpr int BitsPerCharacter = 10;  // start bit, 8 data bits, stop bit, no parity

// Milliseconds that `bytes` characters take at `baud`, rounded up.
int LineTimeMs(int bytes, int baud);

// The reply time-out of one exchange: the longer of 200 ms and the line time of the request and
// its reply plus 50 ms for the driver's turnaround and the system's latency. At 1200 baud the
// reply to a block read alone lasts 575 ms.
int ReplyTimeoutMs(int requestBytes, int replyBytes, int baud);

}  // namespace bldcfg
