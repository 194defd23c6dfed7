/*
 * Turns a step result into monitoring rows and writes them with the recording writer. Each row
 * starts from the block read before the test, takes the capture's registers in place of its own,
 * and is stamped with the wall-clock step time plus the sample's offset.
 */
#include "ops/tuning/StepRecording.h"

#include <algorithm>

#include "modbus/SingleShotTimer.h"
#include "ops/monitoring/CsvRecorder.h"

namespace bldcfg {

std::vector<MonitorSample> StepRecording(const StepResult& result) {
    std::vector<MonitorSample> recording;
    for (const StepSample& sample : result.samples) {
        MonitorSample row{result.steppedAt + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                 std::chrono::duration<double>(sample.seconds)),
                          sample.seconds, result.block};
        // The sample's five words overwrite the block from CommandSpeed on, and the rest of the
        // block stays as read.
        std::copy(sample.words.begin(), sample.words.end(), row.words.begin() + CommandSpeed);
        recording.push_back(row);
    }
    return recording;
}

namespace {

// A step's rows are all there at once: the recorder writes them in batches and at the close, and
// needs no timer to flush them.
class NoFlushTimer final : public SingleShotTimer {
public:
    void Start(int) override {}
    void Stop() override {}
};

}  // namespace

FileResult SaveStepRecording(const std::filesystem::path& path, const StepResult& result) {
    NoFlushTimer timer;
    CsvRecorder recorder(timer);
    FileResult failed;
    // The recorder reports write errors through onFailed rather than through Append's result. A
    // failure is checked after each row.
    recorder.onFailed = [&failed](const FileResult& why) { failed = why; };
    const FileResult opened = recorder.Open(path);
    if (!opened.ok) return opened;
    for (const MonitorSample& sample : StepRecording(result)) {
        recorder.Append(sample);
        if (!failed.ok) return failed;
    }
    const FileResult closed = recorder.Close();
    // A failure reported while closing takes precedence over the close's own result.
    return failed.ok ? closed : failed;
}

}  // namespace bldcfg
