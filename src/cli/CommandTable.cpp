/*
 * Holds the two tables the command line is built from: the options every command accepts, and one
 * row per command. Each command row gives its name, its argument text, a summary, whether it needs
 * a port, the bounds on its argument count, its own options, and the function that runs it. Both
 * tables are function-local statics, built on first call and returned by reference. The Command
 * pointer CommandLine keeps therefore stays valid for the rest of the program. Parsing, the
 * per-command option checks and both help texts all read these rows.
 */
#include "cli/Commands.h"

namespace bldcfg {
namespace {

// save-eeprom and upload share this one row, so both commands take and describe --force alike.
const OptionSpec Force{"force", "", "save even while the drive runs"};

}  // namespace

const std::vector<OptionSpec>& CommonOptions() {
    // This order is the order of the help's Options section. A "\n" in a description becomes an
    // indented continuation line there.
    static const std::vector<OptionSpec> options = {
        {"port", "DEV", "the serial port: /dev/ttyUSB0, ttyUSB0, COM3; required except for ports"},
        {"baud", "N", "baud rate, one of the window's list: 1200, 2400, 4800, 9600, 19200,\n"
                      "38400, 56000, 57600, 115200 (default 9600)"},
        {"address", "N", "the driver's slave address, 1 to 247 (default 1)"},
        {"timeout", "MS", "reply time-out of each request, never shorter than the line time\n"
                          "of the request and its reply; a reply still arriving is never cut\n"
                          "off (default: the longer of 200 ms for a read, 150 ms for a write,\n"
                          "and that line time plus 100 ms for the driver's turnaround)"},
        {"retries", "N", "repetitions of a request that gets no valid reply (default 3)"},
        {"json", "", "machine-readable output on stdout"},
        {"quiet", "", "only results and errors"},
        {"help", "", "show this text"},
        {"version", "", "show the version"},
    };
    return options;
}

const std::vector<Command>& Commands() {
    // Each row's fields run: name, argument text, summary, needsPort, fewest and most arguments,
    // options, runner. For example, get takes 1 to -1 arguments (one or more names), download
    // takes exactly 1, and ports needs no port. The row order is the order of the help's Commands
    // section. verify appears in both set and upload with different descriptions, and each
    // command's help prints its own.
    static const std::vector<Command> commands = {
        {"ports", "", "list the serial ports the system reports", false, 0, 0, {}, RunPorts},
        {"read", "", "read the block once: every setting and monitored value, the edition, the alarms", true, 0, 0,
         {{"raw", "", "also the 32 register words"}}, RunRead},
        {"get", "NAME...", "read the block once and show the named values", true, 1, -1, {}, RunGet},
        {"set", "NAME=VALUE...", "write settings in their units, each confirmed by the driver's echo", true, 1, -1,
         {{"verify", "", "read the block back and exit 3 listing what the driver kept otherwise"}}, RunSet},
        {"disable", "", "software disable: stop the drive", true, 0, 0, {}, RunDisable},
        {"enable", "", "software enable", true, 0, 0, {}, RunEnable},
        {"clear-alarms", "", "clear the alarms; the driver enables a software-disabled drive with them", true, 0, 0,
         {{"keep-disabled", "", "disable the drive again at once after clearing the alarms"}}, RunClearAlarms},
        {"save-eeprom", "", "save the driver's settings to its EEPROM; only while the drive is stopped", true, 0, 0,
         {Force}, RunSaveEeprom},
        {"download", "FILE.esp", "read the block and save it as a parameter file", true, 1, 1, {}, RunDownload},
        {"upload", "FILE.esp", "write a parameter file's settings into the driver, one register at a time", true, 1, 1,
         {{"verify", "", "read the block back and compare the uploaded settings"},
          {"save-eeprom", "", "then save to EEPROM, only while the drive is stopped"},
          Force},
         RunUpload},
        {"diff", "FILE.esp", "show where the driver's settings differ from a parameter file", true, 1, 1, {}, RunDiff},
        {"monitor", "", "poll the block and show a line per read until Ctrl+C; a read without a good reply\n"
                        "is a status line (no-reply, damaged, exception-NN), and a port whose device goes\n"
                        "away is waited for and monitoring goes on when it is back",
         true, 0, 0,
         {{"interval", "MS", "time from read to read (default 200; 0: back to back)"},
          {"duration", "S", "stop after this many seconds"},
          {"csv", "FILE", "record every read in FILE instead, in the monitoring page's CSV format"},
          {"channels", "NAME,...", "read only what these values and the alarms need, as fast capture does:\n"
                                   "more samples a second; a driver that refuses it is read by blocks"}},
         RunMonitor},
        {"scan", "", "find drivers whose baud rate or address is not known: each rate, most common first,\n"
                     "addresses 1 to 16 first; a line per driver found (baud, address, model code, edition);\n"
                     "exit 2 when none answers. Without --bauds every rate is tried, whatever --baud says",
         true, 0, 0,
         {{"bauds", "LIST", "the rates to try, as 9600,19200 (default: all nine of the window's list)"},
          {"addresses", "FROM-TO", "the addresses to probe, as 1-16 or 37 (default 1-247)"},
          {"turnaround", "MS", "the driver's turnaround allowed for in each probe's time-out (default 50)"},
          {"first", "", "stop at the first driver found"}},
         RunScan},
        {"step", "", "step the speed from --from to --to on the internal setpoint and measure the response:\n"
                     "rise time (10-90 %), overshoot, settling time (within 2 % of the step), steady-state\n"
                     "error, peak and sample rate, with the speed loop's settings; input-mode, internal-speed\n"
                     "and the software disable are put back as found, nothing is saved. Exit 6 when the motor\n"
                     "did not reach the start or target speed, an alarm rose or Ctrl+C stopped it",
         true, 0, 0,
         {{"to", "RPM", "the target speed"},
          {"from", "RPM", "the start speed, held first (default 0)"},
          {"duration", "S", "the sampling time after the step, at most 60 (default 2)"},
          {"back", "", "step back to the start speed before the settings are put back"},
          {"yes", "", "the motor may turn: needed unless stdin is a terminal"}},
         RunStep},
    };
    return commands;
}

}  // namespace bldcfg
