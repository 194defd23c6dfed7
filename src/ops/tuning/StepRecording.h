#pragma once
// A step test's capture in the monitoring page's recording format: each sample is the block as
// read before the test with the registers the capture read, so that the file opens wherever a
// recording does.

#include <filesystem>
#include <vector>

#include "ops/monitoring/MonitorSample.h"
#include "ops/tuning/StepTest.h"
#include "params/FileResult.h"

namespace bldcfg {

std::vector<MonitorSample> StepRecording(const StepResult& result);
FileResult SaveStepRecording(const std::filesystem::path& path, const StepResult& result);

}  // namespace bldcfg
