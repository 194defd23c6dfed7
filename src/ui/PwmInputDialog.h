#pragma once
// The speed that a PWM input at 100 % duty cycle stands for.

#include "ui/SpeedDialogWindow.h"

namespace bldcfg {

class PwmInputDialog : public SpeedDialogWindow {
    Q_OBJECT

public:
    PwmInputDialog(OperatorLink& link, ParameterImage& image, OperatorView& view, QWidget* mainWindow);

    QLineEdit* speedEdit;
};

}  // namespace bldcfg
