#pragma once
// TForm2: the full-scale speed of the analog input.

#include "ui/SpeedDialogForm.h"

namespace bldcfg {

class TForm2 : public SpeedDialogForm {
    Q_OBJECT

public:
    TForm2(ModbusMaster& master, ParameterImage& servoPra, OperatorView& view, QWidget* mainWindow);

    QLabel* Label1;
    QLineEdit* Edit1;
    QLabel* Label2;
};

}  // namespace bldcfg
