#pragma once
// Saving the image to a parameter file, and loading one and writing its settings into the
// driver: one single-register write at a time, each sent when the driver has echoed the one
// before, with the progress on the gauge. An echo only says that a write arrived, not what the
// driver kept, so the upload ends with a read of the block that shows whether every value stuck,
// and may save to EEPROM after it. An upload that gets no good reply leaves in the image what the
// driver holds: the block read back when the port is still there, else the image as it was before
// the upload with the writes the driver echoed; never a value the driver did not get.

#include <array>
#include <cstdint>
#include <filesystem>

#include "ops/OperationResult.h"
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

// What an upload does after its writes.
struct UploadOptions {
    bool verify = true;  // read the block back and compare it with what was written
    bool save = false;   // then save to EEPROM: only with the drive stopped, checked before any write
    bool force = false;  // save even with the drive running
};

class ParameterUpload {
public:
    ParameterUpload(OperatorLink& link, ParameterImage& image, OperatorView& view);

    // The operation, for either front end: the upload table's registers written from `source`,
    // each value taken when its entry is sent and each write after the echo of the one before,
    // repeated as `repetitions` allows; then as `options` ask. The gauge follows the writes.
    // `source` must outlive the upload. The image holds what the driver holds when it starts.
    void Upload(const ParameterImage& source, UploadOptions options, Repetitions repetitions, OperationEnd end);

    // The window's acts.
    // "从文件装载" once a file is chosen: loads it (on failure shows why and stops), shows the
    // settings and uploads the image, verified. An interrupted upload says how far it got and
    // which register it stopped at: "上传中断: 已写入 5/24" "停在: 加速时间".
    void LoadAndUpload(const std::filesystem::path& path);
    // "保存参数到文件" once a name is chosen; shows why when the save fails.
    void SaveToFile(const std::filesystem::path& path);

    int uploadIndex = 0;  // entries sent, 0 to 24

private:
    void Start(const ParameterImage& source, const ParameterImage& held, UploadOptions options,
               Repetitions repetitions, OperationEnd end);
    // Sends the entry at uploadIndex; its echo sends the next. Another act of the operator ends
    // the upload after the entry on the line.
    void UploadNextParameter();
    void AfterWrites();
    void Verified();
    // No good reply before the block was read back: the image goes back to what the driver holds.
    void Interrupted(OperationResult result);
    void Finish(const OperationResult& result);
    void ReportToWindow(const OperationResult& result);

    OperatorLink& link_;
    ParameterImage& image_;
    OperatorView& view_;
    OperatorLink::Chain chain_ = 0;
    const ParameterImage* source_ = nullptr;
    UploadOptions options_;
    Repetitions repetitions_;
    OperationEnd end_;
    ParameterImage written_{};  // the uploaded words as they were sent
    ParameterImage held_{};     // the image when the upload began: what the driver held
    int echoed_ = 0;            // writes the driver echoed
    bool readBack_ = false;     // the block read after the writes is in the image
};

}  // namespace bldcfg
