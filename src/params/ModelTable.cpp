/*
 * Derives from ModelCode's high byte the edition letter, the window title and the current-limit
 * cap.
 */
#include "params/ModelTable.h"

namespace bldcfg {

char ModelEdition(std::uint16_t modelCode) {
    const std::uint8_t model = ModelByte(modelCode);
    // ModelCode 0x0512 has byte 0x05 and is edition B; any byte but 0x04 and 0x05 is A.
    return model == 0x04 || model == 0x05 ? 'B' : 'A';
}

OperatorText EditionTitle(std::uint16_t modelCode) {
    return OperatorText(QT_TRANSLATE_NOOP("OperatorText", " 直流无刷驱动器配置软件 TORVA--Zorvel_%1"))
        .Arg(std::string(1, ModelEdition(modelCode)));
}

std::string EditionName(std::uint16_t modelCode) { return std::string("Zorvel_") + ModelEdition(modelCode); }

std::optional<CurrentLimitCap> CurrentLimitCapFor(std::uint16_t modelCode) {
    const std::uint8_t model = ModelByte(modelCode);
    if (model > 0x05) return std::nullopt;
    // Even model bytes are the 10 A models, odd ones the 20 A models.
    if (model % 2 == 0) return CurrentLimitCap{1000, QT_TRANSLATE_NOOP("OperatorText", "最大保护电流10A")};
    // Byte 0x03 is odd, so its cap is raw 2000, 20.00 A.
    return CurrentLimitCap{2000, QT_TRANSLATE_NOOP("OperatorText", "最大保护电流20A")};
}

}  // namespace bldcfg
