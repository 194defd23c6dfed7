/*
 * Works out which block words a capture reads. CaptureWords adds each parameter's word to the
 * status word. ReadSpans walks the block in address order, either growing the last span over a
 * short gap or opening a new one. SpanWords gives every word the spans fetch, gap words included.
 */
#include "ops/monitoring/ReadSpans.h"

namespace bldcfg {

WordSet CaptureWords(const std::vector<ParameterId>& values) {
    WordSet words = WordBit(StatusWord);
    for (const ParameterId value : values) words |= WordBit(Parameter(value).word);
    return words;
}

std::vector<ReadSpan> ReadSpans(WordSet words) {
    std::vector<ReadSpan> spans;
    for (std::size_t word = 0; word < BlockWords; ++word) {
        if ((words & WordBit(word)) == 0) continue;
        if (!spans.empty()) {
            ReadSpan& last = spans.back();
            const std::size_t end = last.address - BlockStart + last.count;
            const auto skipped = static_cast<int>(word - end);
            // Each skipped register adds 2 bytes to the reply, and the overhead is 20, so up to 9
            // skipped words join the last span (18 < 20) while 10 start a new read.
            if (2 * skipped < ReadOverheadChars) {
                last.count = static_cast<std::uint16_t>(word + 1 - (last.address - BlockStart));
                continue;
            }
        }
        spans.push_back({RegisterAddress(word), 1});
    }
    return spans;
}

WordSet SpanWords(const ReadSpan& span) {
    // The low `count` bits are set (count 3 gives 0b111), then shifted to the span's first word; a
    // count reaching the block size takes AllWords.
    const WordSet run = span.count >= BlockWords ? AllWords : WordBit(span.count) - 1;
    return run << (span.address - BlockStart);
}

WordSet SpanWords(const std::vector<ReadSpan>& spans) {
    WordSet words = 0;
    for (const ReadSpan& span : spans) words |= SpanWords(span);
    return words;
}

}  // namespace bldcfg
