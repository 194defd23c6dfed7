#pragma once
// TForm4: the internal speed setpoint.

#include "ui/SpeedDialogForm.h"

namespace bldcfg {

class TForm4 : public SpeedDialogForm {
    Q_OBJECT

public:
    TForm4(ModbusMaster& master, ParameterImage& servoPra, OperatorView& view, QWidget* mainWindow);

    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
};

}  // namespace bldcfg
