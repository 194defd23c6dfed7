#include "ops/monitoring/ValueAxisScale.h"

#include <algorithm>

namespace bldcfg {

AxisSpan ChooseAxisSpan(AxisSpan reach, const ValueAxisScale& scale) {
    const double reached = reach.upper - reach.lower;
    if (scale.fromZero) {
        if (reach.lower >= 0) return {0, std::max(reach.upper, scale.smallestSpan) * (1 + scale.margin)};
        if (reach.upper <= 0) return {std::min(reach.lower, -scale.smallestSpan) * (1 + scale.margin), 0};
        return {reach.lower - reached * scale.margin, reach.upper + reached * scale.margin};
    }
    if (reached * (1 + 2 * scale.margin) >= scale.smallestSpan)
        return {reach.lower - reached * scale.margin, reach.upper + reached * scale.margin};
    // Too little movement to fill the axis: the room beyond the reach is shared so that the
    // channel sits at the axis' own height.
    const double below = (scale.smallestSpan - reached) * scale.flatHeight;
    return {reach.lower - below, reach.lower - below + scale.smallestSpan};
}

}  // namespace bldcfg
