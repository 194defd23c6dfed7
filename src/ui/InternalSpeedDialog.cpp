/*
 * Builds the internal-setpoint dialog on InternalSetpointSpeeds: one speed row, then the OK and
 * exit buttons at fixed pixel positions.
 */
#include "ui/InternalSpeedDialog.h"

namespace bldcfg {

InternalSpeedDialog::InternalSpeedDialog(OperatorLink& link, ParameterImage& image, OperatorView& view,
                                         QWidget* mainWindow)
    : SpeedDialogWindow(InternalSetpointSpeeds, tr("内部给定设置"), {281, 164}, link, image, view,
                        mainWindow),
      speedEdit(AddSpeedRow({tr("内部给定："), {44, 36, 60, 13}, Sizing::AutoSize, {120, 32, 93, 21},
                             {224, 36, 24, 13}, Sizing::AutoSize})) {
    AddButtons({36, 84, 81, 21}, {148, 84, 85, 21});
    // The speed field comes first in tab order, ahead of both buttons.
    SetTabOrder({speedEdit, okButton, exitButton});
}

}  // namespace bldcfg
