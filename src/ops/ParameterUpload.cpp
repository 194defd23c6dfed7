#include "ops/ParameterUpload.h"

#include <string>
#include <vector>

#include "ops/ParameterFile.h"
#include "ops/SettingsComparison.h"
#include "params/ParameterTable.h"

namespace bldcfg {
namespace {

constexpr int GaugeMaximum = 100;
constexpr int UploadCount = static_cast<int>(UploadTable.size());

// The value as the window shows it: a list's item, or the number with its unit.
OperatorText WindowValue(const ParameterInfo& parameter, const ParameterImage& image) {
    if (parameter.scale == Scale::Choice) {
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

}  // namespace

ParameterUpload::ParameterUpload(OperatorLink& link, ParameterImage& image, OperatorView& view)
    : link_(link), image_(image), view_(view) {}

void ParameterUpload::LoadAndUpload(const std::filesystem::path& path) {
    const FileResult loaded = LoadParameterFile(path, image_);
    if (!loaded.ok) {
        view_.ShowMessage(OperatorText(QT_TRANSLATE_NOOP("OperatorText", "参数文件装载失败: %1")).Arg(ReasonText(loaded)));
        return;
    }
    view_.ShowSettings();
    view_.SetProgress(0);
    uploadIndex = 0;
    chain_ = link_.Begin();
    UploadNextParameter();
}

void ParameterUpload::SaveToFile(const std::filesystem::path& path) {
    const FileResult saved = SaveParameterFile(path, image_);
    if (!saved.ok)
        view_.ShowMessage(OperatorText(QT_TRANSLATE_NOOP("OperatorText", "参数文件保存失败: %1")).Arg(ReasonText(saved)));
}

void ParameterUpload::UploadNextParameter() {
    if (!link_.IsCurrent(chain_)) return;
    if (uploadIndex >= UploadCount) {
        ReadBack();
        return;
    }
    const UploadEntry& entry = UploadTable[static_cast<std::size_t>(uploadIndex)];
    written_[entry.word] = image_[entry.word];
    ++uploadIndex;
    view_.SetProgress(GaugeMaximum * uploadIndex / UploadCount);
    link_.Send(chain_, WriteRequest(entry.address, written_[entry.word]), [this](const Outcome&) { UploadNextParameter(); });
}

// A read that gets no good reply in its time is a time-out, whether or not a byte came. The gauge
// stays at 100 meanwhile.
void ParameterUpload::ReadBack() {
    link_.Send(chain_, ReadRequest(BlockStart, BlockWords), [this](const Outcome&) { VerifyReadBack(); },
               [this](const Outcome& failure) {
                   if (failure.kind != OutcomeKind::NotSent) link_.ReportTimeout();
               });
}

// The block read back is already in the image and on show: the driver's values are what the
// operator sees once the report is closed.
void ParameterUpload::VerifyReadBack() {
    if (!link_.IsCurrent(chain_)) return;
    const std::vector<UploadMismatch> mismatches = VerifyUpload(written_, image_);
    if (!mismatches.empty()) view_.ShowMessage(MismatchReport(mismatches, written_, image_));
}

}  // namespace bldcfg
