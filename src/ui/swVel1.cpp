/*
 * Lays out TForm6, the dialog for multi-speed mode two with independent inputs. It is a title, a
 * column header and four rows, each an X1 X2 X3 pattern, an edit and a unit label. Below them come
 * the two buttons. SpeedDialogForm, given IndependentSegmentSpeeds, supplies the rest.
 */
#include "ui/swVel1.h"

namespace bldcfg {

TForm6::TForm6(ModbusMaster& master, ParameterImage& servoPra, OperatorView& view, QWidget* mainWindow)
    : SpeedDialogForm(IndependentSegmentSpeeds, QStringLiteral("多段速模式二（IO独立输入）"), {369, 255}, master,
                      servoPra, view, mainWindow) {
    Label1 = AddLabel("Label1", QStringLiteral("IO位选输入模式"), {132, 16, 95, 13}, Sizing::Fixed);
    Label17 = AddLabel("Label17", QStringLiteral("X1   X2   X3"), {52, 40, 57, 13}, Sizing::AutoSize);
    constexpr SegmentColumns columns{48, 208, 296};
    // An x marks an input that does not matter once the inputs to its left decide the segment.
    std::tie(Label5, Edit1, Label13) = AddSegmentRow(columns, {"Label5", " 0      x      x   第0 段速:", 60, 141, "Edit1", 56, "Label13"});
    std::tie(Label2, Edit2, Label10) = AddSegmentRow(columns, {"Label2", " 1      0      x   第1 段速:", 84, 140, "Edit2", 80, "Label10"});
    std::tie(Label8, Edit3, Label16) = AddSegmentRow(columns, {"Label8", " 1      1      0   第2 段速:", 108, 140, "Edit3", 104, "Label16"});
    // The default-speed row sits 28 lower instead of 24, and its unit label is Label4.
    std::tie(Label3, Edit4, Label4) = AddSegmentRow(columns, {"Label3", " 1      1      1  默认转速:", 136, 140, "Edit4", 132, "Label4"});
    AddButtons({88, 176, 69, 25}, {204, 176, 73, 25});
    // Edit4, the default speed, comes last in the tab order, after both buttons.
    SetTabOrder({Edit1, Edit2, Edit3, Button1, Button2, Edit4});
}

}  // namespace bldcfg
