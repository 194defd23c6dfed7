/*
 * TForm4 lays out the internal setpoint dialog: one speed edit between an auto-sized caption and
 * its RPM label, then the two buttons, with Tab going from the edit to the buttons.
 */
#include "ui/PrgIn.h"

namespace bldcfg {

TForm4::TForm4(ModbusMaster& master, ParameterImage& servoPra, OperatorView& view, QWidget* mainWindow)
    : SpeedDialogForm(InternalSetpointSpeeds, QStringLiteral("内部给定设置"), {281, 164}, master, servoPra, view,
                      mainWindow),
      Label1(AddLabel("Label1", QStringLiteral("内部给定："), {44, 36, 60, 13}, Sizing::AutoSize)),
      Edit1(AddSpeedEdit("Edit1", {120, 32, 93, 21})),
      Label2(AddLabel("Label2", QStringLiteral("RPM"), {224, 36, 24, 13}, Sizing::AutoSize)) {
    AddButtons({36, 84, 81, 21}, {148, 84, 85, 21});
    SetTabOrder({Edit1, Button1, Button2});
}

}  // namespace bldcfg
