#pragma once
// The reply timer over a QTimer. QTimer::start() and setInterval() always start a new
// period, so the QTimer is only touched when the state or the interval really changes.

#include <QTimer>

#include <functional>

#include "modbus/Seams.h"

namespace bldcfg {

class QtReplyTimer : public ReplyTimer {
public:
    QtReplyTimer();  // off, 150 ms

    void SetEnabled(bool enabled) override;
    bool Enabled() const override;
    void SetInterval(int milliseconds) override;
    int Interval() const override;

    // Runs at each expiry of the period while the timer is on.
    std::function<void()> onExpired;

    // Milliseconds left in the running period; -1 when off.
    int RemainingTime() const;

private:
    QTimer timer_;
};

}  // namespace bldcfg
