/*
 * Turns a parameter image into the plain values the main window shows: setting and monitoring
 * texts through the parameter table's ValueText, TextWithUnit and ChoiceCaption, list positions
 * for the drop-down settings, the title from the model code and seven lamp flags. Each call reads
 * the image afresh.
 */
#include "params/Display.h"

#include <iterator>

#include "params/ModelTable.h"
#include "params/ParameterTable.h"

namespace bldcfg {
namespace {

// A list's entry; -1 when the field holds none of the list's values.
int ListIndex(ParameterId id, const ParameterImage& image) {
    const ParameterInfo& parameter = Parameter(id);
    const std::optional<std::size_t> index = ChoiceIndex(parameter, image[parameter.word]);
    // The position in the list, not the field value: pole pairs holding 4 give index 2.
    return index ? static_cast<int>(*index) : -1;
}

}  // namespace

// The status flags' own texts, the same for every lamp.
const char* LampText(bool set) { return Parameter(ParameterId::SoftwareDisabled).choices.first[set ? 1 : 0].caption; }

SettingsDisplay DisplaySettings(const ParameterImage& image) {
    using P = ParameterId;
    SettingsDisplay s;
    s.currentLimitGain = ValueText(P::CurrentLimitGain, image);
    s.currentLimit = ValueText(P::CurrentLimit, image);
    s.overCurrentTime = ValueText(P::OverCurrentTime, image);
    s.speedKp = ValueText(P::SpeedKp, image);
    s.speedKi = ValueText(P::SpeedKi, image);
    s.hallSpacing = ListIndex(P::HallAngle, image);  // two bits: always an entry
    if (const int poles = ListIndex(P::PolePairs, image); poles >= 0) s.polePairs = poles;  // else the list keeps its entry
    // InputMode is matched on its whole word, so any value other than 0..4 gives -1.
    s.inputMode = ListIndex(P::InputMode, image);
    s.speedLimit = ValueText(P::SpeedLimit, image);
    s.accelTime = ValueText(P::AccelTime, image);
    s.decelTime = ValueText(P::DecelTime, image);
    s.thresholdSpeed = ValueText(P::ThresholdSpeed, image);
    s.enablePolarity = ListIndex(P::EnablePolarity, image);
    s.brakePolarity = ListIndex(P::BrakePolarity, image);
    s.directionPolarity = ListIndex(P::DirectionPolarity, image);
    return s;
}

ImageDisplay DisplayImage(const ParameterImage& image) {
    using P = ParameterId;
    ImageDisplay d;
    // The title depends only on the high byte of ModelCode.
    d.title = EditionTitle(image[ModelCode]);
    d.settings = DisplaySettings(image);
    d.adcOffset = TextWithUnit(P::AdcOffset, image);
    d.analogInputVoltage = TextWithUnit(P::AnalogInputVoltage, image);
    d.supplyVoltage = TextWithUnit(P::SupplyVoltage, image);
    d.commandSpeed = TextWithUnit(P::CommandSpeed, image);
    d.feedbackSpeed = TextWithUnit(P::FeedbackSpeed, image);
    d.feedbackCurrent = TextWithUnit(P::FeedbackCurrent, image);
    d.enableInput = ChoiceCaption(P::EnableInput, image);
    d.brakeInput = ChoiceCaption(P::BrakeInput, image);
    d.directionInput = ChoiceCaption(P::DirectionInput, image);
    d.multiSpeedInputs = ValueText(P::MultiSpeedInputs, image);
    d.hallSignals = ValueText(P::HallSignals, image);
    // The six alarms in bit order, then the software disable.
    constexpr P Lamps[] = {P::ShortCircuit, P::HallValueAlarm, P::HallPhaseAlarm, P::OverCurrent,
                           P::BusUnderVoltage, P::BusOverVoltage, P::SoftwareDisabled};
    // Ties this list to the seven lamps, so changing one without the other fails to compile.
    static_assert(std::size(Lamps) == std::tuple_size<decltype(d.lamps)>::value);
    for (std::size_t i = 0; i < d.lamps.size(); ++i) {
        const ParameterInfo& flag = Parameter(Lamps[i]);
        // Lit when the one-bit field is set, read through the row's shift and mask rather than a
        // fixed bit.
        d.lamps[i] = FieldValue(flag, image[flag.word]) != 0;
    }
    return d;
}

}  // namespace bldcfg
