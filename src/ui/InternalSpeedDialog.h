#pragma once
// The internal speed setpoint.

#include "ui/SpeedDialogWindow.h"

namespace bldcfg {

class InternalSpeedDialog : public SpeedDialogWindow {
    Q_OBJECT

public:
    InternalSpeedDialog(OperatorLink& link, ParameterImage& image, OperatorView& view, QWidget* mainWindow);

    QLineEdit* speedEdit;
};

}  // namespace bldcfg
