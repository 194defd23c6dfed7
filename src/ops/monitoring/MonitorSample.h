#pragma once
// One sample of live monitoring: the driver's register block as the reads of one sample left it,
// which of its words they read, and when.

#include <chrono>
#include <cstdint>

#include "params/Registers.h"

namespace bldcfg {

// A set of the block's words, bit i for image word i.
using WordSet = std::uint32_t;
static_assert(BlockWords == 32, "a WordSet holds one bit per word of the block");
constexpr WordSet AllWords = 0xFFFFFFFFu;
constexpr WordSet WordBit(std::size_t word) { return WordSet{1} << word; }

struct MonitorSample {
    std::chrono::system_clock::time_point time;  // wall clock, for the record
    double seconds;                              // since monitoring started, steady clock
    ParameterImage words;                        // the 32 registers; those not read as last known
    WordSet read = AllWords;                     // the words this sample read from the driver

    bool Read(std::size_t word) const { return (read & WordBit(word)) != 0; }
};

}  // namespace bldcfg
