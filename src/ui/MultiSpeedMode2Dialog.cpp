#include "ui/MultiSpeedMode2Dialog.h"

namespace bldcfg {
namespace {

constexpr SegmentRow IndependentRows[] = {
    {" 0      x      x   第0 段速:", 60, 141, 56},
    {" 1      0      x   第1 段速:", 84, 140, 80},
    {" 1      1      0   第2 段速:", 108, 140, 104},
    {" 1      1      1  默认转速:", 136, 140, 132},
};

}  // namespace

MultiSpeedMode2Dialog::MultiSpeedMode2Dialog(ModbusMaster& master, ParameterImage& image, OperatorView& view,
                                             QWidget* mainWindow)
    : SpeedDialogWindow(IndependentSegmentSpeeds, QStringLiteral("多段速模式二（IO独立输入）"), {369, 255}, master,
                        image, view, mainWindow) {
    AddLabel(QStringLiteral("titleCaption"), QStringLiteral("IO位选输入模式"), {132, 16, 95, 13}, Sizing::Fixed);
    segmentEdits = AddSegmentRows({52, 40}, {48, 208, 296}, IndependentRows);
    AddButtons({88, 176, 69, 25}, {204, 176, 73, 25});
    SetTabOrder({segmentEdits[0], segmentEdits[1], segmentEdits[2], okButton, exitButton, segmentEdits[3]});
}

}  // namespace bldcfg
