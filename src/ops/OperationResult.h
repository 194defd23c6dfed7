#pragma once
// How an operation of the operator's ended, for either front end to tell in its own words: the
// window in its boxes, the command line in its messages and exit codes.

#include <functional>
#include <vector>

#include "modbus/Transaction.h"
#include "ops/files/SettingsComparison.h"

namespace bldcfg {

// How often a request that got no good reply is sent again. The window's read-all shares its
// count across read-alls (`spent`, set back to 0 when one gives up); elsewhere each request counts
// its own. A request the port refused, or whose device went away, is not sent again.
struct Repetitions {
    int count = 0;
    int* spent = nullptr;
};

struct OperationResult {
    enum class End {
        Done,         // every request answered as it should
        NoGoodReply,  // a request got no good reply, after its repetitions
        Refused,      // the drive runs: no save to EEPROM
        Mismatch,     // the read-back holds other values than were written
    };
    End end = End::Done;
    // Of the request that got no good reply: the request, how its last attempt ended, the attempts.
    Request failedRequest;
    Outcome failure;
    int attempts = 0;
    bool commandTookEffect = false;  // a command was echoed; the read after it got no good reply
    std::vector<UploadMismatch> mismatches;
    bool saved = false;  // saved to EEPROM
    int writesEchoed = 0;  // an upload's writes the driver echoed, of the upload table's

    bool Done() const { return end == End::Done; }
};

using OperationEnd = std::function<void(const OperationResult& result)>;

}  // namespace bldcfg
