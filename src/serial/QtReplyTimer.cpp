/*
 * Wraps a repeating QTimer that calls onExpired at each period while it is enabled. The enabled
 * state is the QTimer's active state, so Enabled and RemainingTime read the QTimer directly.
 */
#include "serial/QtReplyTimer.h"

namespace bldcfg {

QtReplyTimer::QtReplyTimer() {
    timer_.setTimerType(Qt::PreciseTimer);  // reply time-outs of 150 and 200 ms, not 5 % either way
    timer_.setInterval(150);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        if (onExpired) onExpired();
    });
}

void QtReplyTimer::SetEnabled(bool enabled) {
    // Enabling a timer that is already running returns here and keeps its current period.
    if (enabled == timer_.isActive()) return;
    if (enabled)
        timer_.start();
    else
        timer_.stop();
}

bool QtReplyTimer::Enabled() const { return timer_.isActive(); }

void QtReplyTimer::SetInterval(int milliseconds) {
    if (milliseconds != timer_.interval()) timer_.setInterval(milliseconds);  // restarts a running timer
}

int QtReplyTimer::Interval() const { return timer_.interval(); }

int QtReplyTimer::RemainingTime() const { return timer_.remainingTime(); }

}  // namespace bldcfg
