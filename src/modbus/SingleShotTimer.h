#pragma once
// A timer that expires once: the poll schedule's wait between reads and its watch over a line
// that stays silent. The program implements it with a QTimer, the tests with a fake.

namespace bldcfg {

class SingleShotTimer {
public:
    virtual ~SingleShotTimer() = default;
    // Expires once after `milliseconds`; a pending expiry is replaced.
    virtual void Start(int milliseconds) = 0;
    // Cancels a pending expiry; nothing happens when none is pending.
    virtual void Stop() = 0;
};

}  // namespace bldcfg
