/*
 * Turns the argument list into VirtualDriverOptions and the help and version flags. Each argument
 * that starts with "--" is split at its first '=', and value-less flags are set at once. Every
 * other option takes its value from after the '=' or from the next argument. Numbers are checked
 * against a range by Number and fault specs by ParseFault, and a repeated option overwrites the
 * earlier one. Errors throw UsageError naming the option.
 */
#include "sim/SimCommandLine.h"

#include <cstdint>
#include <utility>

namespace bldcfg {
namespace {

// Names are matched exactly and are all distinct, so at most one entry matches.
const std::pair<const char*, FaultMode> FaultNames[] = {
    {"none", FaultMode::None},           {"silent", FaultMode::Silent},
    {"bad-crc", FaultMode::BadCrc},      {"short", FaultMode::ShortReply},
    {"exception", FaultMode::Exception}, {"byte-count", FaultMode::WrongByteCount},
    {"clamp", FaultMode::Clamp},         {"block-only", FaultMode::BlockOnly},
};

// A decimal number, or a hexadecimal one after "0x", from `low` to `high`.
std::uint64_t Number(const std::string& option, const std::string& text, std::uint64_t low, std::uint64_t high) {
    // "0x" alone is too short to count as hex; it is then read as decimal and rejected on 'x'.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    const int base = hex ? 16 : 10;
    std::uint64_t value = 0;
    // Ten digits at most keep the value far below 2^64 in either base, so the loop cannot
    // overflow. The limit also rejects longer inputs padded with leading zeros, such as
    // "00000000001".
    bool valid = !digits.empty() && digits.size() <= 10;
    for (char c : digits) {
        const int digit = (c >= '0' && c <= '9') ? c - '0'
                          : (base == 16 && c >= 'a' && c <= 'f') ? c - 'a' + 10
                          : (base == 16 && c >= 'A' && c <= 'F') ? c - 'A' + 10
                                                                 : -1;
        // A bad digit does not stop the loop; the value built from the rest is discarded by the
        // check below. Signs and spaces fail here too.
        if (digit < 0) valid = false;
        else value = value * base + static_cast<std::uint64_t>(digit);
    }
    // For --baud, "0x4B0" gives 1200 and passes the 50 to 4000000 range, while "49" throws with
    // the range in its message.
    if (!valid || value < low || value > high)
        throw UsageError(option + " takes a number from " + std::to_string(low) + " to " + std::to_string(high) +
                         ", not '" + text + "'");
    return value;
}

void ParseFault(const std::string& text, DriverOptions& driver) {
    const std::size_t colon = text.find(':');
    // Without a colon, find returns npos and the name is the whole text.
    const std::string name = text.substr(0, colon);
    bool known = false;
    for (const auto& [faultName, mode] : FaultNames) {
        if (name == faultName) {
            driver.fault = mode;
            known = true;
        }
    }
    if (!known)
        throw UsageError("--fault takes none, silent, bad-crc, short, exception, byte-count, clamp or block-only, not '" + name + "'");
    // Without a count the fault applies to every reply (0). With a colon the count must be 1 to
    // 1000000, so "silent:" and "silent:0" are rejected.
    driver.faultCount =
        colon == std::string::npos ? 0 : static_cast<unsigned>(Number("--fault count", text.substr(colon + 1), 1, 1000000));
}

}  // namespace

SimCommandLine ParseSimCommandLine(const std::vector<std::string>& args) {
    SimCommandLine line;
    DriverOptions& driver = line.options.driver;
    PtyOptions& pty = line.options.line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Each argument is copied so the split below can shorten the name without changing args.
        std::string name = args[i];
        std::string value;
        bool hasValue = false;
        const std::size_t equals = name.find('=');
        // Only "--" options are split, at the first '=', so a value may itself contain '='.
        if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            hasValue = true;
        }
        // Help does not end parsing: a bad argument after it still throws.
        if (name == "--help" || name == "-h") {
            line.help = true;
            continue;
        }
        if (name == "--version" || name == "--noise-at-other-baud" || name == "--stalled") {
            if (hasValue) throw UsageError(name + " takes no value");
            (name == "--version" ? line.version : name == "--stalled" ? driver.stalled : pty.noiseAtOtherBaud) = true;
            continue;
        }
        if (!hasValue) {
            // A trailing word gets "unexpected argument"; a trailing option gets "needs a value".
            if (i + 1 >= args.size()) {
                if (name.rfind("--", 0) != 0) throw UsageError("unexpected argument '" + name + "'");
                throw UsageError(name + " needs a value");
            }
            // The next argument is taken as the value even when it looks like an option, so
            // "--baud --stalled" fails in Number. The ++i keeps that argument from being read
            // again as a name.
            value = args[++i];
        }
        if (name == "--address") {
            // Each range check keeps the narrowing cast that follows from cutting the value.
            driver.address = static_cast<std::uint8_t>(Number(name, value, 1, 247));
        } else if (name == "--model") {
            driver.modelCode = static_cast<std::uint16_t>(Number(name, value, 0, 0xFFFF));
        } else if (name == "--baud") {
            pty.baud = static_cast<unsigned>(Number(name, value, 50, 4000000));
        } else if (name == "--turnaround-ms") {
            // Setting the optional, even to 0, overrides the default of 1 ms that applies with
            // --baud.
            pty.turnaround = std::chrono::milliseconds(Number(name, value, 0, 10000));
        } else if (name == "--chunk-ms") {
            pty.chunkInterval = std::chrono::milliseconds(Number(name, value, 0, 1000));
        } else if (name == "--seed") {
            driver.seed = static_cast<std::uint32_t>(Number(name, value, 0, 0xFFFFFFFF));
        } else if (name == "--state" || name == "--link") {
            // Rejects "--state=" and an empty next argument.
            if (value.empty()) throw UsageError(name + " needs a file name");
            (name == "--state" ? driver.stateFile : pty.linkPath) = value;
        } else if (name == "--fault") {
            ParseFault(value, driver);
        } else {
            throw UsageError(name.rfind("--", 0) == 0 ? "unknown option " + name : "unexpected argument '" + name + "'");
        }
    }
    return line;
}

