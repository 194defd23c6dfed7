/*
 * TForm3 builds the PWM input dialog on the PwmInputSpeeds words. It has one speed edit with a
 * caption, an RPM label of fixed size, the two buttons, and a Tab order that starts at the edit.
 */
#include "ui/PwmIn.h"

namespace bldcfg {

TForm3::TForm3(ModbusMaster& master, ParameterImage& servoPra, OperatorView& view, QWidget* mainWindow)
    : SpeedDialogForm(PwmInputSpeeds, QStringLiteral("PWM输入"), {375, 150}, master, servoPra, view, mainWindow),
      Label1(AddLabel("Label1", QStringLiteral("PWM 占空比100%对应:"), {28, 28, 119, 13}, Sizing::AutoSize)),
      Edit1(AddSpeedEdit("Edit1", {168, 24, 109, 21})),
      Label2(AddLabel("Label2", QStringLiteral("RPM"), {288, 28, 24, 13}, Sizing::Fixed)) {
    AddButtons({60, 76, 101, 21}, {188, 76, 93, 21});
    SetTabOrder({Edit1, Button1, Button2});
}

}  // namespace bldcfg
