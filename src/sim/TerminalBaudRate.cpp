#include "sim/TerminalBaudRate.h"

// Linux's termios2 holds the rate as a number, also the rates that termios cannot name (56000
// is set that way); its header clashes with <termios.h>, so it is used here alone.
#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace bldcfg {

unsigned TerminalBaudRate(int fd) {
    termios2 settings{};
    if (::ioctl(fd, TCGETS2, &settings) != 0) return 0;
    return settings.c_ospeed;
}

}  // namespace bldcfg
