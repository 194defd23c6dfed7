#pragma once
// The baud rate a terminal is set to: on the virtual driver's pseudo-terminal, the rate the
// program that opened it as a serial port chose.

namespace bldcfg {

// The output rate of the terminal open on `fd` in bits per second; 0 when it cannot be read.
unsigned TerminalBaudRate(int fd);

}  // namespace bldcfg
