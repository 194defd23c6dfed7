/*
 * Builds the scan plan's probe order and times, and parses the operator's rate list and address
 * range. The constructor checks its options, then walks the address tiers, and within each tier
 * the rates in ScanBaudRates order, so each rate's low addresses come before any rate's high ones.
 * ProbeTimingFor derives a probe's waits from its rate and the turnaround allowance.
 * LineLimitedTime and SilentLineTime sum those waits over the steps.
 */
#include "ops/search/ScanPlan.h"

#include <algorithm>
#include <optional>

#include "modbus/LineTime.h"

namespace bldcfg {
namespace {

// Address 1, the factory setting and the window's default terminal number, comes first at every
// rate, so that a driver left there is found within a second at any rate. Then the rest
// of the low addresses, which drivers rarely leave, at every rate; then all the others.
constexpr AddressRange AddressTiers[] = {{1, 1}, {2, 16}, {17, 247}};

constexpr long long RequestBits = 8 * BitsPerCharacter;    // address, function, register, count, CRC
constexpr long long ReplyBits = 7 * BitsPerCharacter;      // address, function, byte count, one register, CRC
constexpr long long InterFrameBits = 35;                   // 3.5 characters
constexpr unsigned FixedGapAbove = 19200;
constexpr std::chrono::microseconds FixedGap{1750};

// Decimal digits only; nothing for anything else, or for more digits than any rate has.
std::optional<unsigned> Digits(const std::string& text) {
    // Six digits hold every listed rate and keep std::stoul within unsigned range; a seventh digit
    // is rejected rather than converted.
    if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return static_cast<unsigned>(std::stoul(text));
}

std::string RateList() {
    // A sorted copy, so the error message lists the rates in ascending order, e.g. "1200, 2400,
    // 4800, ...", whatever the scan order.
    std::vector<unsigned> ascending = ScanBaudRates;
    std::sort(ascending.begin(), ascending.end());
    std::string list;
    for (unsigned baud : ascending) list += (list.empty() ? "" : ", ") + std::to_string(baud);
    return list;
}

void CheckBaudRate(unsigned baud, const std::string& text) {
    if (std::find(ScanBaudRates.begin(), ScanBaudRates.end(), baud) == ScanBaudRates.end())
        throw ScanOptionError("'" + text + "' is not one of the baud rates " + RateList());
}

}  // namespace

ProbeTiming ProbeTimingFor(unsigned baud, std::chrono::milliseconds turnaround) {
    // Above 19200 baud, e.g. at 38400, the gap is the fixed 1.75 ms; at 19200 and below it is the
    // line time of 35 bits.
    const std::chrono::microseconds gap = baud > FixedGapAbove ? FixedGap : LineTime(InterFrameBits, baud);
    const std::chrono::microseconds request = LineTime(RequestBits, baud);
    const std::chrono::microseconds firstByte = turnaround + LineTime(BitsPerCharacter, baud);
    // The silence is the longer of the two waits. With the default 50 ms allowance, the first byte
    // plus latency exceeds 60 ms, which is longer than the 35-bit gap even at 1200 baud.
    const std::chrono::microseconds silence = request + std::max<std::chrono::microseconds>(firstByte + ReceiveLatency, gap);
    // restOfReply starts from a whole silence and adds the reply's other six characters.
    // lineLimited leaves out ReceiveLatency.
    return {gap, silence, silence + LineTime(ReplyBits - BitsPerCharacter, baud), request + firstByte};
}

std::chrono::milliseconds TimerPeriod(std::chrono::microseconds wait) {
    // For example, 1750 µs becomes 2 ms, and 0 µs becomes 1 ms.
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(wait), std::chrono::milliseconds{1});
}

ScanPlan::ScanPlan(const std::vector<unsigned>& bauds, AddressRange addresses, std::chrono::milliseconds turnaround)
    : turnaround_(turnaround) {
    for (unsigned baud : bauds) CheckBaudRate(baud, std::to_string(baud));
    // Checked only after every rate, so a bad rate is reported first.
    if (addresses.first < FirstSlaveAddress || addresses.last > LastSlaveAddress || addresses.first > addresses.last)
        throw ScanOptionError("the addresses to scan lie from 1 to 247");
    if (turnaround.count() < 0) throw ScanOptionError("the turnaround allowance cannot be negative");
    const auto chosen = [&](unsigned baud) { return std::find(bauds.begin(), bauds.end(), baud) != bauds.end(); };
    for (const AddressRange& tier : AddressTiers) {
        // A tier outside the range gives first > last and adds no step. For example, with
        // addresses 20-30, tier 2-16 gives first 20 and last 16.
        const unsigned first = std::max(tier.first, addresses.first);
        const unsigned last = std::min(tier.last, addresses.last);
        // The outer loop walks ScanBaudRates rather than bauds, so the order of the caller's list
        // has no effect. A rate listed twice is still probed once.
        for (unsigned baud : ScanBaudRates) {
            if (!chosen(baud)) continue;
            for (unsigned address = first; address <= last; ++address)
                steps_.push_back({baud, static_cast<std::uint8_t>(address)});
        }
    }
}

std::chrono::microseconds ScanPlan::LineLimitedTime() const {
    std::chrono::microseconds sum{0};
    for (const ScanStep& step : steps_) sum += TimingFor(step.baud).lineLimited;
    return sum;
}

std::chrono::microseconds ScanPlan::SilentLineTime() const {
    std::chrono::microseconds sum{0};
    unsigned baud = 0;
    for (const ScanStep& step : steps_) {
        const ProbeTiming timing = TimingFor(step.baud);
        // A gap is added whenever the rate differs from the previous step's, not once per rate. In
        // the default plan, each step of tier 1-1 changes rate, and tiers 2-16 and 17-247 each
        // change rate nine times: 27 gaps in all.
        if (step.baud != baud) sum += TimerPeriod(timing.interFrameGap);
        baud = step.baud;
        sum += TimerPeriod(timing.silence);
    }
    return sum;
}

std::vector<unsigned> ParseBaudList(const std::string& text) {
    std::vector<unsigned> bauds;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::optional<unsigned> baud = Digits(item);
        // An item that is not digits, including an empty one from "9600,,19200" or a trailing
        // comma, becomes 0. No rate matches 0, so CheckBaudRate throws before *baud is read.
        CheckBaudRate(baud.value_or(0), item);
        bauds.push_back(*baud);
        if (comma == std::string::npos) return bauds;
        start = comma + 1;
    }
}

AddressRange ParseAddressRange(const std::string& text) {
    const std::size_t dash = text.find('-');
    // For "37", no dash is found and the whole text is the first address, which is taken as the
    // last too. For "-5", the empty first part makes the range invalid.
    const std::optional<unsigned> first = Digits(text.substr(0, dash));
    const std::optional<unsigned> last = dash == std::string::npos ? first : Digits(text.substr(dash + 1));
    if (!first || !last) throw ScanOptionError("'" + text + "' is not an address range such as 1-247");
    const auto isAddress = [](unsigned address) { return address >= FirstSlaveAddress && address <= LastSlaveAddress; };
    if (!isAddress(*first) || !isAddress(*last))
        throw ScanOptionError("addresses go from 1 to 247, not '" + text + "'");
    if (*first > *last) throw ScanOptionError("the address range '" + text + "' ends before it begins");
    return {static_cast<std::uint8_t>(*first), static_cast<std::uint8_t>(*last)};
}

}  // namespace bldcfg
