/*
 * Keeps the lowest and highest value of each block of up to BlockSize appended points, so Within
 * can take whole blocks at once and scan only the blocks cut by the range's edges or by
 * DropBefore.
 */
#include "ui/ValueRangeIndex.h"

#include <algorithm>

namespace bldcfg {
void Widen(std::optional<ValueRange>& range, const ValueRange& more) {
    if (!range)
        range = more;
    else
        range = ValueRange{std::min(range->lower, more.lower), std::max(range->upper, more.upper)};
}

void ValueRangeIndex::Append(double key, double value) {
    if (blocks_.empty() || blocks_.back().count == BlockSize) {
        blocks_.push_back({key, key, {value, value}, 1});
        return;
    }
    Block& block = blocks_.back();
    block.lastKey = key;
    block.values = {std::min(block.values.lower, value), std::max(block.values.upper, value)};
    ++block.count;
}

void ValueRangeIndex::DropBefore(double key) {
    // With max, the cut never moves back; a block whose last key is at or past the cut stays
    // whole, and Within scans it.
    oldestKey_ = std::max(oldestKey_, key);
    while (!blocks_.empty() && blocks_.front().lastKey < oldestKey_) blocks_.pop_front();
}

void ValueRangeIndex::Clear() {
    blocks_.clear();
    oldestKey_ = -std::numeric_limits<double>::infinity();
}

std::optional<ValueRange> ValueRangeIndex::Within(double from, double to, const Scan& scan) const {
    std::optional<ValueRange> range;
    // The binary search on lastKey needs keys appended in rising order.
    auto block = std::lower_bound(blocks_.begin(), blocks_.end(), from,
                                  [](const Block& b, double key) { return b.lastKey < key; });
    for (; block != blocks_.end() && block->firstKey <= to; ++block) {
        // A block that has lost points at the front no longer knows its range.
        const double first = std::max(block->firstKey, oldestKey_);
        // With blocks [0,9] and [10,19] and from 5 to 19, the first block is scanned from 5 to 9
        // and the second is taken whole.
        if (first == block->firstKey && from <= block->firstKey && block->lastKey <= to) {
            Widen(range, block->values);
        } else if (const auto part = scan(std::max(from, first), std::min(to, block->lastKey))) {
            Widen(range, *part);
        }
    }
    return range;
}

}  // namespace bldcfg
