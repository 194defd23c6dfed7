/*
 * Builds the PWM input dialog on SpeedDialogWindow from a single speed row and the two buttons.
 * The Tab order runs from the speed edit to the OK and exit buttons.
 */
#include "ui/PwmInputDialog.h"

namespace bldcfg {

PwmInputDialog::PwmInputDialog(OperatorLink& link, ParameterImage& image, OperatorView& view, QWidget* mainWindow)
    : SpeedDialogWindow(PwmInputSpeeds, tr("PWM输入"), {375, 150}, link, image, view, mainWindow),
      speedEdit(AddSpeedRow({tr("PWM 占空比100%对应:"), {28, 28, 119, 13}, Sizing::AutoSize,
                             {168, 24, 109, 21}, {288, 28, 24, 13}, Sizing::Fixed})) {
    AddButtons({60, 76, 101, 21}, {188, 76, 93, 21});
    SetTabOrder({speedEdit, okButton, exitButton});
}

}  // namespace bldcfg
