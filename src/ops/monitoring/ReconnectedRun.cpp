/*
 * Stamps a reconnected row with the schedule's current time, then resumes the paused run.
 */
#include "ops/monitoring/ReconnectedRun.h"

namespace bldcfg {

void ResumeReconnected(PollSchedule& schedule, CsvRecorder& recorder) {
    const PollSchedule::Stamp now = schedule.Now();
    recorder.AppendStatus(now.time, now.seconds, {RowStatus::Kind::Reconnected});
    schedule.Resume();
}

}  // namespace bldcfg
