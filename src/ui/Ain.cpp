/*
 * Builds the analog-input dialog on the speed-dialog base. It bound to AnalogInputSpeeds, with one
 * caption, one speed field and an RPM label at fixed pixel geometry, then the two buttons.
 */
#include "ui/Ain.h"

namespace bldcfg {

TForm2::TForm2(ModbusMaster& master, ParameterImage& servoPra, OperatorView& view, QWidget* mainWindow)
    : SpeedDialogForm(AnalogInputSpeeds, QStringLiteral("模拟量输入"), {295, 158}, master, servoPra, view, mainWindow),
      Label1(AddLabel("Label1", QStringLiteral("模拟输入5V\n对应的最高转速："), {38, 26, 111, 31}, Sizing::Fixed)),
      Edit1(AddSpeedEdit("Edit1", {160, 32, 73, 21})),
      Label2(AddLabel("Label2", QStringLiteral("RPM"), {240, 36, 24, 13}, Sizing::AutoSize)) {
    AddButtons({54, 78, 70, 22}, {156, 78, 70, 22});
    // The buttons come first in tab order, and the speed field last.
    SetTabOrder({Button1, Button2, Edit1});
}

}  // namespace bldcfg
