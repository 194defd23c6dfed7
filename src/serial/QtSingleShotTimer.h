#pragma once
// The single-shot timer over a QTimer, expiring in the event loop of the thread that made it.

#include <QTimer>

#include <functional>

#include "modbus/SingleShotTimer.h"

namespace bldcfg {

class QtSingleShotTimer : public SingleShotTimer {
public:
    QtSingleShotTimer();

    void Start(int milliseconds) override;
    void Stop() override;

    // Runs at the expiry.
    std::function<void()> onExpired;

private:
    QTimer timer_;
};

}  // namespace bldcfg
