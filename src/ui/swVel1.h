#pragma once
// TForm6: multi-speed mode 2, independent inputs. X1 = 0 selects segment 0, X1 X2 = 1 0 segment 1,
// X1 X2 X3 = 1 1 0 segment 2, and all three at 1 the default speed kept in segment 3.

#include "ui/SpeedDialogForm.h"

namespace bldcfg {

class TForm6 : public SpeedDialogForm {
    Q_OBJECT

public:
    TForm6(ModbusMaster& master, ParameterImage& servoPra, OperatorView& view, QWidget* mainWindow);

    QLabel* Label1;   // title
    QLabel* Label17;  // column header
    QLabel *Label5, *Label2, *Label8, *Label3;  // rows: segments 0 to 2, default speed
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4;
    QLabel *Label13, *Label10, *Label16, *Label4;  // "RPM"
};

}  // namespace bldcfg
