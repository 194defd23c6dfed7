#pragma once
// The five input-mode dialogs, each made hidden as a child of the main window when first wanted.

#include <array>

#include "ui/SpeedDialogWindow.h"

namespace bldcfg {

class InputModeDialogs {
public:
    InputModeDialogs(OperatorLink& link, ParameterImage& image, OperatorView& view, QWidget* mainWindow);

    // "配置": shows the dialog of the selected input mode modally and returns when it closes. Any
    // other index, -1 when nothing is selected, opens nothing.
    void OpenInputModeDialog(int inputMode);

    // The dialog of an input mode, the index of its item in the input-mode list, made when first
    // asked for; nullptr outside 0 to 4.
    SpeedDialogWindow* DialogFor(int inputMode);

private:
    OperatorLink& link_;
    ParameterImage& image_;
    OperatorView& view_;
    QWidget* mainWindow_;
    std::array<SpeedDialogWindow*, 5> dialogs_{};  // owned by the main window
};

}  // namespace bldcfg
