#pragma once
// What a fast capture reads: the words its values and the alarm lamps need, fetched with the
// fewest bytes on the line: one read per run of neighbouring registers, two runs joined into one
// read when the registers between them cost fewer bytes in the reply than a read of its own costs
// in frames and quiet.

#include <cstdint>
#include <vector>

#include "ops/monitoring/MonitorSample.h"
#include "params/ParameterTable.h"

namespace bldcfg {

struct ReadSpan {
    std::uint16_t address;  // the first register
    std::uint16_t count;
    bool operator==(const ReadSpan& other) const { return address == other.address && count == other.count; }
};

// What a read costs beyond its registers, in characters on the line: the request (8), the
// reply's address, function, byte count and CRC (5), and the quiet of 3.5 characters before each.
constexpr int ReadOverheadChars = 8 + 5 + 7;

// The words of `values`, and the status word, which the alarm lamps show.
WordSet CaptureWords(const std::vector<ParameterId>& values);

// The spans that read `words`, in address order; none for no words.
std::vector<ReadSpan> ReadSpans(WordSet words);
// The words a span reads; `spans` read, those between two joined runs included.
WordSet SpanWords(const ReadSpan& span);
WordSet SpanWords(const std::vector<ReadSpan>& spans);

}  // namespace bldcfg
