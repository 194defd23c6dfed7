#pragma once
// The master's line timer in the Qt event loop of the thread that made it. The quiet before a
// frame is 1.75 ms at the fast rates, so the timer keeps microseconds: on Linux it is a timerfd
// watched by the event loop; elsewhere a QTimer, rounded up to the millisecond.

#include <QObject>

#include <chrono>
#include <functional>

#include "modbus/Seams.h"

class QSocketNotifier;
class QTimer;

namespace bldcfg {

class QtLineTimer : public LineTimer {
public:
    QtLineTimer();
    ~QtLineTimer() override;
    QtLineTimer(const QtLineTimer&) = delete;
    QtLineTimer& operator=(const QtLineTimer&) = delete;

    void Start(std::chrono::microseconds after) override;
    void Stop() override;

    // Runs at the expiry.
    std::function<void()> onExpired;

private:
    void Expired();

#ifdef Q_OS_LINUX
    int timerFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
#else
    QTimer* timer_ = nullptr;
#endif
    QObject context_;
};

}  // namespace bldcfg
