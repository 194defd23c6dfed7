#include "ops/ParameterUpload.h"

#include "ops/ParameterFile.h"

namespace bldcfg {
namespace {

constexpr int GaugeMaximum = 100;
constexpr int UploadCount = static_cast<int>(UploadTable.size());

}  // namespace

ParameterUpload::ParameterUpload(ModbusMaster& master, ParameterImage& servoPra, OperatorView& view)
    : Master(master), ServoPra(servoPra), View(view) {}

void ParameterUpload::LoadAndUpload(const std::filesystem::path& path) {
    const FileResult loaded = LoadBinFileToServoPra(path, ServoPra);
    if (!loaded.ok) {
        View.ShowMessage("参数文件装载失败: " + loaded.reason);
        return;
    }
    View.ServoReadWriteData_PrarDisplay();
    View.SetGauge(0);
    UploadIndex = 0;
    UploadNextParameter();
}

void ParameterUpload::SaveToFile(const std::filesystem::path& path) {
    const FileResult saved = SaveServoPraToFile(path, ServoPra);
    if (!saved.ok) View.ShowMessage("参数文件保存失败: " + saved.reason);
}

void ParameterUpload::UploadNextParameter() {
    if (UploadIndex >= UploadCount) return;
    const UploadEntry& entry = UploadTable[static_cast<std::size_t>(UploadIndex)];
    Master.ModbusSetSigReg(entry.address, ServoPra[entry.word]);
    Master.ReplyAction = [this] { UploadNextParameter(); };
    ++UploadIndex;
    View.SetGauge(GaugeMaximum * UploadIndex / UploadCount);
}

}  // namespace bldcfg
