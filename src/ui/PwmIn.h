#pragma once
// TForm3: the speed that a PWM input at 100 % duty cycle stands for.

#include "ui/SpeedDialogForm.h"

namespace bldcfg {

class TForm3 : public SpeedDialogForm {
    Q_OBJECT

public:
    TForm3(ModbusMaster& master, ParameterImage& servoPra, OperatorView& view, QWidget* mainWindow);

    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
};

}  // namespace bldcfg
