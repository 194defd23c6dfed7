#pragma once
// The smallest and largest value of a time series in blocks of consecutive points, so that the
// value range within a key range needs a scan of at most the two blocks at its edges instead of
// every point: fitting the value axes to an hour of samples at each redraw.
// The series itself is kept elsewhere (a graph's data); the index follows its appends at the
// end and its drops at the front, and asks for a scan of the series where a block is only partly
// within the range or partly dropped.

#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <optional>

namespace bldcfg {

struct ValueRange {
    double lower;
    double upper;
};

// Widens `range` to take in `more`; an empty range becomes `more`.
void Widen(std::optional<ValueRange>& range, const ValueRange& more);

class ValueRangeIndex {
public:
    static constexpr std::size_t BlockSize = 1024;

    // The values of the series with keys in [from, to]; nothing when there is none.
    using Scan = std::function<std::optional<ValueRange>(double from, double to)>;

    void Append(double key, double value);  // keys ascending
    void DropBefore(double key);            // the series no longer holds keys below `key`
    void Clear();

    std::optional<ValueRange> Within(double from, double to, const Scan& scan) const;

private:
    struct Block {
        double firstKey;
        double lastKey;
        ValueRange values;
        std::size_t count;
    };
    std::deque<Block> blocks_;
    double oldestKey_ = -std::numeric_limits<double>::infinity();
};

}  // namespace bldcfg
