#pragma once
// How long characters take on the serial line, and the times of the line rule: how long the
// master waits for a reply, when a reply that stopped arriving has ended, and how long the line
// must be quiet before the next frame.

#include <chrono>

namespace bldcfg {

constexpr int BitsPerCharacter = 10;  // start bit, 8 data bits, stop bit, no parity

// What the master allows a driver between the end of a request and the start of its reply.
constexpr std::chrono::milliseconds TurnaroundAllowance{100};

// The line time of `bits` at `baud`, rounded up to the microsecond.
std::chrono::microseconds LineTime(long long bits, unsigned baud);

// The quiet before a frame: 3.5 characters, and 1.75 ms above 19200 baud, where Modbus fixes it.
std::chrono::microseconds InterFrameGap(unsigned baud);

// How long the master waits for a reply: `shortest`, or the line time of the request and its
// reply plus the turnaround allowance where that is longer. At 1200 baud the reply to a block
// read alone lasts 575 ms.
std::chrono::milliseconds ExchangeTimeout(int requestBytes, int replyBytes, unsigned baud,
                                          std::chrono::milliseconds shortest,
                                          std::chrono::milliseconds allowance = TurnaroundAllowance);

// The silence after a reply's last byte that ends a reply which stopped short: a few characters,
// and never less than USB adapters need, which hand bytes over in chunks up to 16 ms apart.
std::chrono::microseconds ReplySilence(unsigned baud);

}  // namespace bldcfg