// The ranges given here match those passed to Number in ParseSimCommandLine; a change to one needs
// the same change to the other.
std::string SimUsage() {
    return "Usage: bldcfg-sim [options]\n"
           "A virtual brushless DC motor driver: a Modbus RTU slave with the driver's 32 holding\n"
           "registers 0x8000-0x801F, served on a pseudo-terminal. Prints the device path, then\n"
           "answers requests until interrupted.\n"
           "\n"
           "  --address N         slave address, 1 to 247 (default 1)\n"
           "  --model 0xNNNN      model code in register 0x8000 (default 0x0100)\n"
           "  --baud N            a half-duplex RS-485 line at this baud rate (see below), and\n"
           "                      answer only requests sent at this rate\n"
           "  --noise-at-other-baud\n"
           "                      answer a request sent at another rate with line noise\n"
           "  --turnaround-ms N   pause from the last byte of a request to its reply, 0 to 10000\n"
           "                      (default 1 with --baud, else 0)\n"
           "  --chunk-ms N        with --baud, hand the reply's bytes over only every N ms, 0 to\n"
           "                      1000, as a USB adapter's latency timer does (default 0: each\n"
           "                      byte once it has crossed the line)\n"
           "  --state FILE        the driver's EEPROM: settings are loaded from it at start and\n"
           "                      written to it by the save command (0x0001 to 0x8000)\n"
           "  --link PATH         keep a symbolic link PATH to the device\n"
           "  --fault MODE[:N]    damage replies: none, silent, bad-crc, short, exception (04),\n"
           "                      byte-count; or clamp: keep a setting written above 1000 as\n"
           "                      1000 while echoing the request; or block-only: refuse a read\n"
           "                      of anything but the whole block with exception 02; with :N\n"
           "                      only the next N times\n"
           "  --seed N            seed of the supply voltage noise (default 1)\n"
           "  --stalled           the rotor is blocked: the motor never turns, and a command\n"
           "                      above 0 trips the over-current alarm after OverCurrentTime\n"
           "  --help              show this text\n"
           "  --version           show the version\n"
           "\n"
           "The line with --baud is a two-wire RS-485 pair: every byte takes 10 bit times, and\n"
           "one side speaks at a time. The driver replies the turnaround after the last byte of\n"
           "a request. A master byte that shares the line with the driver's reply (sent during\n"
           "it, or still being sent when it starts) is a collision: the driver drops the request\n"
           "it was receiving, neither answered nor carried out, and the master reads the reply\n"
           "as zero bytes (framing errors) from the collision to its end. Each collision is told\n"
           "on standard error in a line such as\n"
           "  bldcfg-sim: collision: the master spoke while the driver was replying\n"
           "  (at byte 12 of 69); request dropped, reply damaged\n"
           "Without --baud every request is answered at once, at any rate.\n"
           "\n"
           "The motor turns under a PI speed loop, run every millisecond of driver time. The\n"
           "command is ramped: AccelTime and DecelTime are the times from a standstill to\n"
           "SpeedLimit. The loop asks for SpeedKp x e / 200 plus an integral growing by SpeedKi x\n"
           "e x 0.03 a second, in 0.01 A (e: the speed error in speed units, RPM x 100 / 60), held\n"
           "within CurrentLimit. The current speeds up the rotor and load (1 A: 1500 RPM a second)\n"
           "against friction, drag and a 0.5 A load; FeedbackSpeed is measured with a 40 ms lag.\n"
           "The factory gains step 0 to 1000 RPM in 0.13 s (10-90 %), 4 % over, within 2 % after\n"
           "0.36 s. The software disable brakes along DecelTime and lets go at a standstill; an\n"
           "alarm cuts the current and the motor coasts. Asking for more than CurrentLimit for\n"
           "OverCurrentTime trips the over-current alarm.\n";
}

}  // namespace bldcfg
