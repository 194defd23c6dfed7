/*
 * Opens the independent-input multi-speed dialog. It holds a fixed title label, four segment rows
 * whose edits fill segmentEdits in row order, and the OK and exit buttons.
 */
#include "ui/MultiSpeedMode2Dialog.h"

namespace bldcfg {
namespace {

// Only the last row, the default speed, passes a fifth value, true.
constexpr SegmentRow IndependentRows[] = {
    {" 0      x      x   ", 60, 141, 56},
    {" 1      0      x   ", 84, 140, 80},
    {" 1      1      0   ", 108, 140, 104},
    {" 1      1      1  ", 136, 140, 132, true},
};

}  // namespace

MultiSpeedMode2Dialog::MultiSpeedMode2Dialog(OperatorLink& link, ParameterImage& image, OperatorView& view,
                                             QWidget* mainWindow)
    : SpeedDialogWindow(IndependentSegmentSpeeds, tr("多段速模式二（IO独立输入）"), {369, 255}, link,
                        image, view, mainWindow) {
    AddLabel(QStringLiteral("titleCaption"), tr("IO位选输入模式"), {132, 16, 95, 13}, Sizing::Fixed);
    segmentEdits = AddSegmentRows({52, 40}, {48, 208, 296}, IndependentRows);
    AddButtons({88, 176, 69, 25}, {204, 176, 73, 25});
    // The default speed's edit, segmentEdits[3], comes last in the tab order, after both buttons.
    SetTabOrder({segmentEdits[0], segmentEdits[1], segmentEdits[2], okButton, exitButton, segmentEdits[3]});
}

}  // namespace bldcfg
