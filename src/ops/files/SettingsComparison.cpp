/*
 * Compares images setting by setting through the parameter table, looking only at each setting's
 * field within its word. DifferingSettings lists every setting whose field differs between two
 * images. VerifyUpload walks the upload table and, for each word where written and read-back
 * values differ, names one setting of that word through SettingToName.
 */
#include "ops/files/SettingsComparison.h"

#include "ops/files/ParameterUpload.h"

namespace bldcfg {
namespace {

bool IsSettingOf(const ParameterInfo& parameter, std::size_t word) {
    return parameter.kind == ParameterKind::Setting && parameter.word == word;
}

bool FieldsDiffer(const ParameterInfo& parameter, std::uint16_t a, std::uint16_t b) {
    // Only the parameter's own field is compared, so a difference in other bits of the word does
    // not count for this parameter.
    return FieldValue(parameter, a) != FieldValue(parameter, b);
}

// The setting to name for a register whose words differ, or nullptr when it holds no setting.
const ParameterInfo* SettingToName(std::size_t word, std::uint16_t written, std::uint16_t readBack) {
    // A word with several settings names the first whose field differs. If the words differ only
    // outside every field, the word's first setting is named. A word with no setting gives
    // nullptr, and VerifyUpload reports no mismatch for it.
    const ParameterInfo* first = nullptr;
    for (const ParameterInfo& parameter : ParameterTable()) {
        if (!IsSettingOf(parameter, word)) continue;
        if (FieldsDiffer(parameter, written, readBack)) return &parameter;
        if (!first) first = &parameter;
    }
    return first;
}

}  // namespace

std::vector<const ParameterInfo*> DifferingSettings(const ParameterImage& expected, const ParameterImage& actual) {
    std::vector<const ParameterInfo*> differing;
    for (const ParameterInfo& parameter : ParameterTable())
        if (parameter.kind == ParameterKind::Setting && FieldsDiffer(parameter, expected[parameter.word], actual[parameter.word]))
            differing.push_back(&parameter);
    return differing;
}

std::vector<UploadMismatch> VerifyUpload(const ParameterImage& written, const ParameterImage& readBack) {
    std::vector<UploadMismatch> mismatches;
    for (const UploadEntry& entry : UploadTable) {
        const std::uint16_t sent = written[entry.word];
        const std::uint16_t read = readBack[entry.word];
        // Equal words skip the table search entirely.
        if (sent == read) continue;
        if (const ParameterInfo* setting = SettingToName(entry.word, sent, read))
            mismatches.push_back({entry.address, entry.word, setting, sent, read});
    }
    return mismatches;
}

}  // namespace bldcfg
