/*
 * Builds the analog-input dialog on AnalogInputSpeeds. One AddSpeedRow call places the caption,
 * the field and the unit label, and it returns the field.
 */
#include "ui/AnalogInputDialog.h"

namespace bldcfg {

AnalogInputDialog::AnalogInputDialog(OperatorLink& link, ParameterImage& image, OperatorView& view,
                                     QWidget* mainWindow)
    : SpeedDialogWindow(AnalogInputSpeeds, tr("模拟量输入"), {295, 158}, link, image, view, mainWindow),
      speedEdit(AddSpeedRow({tr("模拟输入5V\n对应的最高转速："), {38, 26, 111, 31}, Sizing::Fixed,
                             {160, 32, 73, 21}, {240, 36, 24, 13}, Sizing::AutoSize})) {
    AddButtons({54, 78, 70, 22}, {156, 78, 70, 22});
    // Focus moves from the OK button to exit, then to the speed field.
    SetTabOrder({okButton, exitButton, speedEdit});
}

}  // namespace bldcfg
