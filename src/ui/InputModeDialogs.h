#pragma once
// The five input-mode dialogs, created hidden as children of the main window, which owns them.

#include "ui/Ain.h"
#include "ui/PrgIn.h"
#include "ui/PwmIn.h"
#include "ui/swVel.h"
#include "ui/swVel1.h"

namespace bldcfg {

class InputModeDialogs {
public:
    InputModeDialogs(ModbusMaster& master, ParameterImage& servoPra, OperatorView& view, QWidget* mainWindow);

    // "配置": shows the dialog of the input mode selected in ComboBox4 modally and returns when it
    // closes. Any other index, -1 when nothing is selected, opens nothing.
    void OpenInputModeDialog(int comboBox4Index);

    // The dialog of a ComboBox4 index, in item order; nullptr outside 0 to 4.
    SpeedDialogForm* DialogFor(int comboBox4Index) const;

    TForm2* const Form2;
    TForm3* const Form3;
    TForm4* const Form4;
    TForm5* const Form5;
    TForm6* const Form6;
};

}  // namespace bldcfg
