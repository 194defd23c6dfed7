/*
 * Lays out TForm5, the dialog for the eight decoded segment speeds. It is a column header, then
 * eight rows, then the two buttons and the tab order. Each row holds the X1 X2 X3 pattern that
 * selects its segment, an edit and a unit label. SpeedDialogForm, given DecodedSegmentSpeeds, the
 * title and the client size, does the rest.
 */
#include "ui/swVel.h"

namespace bldcfg {

TForm5::TForm5(ModbusMaster& master, ParameterImage& servoPra, OperatorView& view, QWidget* mainWindow)
    : SpeedDialogForm(DecodedSegmentSpeeds, QStringLiteral("多段速模式一(译码方式)"), {357, 328}, master, servoPra,
                      view, mainWindow) {
    Label17 = AddLabel("Label17", QStringLiteral("X1   X2   X3"), {32, 28, 57, 13}, Sizing::AutoSize);
    constexpr SegmentColumns columns{28, 188, 276};
    // Each pattern is its segment number in binary, X1 first. For example, 1 0 0 is 4 and selects
    // segment 4. Both vertical numbers of a row step by 24 from one row to the next.
    std::tie(Label5, Edit1, Label13) = AddSegmentRow(columns, {"Label5", " 0      0      0   第0 段速:", 48, 141, "Edit1", 44, "Label13"});
    std::tie(Label2, Edit2, Label10) = AddSegmentRow(columns, {"Label2", " 0      0      1   第1 段速:", 72, 140, "Edit2", 68, "Label10"});
    std::tie(Label8, Edit3, Label16) = AddSegmentRow(columns, {"Label8", " 0      1      0   第2 段速:", 96, 140, "Edit3", 92, "Label16"});
    std::tie(Label3, Edit4, Label11) = AddSegmentRow(columns, {"Label3", " 0      1      1   第3 段速:", 120, 140, "Edit4", 116, "Label11"});
    // The 0 0 0 row alone has a width of 141 rather than 140.
    std::tie(Label4, Edit5, Label12) = AddSegmentRow(columns, {"Label4", " 1      0      0   第4 段速:", 144, 140, "Edit5", 140, "Label12"});
    std::tie(Label1, Edit6, Label9) = AddSegmentRow(columns, {"Label1", " 1      0      1   第5 段速:", 168, 140, "Edit6", 164, "Label9"});
    std::tie(Label6, Edit7, Label14) = AddSegmentRow(columns, {"Label6", " 1      1      0   第6 段速:", 192, 140, "Edit7", 188, "Label14"});
    std::tie(Label7, Edit8, Label15) = AddSegmentRow(columns, {"Label7", " 1      1      1   第7 段速:", 216, 140, "Edit8", 212, "Label15"});
    AddButtons({44, 252, 101, 25}, {188, 252, 105, 25});
    // The tab order visits the edits from segment 0 down to segment 7, then the two buttons.
    SetTabOrder({Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Button1, Button2});
}

}  // namespace bldcfg
