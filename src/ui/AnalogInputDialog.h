#pragma once
// The full-scale speed of the analog input.

#include "ui/SpeedDialogWindow.h"

namespace bldcfg {

class AnalogInputDialog : public SpeedDialogWindow {
    Q_OBJECT

public:
    AnalogInputDialog(OperatorLink& link, ParameterImage& image, OperatorView& view, QWidget* mainWindow);

    QLineEdit* speedEdit;
};

}  // namespace bldcfg
