#pragma once
// TForm5: the eight segment speeds of multi-speed mode 1, where X1 X2 X3 read as a binary
// number (X1 the most significant bit) select the segment.

#include "ui/SpeedDialogForm.h"

namespace bldcfg {

class TForm5 : public SpeedDialogForm {
    Q_OBJECT

public:
    TForm5(ModbusMaster& master, ParameterImage& servoPra, OperatorView& view, QWidget* mainWindow);

    QLabel* Label17;  // column header
    QLabel *Label5, *Label2, *Label8, *Label3, *Label4, *Label1, *Label6, *Label7;  // rows, segment 0 to 7
    QLineEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7, *Edit8;
    QLabel *Label13, *Label10, *Label16, *Label11, *Label12, *Label9, *Label14, *Label15;  // "RPM"
};

}  // namespace bldcfg
