#include "ops/ConnectionRecovery.h"

namespace bldcfg {

ConnectionRecovery::ConnectionRecovery(ModbusMaster& master) : master_(master) {}

// The state is shown before the time-out's modal message: the device may come back while it is open.
void ConnectionRecovery::DeviceLost() {
    waiting_ = true;
    resumeMonitoring_ = pauseMonitoring && pauseMonitoring();
    master_.DiscardPartialReply();  // the returned device starts afresh
    if (onLost) onLost();
    // Run as the reply timer would; a read-all finds its repetition refused and gives up.
    if (master_.AwaitingReply()) master_.ReplyTimerExpired();
}

void ConnectionRecovery::Reconnected() {
    waiting_ = false;
    if (onReconnected) onReconnected();
    if (resumeMonitoring_ && resumeMonitoring) resumeMonitoring();
    resumeMonitoring_ = false;
}

void ConnectionRecovery::CancelWaiting() {
    waiting_ = false;
    resumeMonitoring_ = false;
}

}  // namespace bldcfg
