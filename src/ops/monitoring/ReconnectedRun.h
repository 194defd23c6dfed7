#pragma once
// Monitoring goes on once the port's device is back after it went away: the run paused by the
// loss resumes, and a recording kept open meanwhile notes the return in a `reconnected` row, so
// that its reader sees where the rows stopped and why. The window and the command line both do so.

#include "ops/monitoring/CsvRecorder.h"
#include "ops/monitoring/PollSchedule.h"

namespace bldcfg {

void ResumeReconnected(PollSchedule& schedule, CsvRecorder& recorder);

}  // namespace bldcfg
