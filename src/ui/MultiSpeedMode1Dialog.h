#pragma once
// The eight segment speeds of multi-speed mode 1, where X1 X2 X3 read as a binary number (X1 the
// most significant bit) select the segment.

#include "ui/SpeedDialogWindow.h"

namespace bldcfg {

class MultiSpeedMode1Dialog : public SpeedDialogWindow {
    Q_OBJECT

public:
    MultiSpeedMode1Dialog(OperatorLink& link, ParameterImage& image, OperatorView& view, QWidget* mainWindow);

    std::array<QLineEdit*, 8> segmentEdits{};
};

}  // namespace bldcfg
