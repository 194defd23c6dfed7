/*
 * Backs a speed dialog over a run of consecutive image words: it opens with each word shown as
 * whole RPM, lets only digits and editing keys through, writes one speed when Enter is pressed in
 * an edit, and writes all edits on confirm.
 */
#include "ops/InputModeDialogs.h"

#include <optional>

#include "ops/EntryValues.h"
#include "params/Conversions.h"

namespace bldcfg {

SpeedDialog::SpeedDialog(const SpeedDialogRegisters& words, ModbusMaster& master, ParameterImage& servoPra,
                         OperatorView& view)
    : Words(words), Master(master), ServoPra(servoPra), View(view) {}

std::vector<std::string> SpeedDialog::OpeningTexts() const {
    std::vector<std::string> texts;
    for (std::size_t k = 0; k < Words.editCount; ++k) texts.push_back(IntegerText(RawToRpm(ServoPra[Words.firstWord + k])));
    return texts;
}

bool SpeedDialog::AcceptsKey(char16_t key) { return IsAcceptedKey(key, false); }

// Enter on one edit writes only that word; the image takes the value through the master's deferred
// update instead of at once.
void SpeedDialog::EditEnter(std::size_t edit, const std::string& text) {
    const std::size_t word = Words.firstWord + edit;
    const std::optional<std::uint16_t> raw = SpeedEntry(text, View);
    if (!raw) return;
    Master.ModbusSetSigReg(RegisterAddress(word), *raw);
    Master.DeferImageUpdate(ServoPra[word], *raw);
}

// Every text is checked before anything changes: the first refused value ends the confirm with no
// word changed and nothing sent.
void SpeedDialog::Confirm(const std::vector<std::string>& texts) {
    std::vector<std::uint16_t> raws;
    for (std::size_t k = 0; k < Words.editCount; ++k) {
        const std::optional<std::uint16_t> raw = SpeedEntry(texts.at(k), View);
        if (!raw) return;
        raws.push_back(*raw);
    }
    // The image changes now, whether or not the driver answers.
    for (std::size_t k = 0; k < Words.editCount; ++k) ServoPra[Words.firstWord + k] = raws[k];
    const std::uint16_t address = RegisterAddress(Words.firstWord);
    // A single-register dialog sends only its first word, whatever its edit count.
    if (Words.confirmWrite == ConfirmWrite::SingleRegister)
        Master.ModbusSetSigReg(address, ServoPra[Words.firstWord]);
    else
        Master.ModbusWrMulReg(address, &ServoPra[Words.firstWord], static_cast<std::uint16_t>(Words.editCount));
}

}  // namespace bldcfg
