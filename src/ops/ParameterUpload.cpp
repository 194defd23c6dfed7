#include "ops/ParameterUpload.h"

#include "ops/ParameterFile.h"

namespace bldcfg {
namespace {

constexpr int GaugeMaximum = 100;
constexpr int UploadCount = static_cast<int>(UploadTable.size());

}  // namespace

ParameterUpload::ParameterUpload(ModbusMaster& master, ParameterImage& image, OperatorView& view)
    : master_(master), image_(image), view_(view) {}

void ParameterUpload::LoadAndUpload(const std::filesystem::path& path) {
    const FileResult loaded = LoadParameterFile(path, image_);
    if (!loaded.ok) {
        view_.ShowMessage("参数文件装载失败: " + loaded.reason);
        return;
    }
    view_.ShowSettings();
    view_.SetProgress(0);
    uploadIndex = 0;
    UploadNextParameter();
}

void ParameterUpload::SaveToFile(const std::filesystem::path& path) {
    const FileResult saved = SaveParameterFile(path, image_);
    if (!saved.ok) view_.ShowMessage("参数文件保存失败: " + saved.reason);
}

void ParameterUpload::UploadNextParameter() {
    if (uploadIndex >= UploadCount) return;
    const UploadEntry& entry = UploadTable[static_cast<std::size_t>(uploadIndex)];
    master_.WriteRegister(entry.address, image_[entry.word]);
    master_.replyAction = [this] { UploadNextParameter(); };
    ++uploadIndex;
    view_.SetProgress(GaugeMaximum * uploadIndex / UploadCount);
}

}  // namespace bldcfg
