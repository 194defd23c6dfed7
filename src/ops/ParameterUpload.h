#pragma once
// Saving the image to a parameter file, and loading one and writing its settings into the
// driver: one single-register write at a time, each sent when the driver has echoed the one
// before, with the progress on the gauge. An echo only says that a write arrived, not what the
// driver kept, so the upload ends with a read of the block that shows whether every value stuck.

#include <array>
#include <cstdint>
#include <filesystem>

#include "ops/OperatorLink.h"
#include "params/Registers.h"

namespace bldcfg {

struct UploadEntry {
    std::uint16_t address;
    Register word;  // the image word that supplies the value, read when the entry is sent
};

// The settings of the block. ModelCode and StatusWord are left out, their writes being commands,
// and so are the monitoring words before 0x800D.
constexpr std::array<UploadEntry, 24> UploadTable = {{
    {0x8001, CurrentLimitGain},
    {0x8002, CurrentLimit},
    {0x8003, OverCurrentTime},
    {0x8006, SpeedKp},
    {0x8007, SpeedKi},
    {0x800D, AnalogPwmMaxSpeed},
    {0x800E, InternalSpeed},
    {0x800F, MotorConfig},
    {0x8010, InputMode},
    {0x8011, SpeedLimit},
    {0x8012, AccelTime},
    {0x8013, DecelTime},
    {0x8014, Register(SegmentSpeed + 0)},
    {0x8015, Register(SegmentSpeed + 1)},
    {0x8016, Register(SegmentSpeed + 2)},
    {0x8017, Register(SegmentSpeed + 3)},
    {0x8018, Register(SegmentSpeed + 4)},
    {0x8019, Register(SegmentSpeed + 5)},
    {0x801A, Register(SegmentSpeed + 6)},
    {0x801B, Register(SegmentSpeed + 7)},
    {0x801C, AnalogInputVoltage},
    {0x801D, FeedbackCurrent},
    {0x801E, SignalPolarity},
    {0x801F, ThresholdSpeed},
}};

class ParameterUpload {
public:
    ParameterUpload(OperatorLink& link, ParameterImage& image, OperatorView& view);

    // "从文件装载" once a file is chosen: loads it (on failure shows why and stops), shows the
    // settings and starts the upload from the first entry.
    void LoadAndUpload(const std::filesystem::path& path);
    // "保存参数到文件" once a name is chosen; shows why when the save fails.
    void SaveToFile(const std::filesystem::path& path);

    int uploadIndex = 0;  // entries sent, 0 to 24

private:
    // Sends the entry at uploadIndex; its echo sends the next. The echo of the last entry reads
    // the block back. Another act of the operator ends the upload after the entry in flight.
    void UploadNextParameter();
    void ReadBack();
    void VerifyReadBack();

    OperatorLink& link_;
    ParameterImage& image_;
    OperatorView& view_;
    OperatorLink::Chain chain_ = 0;
    ParameterImage written_{};  // the uploaded words as they were sent
};

}  // namespace bldcfg
