#pragma once
// Multi-speed mode 2, independent inputs. X1 = 0 selects segment 0, X1 X2 = 1 0 segment 1,
// X1 X2 X3 = 1 1 0 segment 2, and all three at 1 the default speed kept in segment 3.

#include "ui/SpeedDialogWindow.h"

namespace bldcfg {

class MultiSpeedMode2Dialog : public SpeedDialogWindow {
    Q_OBJECT

public:
    MultiSpeedMode2Dialog(OperatorLink& link, ParameterImage& image, OperatorView& view, QWidget* mainWindow);

    std::array<QLineEdit*, 4> segmentEdits{};  // segments 0 to 2, then the default speed
};

}  // namespace bldcfg
