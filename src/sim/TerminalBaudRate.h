#pragma once
// The baud rate a terminal is set to, as its master last set it.

namespace bldcfg {

// The output rate of the terminal open on `fd` in bits per second; 0 when it cannot be read.
unsigned TerminalBaudRate(int fd);

}  // namespace bldcfg
