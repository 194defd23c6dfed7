/*
 * Keeps the driver's persistent settings: IsSetting picks which words of a ParameterImage are
 * settings, FactoryBlock fills a fresh image with factory values, and LoadSettings and
 * SaveSettings move those words between the image and a text state file with one hex register
 * address and one decimal value per line. Save writes every setting in word order under a header
 * line. Load accepts any subset of setting lines, so a saved file loads back into the same values.
 * Load reports errors by throwing StateFileError, while Save returns false.
 */
#include "sim/DriverSettings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace bldcfg {
namespace {

// It starts with '#', so LoadSettings skips it as a comment line.
constexpr const char* StateFileHeader = "# bldcfg-sim driver settings: register (hex) value (decimal)";

// Loops because write may take only part of the text; a call interrupted by a signal is retried,
// and any other error or a zero-byte write gives false.
bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

[[noreturn]] void Malformed(const std::string& path, int line, const std::string& why) {
    throw StateFileError("state file " + path + ", line " + std::to_string(line) + ": " + why);
}

}  // namespace

bool IsSetting(std::size_t word) {
    switch (word) {
    case CurrentLimitGain:
    case CurrentLimit:
    case OverCurrentTime:
    case SpeedKp:
    case SpeedKi:
    case AnalogPwmMaxSpeed:
    case InternalSpeed:
    case MotorConfig:
    case InputMode:
    case SpeedLimit:
    case AccelTime:
    case DecelTime:
    case SignalPolarity:
    case ThresholdSpeed:
        return true;
    default:
        // Besides the listed words, every word from SegmentSpeed up to but not including
        // SegmentSpeed + SegmentCount is a setting.
        return word >= SegmentSpeed && word < SegmentSpeed + SegmentCount;
    }
}

ParameterImage FactoryBlock(std::uint16_t modelCode) {
    ParameterImage block{};
    block[ModelCode] = modelCode;
    block[CurrentLimitGain] = 100;
    block[CurrentLimit] = 1000;      // 10 A
    block[OverCurrentTime] = 50;     // 100 ms
    block[AdcOffset] = 32768;        // 2.5 V
    block[SupplyVoltage] = 2400;     // 24 V
    block[SpeedKp] = 100;
    block[SpeedKi] = 20;
    block[HallState] = 1;
    block[AnalogPwmMaxSpeed] = 5000; // 3000 RPM
    block[InternalSpeed] = 1667;     // 1000 RPM
    block[MotorConfig] = 0x0104;     // 120 degree halls, 4 pole pairs
    block[InputMode] = 2;            // internal setpoint
    block[SpeedLimit] = 5000;        // 3000 RPM
    block[AccelTime] = 10;           // 1 s
    block[DecelTime] = 10;
    // Segment n gets 500 * (n + 1) speed units, so segment 0 gets 500 and segment 1 gets 1000.
    for (std::size_t n = 0; n < SegmentCount; ++n)
        block[SegmentSpeed + n] = static_cast<std::uint16_t>(500 * (n + 1));  // 300 to 2400 RPM
    block[SignalPolarity] = 0x0001;  // enable input active high
    block[ThresholdSpeed] = 167;     // 100 RPM
    return block;
}

void LoadSettings(const std::string& path, ParameterImage& block) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT) return;
        throw StateFileError("cannot read state file " + path + ": " + std::strerror(errno));
    }
    if (!S_ISREG(status.st_mode)) throw StateFileError("state file " + path + " is not a file");
    std::ifstream in(path);
    if (!in) throw StateFileError("cannot read state file " + path);
    // Lines are applied to a copy, which replaces the block only after the whole file has parsed,
    // so a malformed line throws with the block unchanged.
    ParameterImage loaded = block;
    std::string text;
    int lineNumber = 0;
    while (std::getline(in, text)) {
        ++lineNumber;
        if (text.empty() || text[0] == '#') continue;
        std::istringstream fields(text);
        unsigned address = 0;
        long value = -1;
        std::string rest;
        // A line such as "1A 300" reads address 0x1A and value 300; a missing field, a non-number
        // or any third token fails.
        if (!(fields >> std::hex >> address >> std::dec >> value) || (fields >> rest))
            Malformed(path, lineNumber, "expected a register in hex and a value");
        // An address below BlockStart wraps to a huge word here, but the test below rejects it
        // either way.
        const std::size_t word = address - BlockStart;
        if (address < BlockStart || word >= BlockWords || !IsSetting(word))
            Malformed(path, lineNumber, "not a setting register");
        // Only 0 to 65535 fits the 16-bit register.
        if (value < 0 || value > 0xFFFF) Malformed(path, lineNumber, "value out of range");
        loaded[word] = static_cast<std::uint16_t>(value);
    }
    // bad() separates a read error from the normal end of file, which also ends the loop.
    if (in.bad()) throw StateFileError("cannot read state file " + path);
    block = loaded;
}

bool SaveSettings(const std::string& path, const ParameterImage& block) {
    std::ostringstream text;
    text << StateFileHeader << '\n';
    for (std::size_t word = 0; word < BlockWords; ++word) {
        if (!IsSetting(word)) continue;
        char line[32];
        std::snprintf(line, sizeof line, "%04X %u\n", RegisterAddress(word), block[word]);
        text << line;
    }
    // mkstemp replaces the six X's with a unique name and creates the file beside `path`, so the
    // rename stays within one file system.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    // The data must reach the disk before the rename makes it the state file.
    const bool written = WriteAll(fd, text.str()) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (written && closed && std::rename(temp.c_str(), path.c_str()) == 0) return true;
    ::unlink(temp.c_str());
    return false;
}

}  // namespace bldcfg
