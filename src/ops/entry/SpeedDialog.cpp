/*
 * Runs the speed edits of the input-mode dialogs over consecutive image words, starting at
 * registers_.firstWord. OpeningTexts shows each word in RPM. EnterSpeed writes one edit's register
 * when SpeedEntry accepts its text. Confirm converts every edit first, stores them all in the
 * image, then sends one request, single or multiple as confirmWrite chooses.
 */
#include "ops/entry/SpeedDialog.h"

#include <optional>

#include "ops/entry/EntryValues.h"
#include "params/Conversions.h"
#include "params/ParameterTable.h"

namespace bldcfg {

SpeedDialog::SpeedDialog(const SpeedDialogRegisters& words, OperatorLink& link, ParameterImage& image,
                         OperatorView& view)
    : registers_(words), link_(link), image_(image), view_(view) {}

std::vector<std::string> SpeedDialog::OpeningTexts() const {
    std::vector<std::string> texts;
    // Edit k shows word firstWord + k, so the texts come back in the order that Confirm expects
    // them.
    for (std::size_t k = 0; k < registers_.editCount; ++k) texts.push_back(IntegerText(RawToRpm(image_[registers_.firstWord + k])));
    return texts;
}

bool SpeedDialog::AcceptsKey(char16_t key) { return IsAcceptedKey(key, false); }

void SpeedDialog::EnterSpeed(std::size_t edit, const std::string& text) {
    const std::size_t word = registers_.firstWord + edit;
    // The caption of the first parameter in the word names the field in a refusal message.
    const std::optional<std::uint16_t> raw = SpeedEntry(text, FirstParameterIn(word)->caption, view_);
    if (!raw) return;
    link_.SendDeferred(link_.Begin(), word, *raw, {}, [this](const OperationResult& result) { link_.Report(result); });
}

void SpeedDialog::Confirm(const std::vector<std::string>& texts) {
    std::vector<std::uint16_t> raws;
    for (std::size_t k = 0; k < registers_.editCount; ++k) {
        const std::optional<std::uint16_t> raw =
            SpeedEntry(texts.at(k), FirstParameterIn(registers_.firstWord + k)->caption, view_);
        // The first refused text returns before any word of the image changes; a ConversionError
        // from SpeedEntry also leaves here with the image untouched.
        if (!raw) return;
        raws.push_back(*raw);
    }
    // The image changes now, whether or not the driver answers.
    for (std::size_t k = 0; k < registers_.editCount; ++k) image_[registers_.firstWord + k] = raws[k];
    const std::uint16_t address = RegisterAddress(registers_.firstWord);
    // The single write sends only the first word, which fits the one-edit dialogs. The multiple
    // write covers editCount words from the same address, for example 4 words from SegmentSpeed
    // for IndependentSegmentSpeeds.
    const Request write = registers_.confirmWrite == ConfirmWrite::SingleRegister
                              ? WriteRequest(address, image_[registers_.firstWord])
                              : WriteRequest(address, &image_[registers_.firstWord], static_cast<std::uint16_t>(registers_.editCount));
    link_.SendRepeated(link_.Begin(), write, {}, {}, [this](const OperationResult& result) { link_.Report(result); });
}

}  // namespace bldcfg
