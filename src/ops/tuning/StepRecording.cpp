#include "ops/tuning/StepRecording.h"

#include <algorithm>

#include "ops/monitoring/CsvRecorder.h"

namespace bldcfg {

std::vector<MonitorSample> StepRecording(const StepResult& result) {
    std::vector<MonitorSample> recording;
    for (const StepSample& sample : result.samples) {
        MonitorSample row{result.steppedAt + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                 std::chrono::duration<double>(sample.seconds)),
                          sample.seconds, result.block};
        std::copy(sample.words.begin(), sample.words.end(), row.words.begin() + CommandSpeed);
        recording.push_back(row);
    }
    return recording;
}

FileResult SaveStepRecording(const std::filesystem::path& path, const StepResult& result) {
    CsvRecorder recorder;
    FileResult written = recorder.Open(path);
    for (const MonitorSample& sample : StepRecording(result)) {
        if (!written.ok) return written;
        written = recorder.Append(sample);
    }
    if (!written.ok) return written;
    return recorder.Close();
}

}  // namespace bldcfg
