#pragma once
// The range of a trend plot's value axis, from what its drawn channels reach within the time
// window. Each axis puts a flat channel at a height of its own, so that channels that do not
// move cannot lie on one line and hide each other: speeds count from zero with room above (a
// motor running steadily sits near the top, one at standstill at the foot), currents are padded
// around their reach (a steady current in the middle), voltages likewise (low in the plot).

namespace bldcfg {

struct AxisSpan {
    double lower;
    double upper;
};

struct ValueAxisScale {
    bool fromZero;        // the axis takes in zero, and the margin is beyond the far end only
    double flatHeight;    // where a flat channel sits, 0 (foot) to 1 (top), when not from zero
    double smallestSpan;  // of the axis, in its unit: noise of a count or two is not magnified
    double margin;        // beyond the reach, as a share of the reach
};

constexpr ValueAxisScale SpeedScale{true, 0, 1, 0.1};       // RPM: a steady speed always near the top
constexpr ValueAxisScale CurrentScale{false, 0.5, 0.2, 0.1};  // A
constexpr ValueAxisScale VoltageScale{false, 0.25, 2, 0.1};   // V

AxisSpan ChooseAxisSpan(AxisSpan reach, const ValueAxisScale& scale);

}  // namespace bldcfg
