/*
 * Opens the dialog for the eight decoded multi-speed segments. The base window gets the speed set
 * and the title. The constructor then adds one labelled edit per row, the OK and exit buttons, and
 * the tab order.
 */
#include "ui/MultiSpeedMode1Dialog.h"

namespace bldcfg {
namespace {

// The labels count 000 to 111, with segment 0 first, and each row's first number rises by 24.
constexpr SegmentRow DecodedRows[] = {
    {" 0      0      0   ", 48, 141, 44},  {" 0      0      1   ", 72, 140, 68},
    {" 0      1      0   ", 96, 140, 92},  {" 0      1      1   ", 120, 140, 116},
    {" 1      0      0   ", 144, 140, 140}, {" 1      0      1   ", 168, 140, 164},
    {" 1      1      0   ", 192, 140, 188}, {" 1      1      1   ", 216, 140, 212},
};

}  // namespace

MultiSpeedMode1Dialog::MultiSpeedMode1Dialog(OperatorLink& link, ParameterImage& image, OperatorView& view,
                                             QWidget* mainWindow)
    : SpeedDialogWindow(DecodedSegmentSpeeds, tr("多段速模式一(译码方式)"), {357, 328}, link, image,
                        view, mainWindow) {
    segmentEdits = AddSegmentRows({32, 28}, {28, 188, 276}, DecodedRows);
    AddButtons({44, 252, 101, 25}, {188, 252, 105, 25});
    SetTabOrder({segmentEdits[0], segmentEdits[1], segmentEdits[2], segmentEdits[3], segmentEdits[4], segmentEdits[5],
                 segmentEdits[6], segmentEdits[7], okButton, exitButton});
}

}  // namespace bldcfg
