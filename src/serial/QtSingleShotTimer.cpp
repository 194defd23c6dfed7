#include "serial/QtSingleShotTimer.h"

namespace bldcfg {

QtSingleShotTimer::QtSingleShotTimer() {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);  // poll intervals of 10 and 20 ms, not 5 % either way
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
        if (onExpired) onExpired();
    });
}

void QtSingleShotTimer::Start(int milliseconds) { timer_.start(milliseconds); }

void QtSingleShotTimer::Stop() { timer_.stop(); }

}  // namespace bldcfg
