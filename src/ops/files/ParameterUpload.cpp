/*
 * Runs an upload as a chain of asynchronous requests, in which each callback starts the next step.
 * Start may first read the block to check that the drive is stopped before a save.
 * UploadNextParameter writes one table entry per echo, AfterWrites reads the block back, Verified
 * compares it and may save to EEPROM, and Finish calls the caller's end. Start resets the run's
 * state: written_ holds the values sent, held_ the image before the upload, and echoed_ the count
 * of echoed writes. Every request without a good reply goes to Interrupted, and the callbacks
 * check IsCurrent so that a newer chain stops the run.
 */
#include "ops/files/ParameterUpload.h"

#include <string>
#include <vector>

#include "ops/commands/DriveCommands.h"
#include "ops/files/ParameterFile.h"
#include "ops/files/SettingsComparison.h"
#include "params/ParameterTable.h"

namespace bldcfg {
namespace {

constexpr int GaugeMaximum = 100;
// There are 24 entries, the denominator of the gauge and of "已写入 n/24".
constexpr int UploadCount = static_cast<int>(UploadTable.size());

// The value as the window shows it: a list's item, or the number with its unit.
OperatorText WindowValue(const ParameterInfo& parameter, const ParameterImage& image) {
    if (parameter.scale == Scale::Choice) {
        // An empty caption falls back to the number with its unit.
        const std::string item = ChoiceCaption(parameter.id, image);
        if (!item.empty()) return OperatorText(item.c_str());
    }
    return OperatorText::Plain(TextWithUnit(parameter.id, image));
}

// "上传校验失败:" and a line a register: "速度限制: 写入 3000 RPM, 读回 1000 RPM".
OperatorText MismatchReport(const std::vector<UploadMismatch>& mismatches, const ParameterImage& written,
                            const ParameterImage& readBack) {
    OperatorText report(QT_TRANSLATE_NOOP("OperatorText", "上传校验失败:"));
    for (const UploadMismatch& mismatch : mismatches) {
        const ParameterInfo& parameter = *mismatch.parameter;
        report.AddLine(OperatorText(QT_TRANSLATE_NOOP("OperatorText", "%1: 写入 %2, 读回 %3"))
                           .Arg(OperatorText::CaptionName(parameter.caption))
                           .Arg(WindowValue(parameter, written))
                           .Arg(WindowValue(parameter, readBack)));
    }
    return report;
}

// "上传中断: 已写入 5/24" and "停在: 加速时间", the register of the write that got no good reply.
OperatorText InterruptionReport(int writesEchoed) {
    OperatorText report(QT_TRANSLATE_NOOP("OperatorText", "上传中断: 已写入 %1/%2"));
    report.Arg(std::to_string(writesEchoed)).Arg(std::to_string(UploadCount));
    // ReportToWindow calls this only when writesEchoed < UploadCount, so the index stays inside
    // the table and names the first entry not echoed. For example, 5 echoes name the sixth entry,
    // 0x800D.
    const ParameterInfo* stoppedAt = FirstParameterIn(UploadTable[static_cast<std::size_t>(writesEchoed)].word);
    report.AddLine(OperatorText(QT_TRANSLATE_NOOP("OperatorText", "停在: %1")).Arg(OperatorText::CaptionName(stoppedAt->caption)));
    return report;
}

}  // namespace

ParameterUpload::ParameterUpload(OperatorLink& link, ParameterImage& image, OperatorView& view)
    : link_(link), image_(image), view_(view) {}

void ParameterUpload::Upload(const ParameterImage& source, UploadOptions options, Repetitions repetitions,
                             OperationEnd end) {
    Start(source, image_, options, repetitions, std::move(end));
}

void ParameterUpload::Start(const ParameterImage& source, const ParameterImage& held, UploadOptions options,
                            Repetitions repetitions, OperationEnd end) {
    source_ = &source;
    // held_ is a copy, because Upload passes image_ itself, and image_ changes during the run.
    held_ = held;
    echoed_ = 0;
    readBack_ = false;
    options_ = options;
    repetitions_ = repetitions;
    end_ = std::move(end);
    uploadIndex = 0;
    chain_ = link_.Begin();
    // Without a save, or with force, the writes start at once; otherwise the block is read first
    // to judge whether the drive has stopped.
    if (!options_.save || options_.force) {
        UploadNextParameter();
        return;
    }
    // A save is refused on a running drive: that is known before anything is written.
    link_.SendRepeated(
        chain_, ReadRequest(BlockStart, BlockWords), repetitions_,
        [this, chain = chain_](const Outcome&) {
            if (!link_.IsCurrent(chain)) return;
            // DriveStopped judges image_, which holds the block this read has just brought in.
            if (DriveStopped(image_)) {
                UploadNextParameter();
                return;
            }
            OperationResult refused;
            refused.end = OperationResult::End::Refused;
            // A refusal finishes before any write, with echoed_ still 0.
            Finish(refused);
        },
        [this](const OperationResult& result) { Interrupted(result); });
}

void ParameterUpload::UploadNextParameter() {
    // A stale chain stops silently, without calling Finish.
    if (!link_.IsCurrent(chain_)) return;
    if (uploadIndex >= UploadCount) {
        AfterWrites();
        return;
    }
    const UploadEntry& entry = UploadTable[static_cast<std::size_t>(uploadIndex)];
    // The value is taken from the source only when its entry is sent, and kept in written_ for the
    // comparison and for a restore.
    written_[entry.word] = (*source_)[entry.word];
    ++uploadIndex;
    // Multiplying before dividing keeps the integer percentage from dropping to 0: after the sixth
    // entry the gauge shows 100 * 6 / 24 = 25.
    view_.SetProgress(GaugeMaximum * uploadIndex / UploadCount);
    link_.SendRepeated(
        chain_, WriteRequest(entry.address, written_[entry.word]), repetitions_,
        [this](const Outcome&) {
            // The echo is counted before the next send, so echoed_ always equals the number of
            // table entries the driver confirmed, in table order.
            ++echoed_;
            UploadNextParameter();
        },
        [this](const OperationResult& result) { Interrupted(result); });
}

// The block read back is in the image and on show: the driver's values are what the operator
// sees. The gauge stays at 100 meanwhile.
void ParameterUpload::AfterWrites() {
    if (!options_.verify && !options_.save) return Finish(OperationResult{});
    link_.SendRepeated(
        chain_, ReadRequest(BlockStart, BlockWords), repetitions_, [this](const Outcome&) { Verified(); },
        [this](const OperationResult& result) { Interrupted(result); });
}

void ParameterUpload::Verified() {
    // readBack_ is set even on a stale chain, so a later Interrupted, for example a failed EEPROM
    // save, finishes without restoring held_.
    readBack_ = true;
    if (!link_.IsCurrent(chain_)) return;
    OperationResult result;
    // With verify off, the mismatch list stays empty and a requested save still goes ahead.
    if (options_.verify) result.mismatches = VerifyUpload(written_, image_);
    if (!result.mismatches.empty()) {
        result.end = OperationResult::End::Mismatch;
        return Finish(result);
    }
    if (!options_.save) return Finish(result);
    // The EEPROM save is a command written to the ModelCode register's address.
    link_.SendRepeated(
        chain_, WriteRequest(RegisterAddress(ModelCode), SaveEepromCommand), repetitions_,
        [this, result](const Outcome&) mutable {
            result.saved = true;
            Finish(result);
        },
        [this](const OperationResult& failed) { Interrupted(failed); });
}

// After a write without a good reply the block is read once, unless the port is gone; without
// it the image is the one before the upload with the echoed writes.
void ParameterUpload::Interrupted(OperationResult result) {
    result.writesEchoed = echoed_;
    if (readBack_) return Finish(result);
    // The first echoed_ entries of the table are the writes the driver got. For example, with
    // echoed_ 3, CurrentLimitGain, CurrentLimit and OverCurrentTime are copied into held_.
    for (std::size_t k = 0; k < static_cast<std::size_t>(echoed_); ++k)
        held_[UploadTable[k].word] = written_[UploadTable[k].word];
    image_ = held_;
    const OutcomeKind failure = result.failure.kind;
    // NotSent and LineLost are taken to mean that the port is gone, so no read is tried.
    const bool portThere = failure != OutcomeKind::NotSent && failure != OutcomeKind::LineLost;
    // Only a failed single-register write leads to the read. A failed block read, whether the save
    // check or the read-back, restores held_ and shows it at once.
    if (result.failedRequest.function == WriteSingleRegister && portThere) {
        link_.Send(
            chain_, ReadRequest(BlockStart, BlockWords),
            [this, result, chain = chain_](const Outcome&) {
                // On a good reply, Finish runs only while the chain is still current. The failure
                // callback shows the restored image without that check.
                if (link_.IsCurrent(chain)) Finish(result);
            },
            [this, result](const Outcome&) {
                view_.ShowImage();
                Finish(result);
            });
        return;
    }
    view_.ShowImage();
    Finish(result);
}

void ParameterUpload::Finish(const OperationResult& result) {
    // end_ may be empty; Finish leaves the run's state as it is.
    if (end_) end_(result);
}

void ParameterUpload::LoadAndUpload(const std::filesystem::path& path) {
    // The copy is taken before the load overwrites image_; it is what the driver held before the
    // upload.
    const ParameterImage held = image_;
    const FileResult loaded = LoadParameterFile(path, image_);
    if (!loaded.ok) {
        view_.ShowMessage(OperatorText(QT_TRANSLATE_NOOP("OperatorText", "参数文件装载失败: %1")).Arg(ReasonText(loaded)));
        return;
    }
    view_.ShowSettings();
    view_.SetProgress(0);
    // The source is image_ itself, now holding the loaded file. The default options verify without
    // saving, so a refusal cannot come back here.
    Start(image_, held, UploadOptions{}, {}, [this](const OperationResult& result) { ReportToWindow(result); });
}

// A read-back that gets no good reply is a time-out, whether or not a byte came.
void ParameterUpload::ReportToWindow(const OperationResult& result) {
    switch (result.end) {
    case OperationResult::End::Done:
    case OperationResult::End::Refused:
        return;
    case OperationResult::End::Mismatch:
        view_.ShowWarning(MismatchReport(result.mismatches, written_, image_));
        return;
    case OperationResult::End::NoGoodReply:
        // Fewer than 24 echoes means that a write failed, so the window names where the upload
        // stopped and resets the gauge.
        if (result.writesEchoed < UploadCount) {
            view_.ShowWarning(InterruptionReport(result.writesEchoed));
            view_.SetProgress(0);
            return;
        }
        // With all writes echoed, the failure was the read-back, which is reported as a time-out
        // unless nothing was sent.
        if (result.failedRequest.function == ReadHoldingRegisters && result.failure.kind != OutcomeKind::NotSent)
            link_.ReportTimeout();
        else
            link_.Report(result);
        return;
    }
}

void ParameterUpload::SaveToFile(const std::filesystem::path& path) {
    // The image is saved as it stands, whether or not it matches the driver.
    const FileResult saved = SaveParameterFile(path, image_);
    if (!saved.ok)
        view_.ShowMessage(OperatorText(QT_TRANSLATE_NOOP("OperatorText", "参数文件保存失败: %1")).Arg(ReasonText(saved)));
}

}  // namespace bldcfg
