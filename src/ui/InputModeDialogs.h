#pragma once
// The five input-mode dialogs, created hidden as children of the main window, which owns them.

#include "ui/AnalogInputDialog.h"
#include "ui/InternalSpeedDialog.h"
#include "ui/MultiSpeedMode1Dialog.h"
#include "ui/MultiSpeedMode2Dialog.h"
#include "ui/PwmInputDialog.h"

namespace bldcfg {

class InputModeDialogs {
public:
    InputModeDialogs(OperatorLink& link, ParameterImage& image, OperatorView& view, QWidget* mainWindow);

    // "配置": shows the dialog of the selected input mode modally and returns when it closes. Any
    // other index, -1 when nothing is selected, opens nothing.
    void OpenInputModeDialog(int inputMode);

    // The dialog of an input mode, the index of its item in the input-mode list; nullptr outside
    // 0 to 4.
    SpeedDialogWindow* DialogFor(int inputMode) const;

    AnalogInputDialog* const analogInputDialog;
    PwmInputDialog* const pwmInputDialog;
    InternalSpeedDialog* const internalSpeedDialog;
    MultiSpeedMode1Dialog* const multiSpeedMode1Dialog;
    MultiSpeedMode2Dialog* const multiSpeedMode2Dialog;
};

}  // namespace bldcfg
