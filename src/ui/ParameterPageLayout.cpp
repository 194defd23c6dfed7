/*
 * Describes every control of the parameter page as one table. Each entry gives its kind, its
 * object name, the name of the group it sits in (none for groups and the two loose controls) and
 * its rectangle. It also gives its text and list entries, and where set a font and colour. Visible
 * texts are wrapped in QT_TRANSLATE_NOOP with the bldcfg::MainWindow context, which only marks
 * them for the translation tools, so the table holds the source strings. MakeLayout assembles the
 * table, with the seven alarm rows generated by AddAlarmRow, and ParameterPageLayout builds it
 * once and returns that same vector on every call.
 */
#include "ui/ParameterPageLayout.h"

#include <QtGlobal>

namespace bldcfg {
namespace {

// Short names for the control kinds that most entries use; Lamp, PortList, ProgressGauge and
// TextLog stay spelled out where they appear.
constexpr auto Group = ControlKind::Group;
constexpr auto Caption = ControlKind::Caption;
constexpr auto ValueLabel = ControlKind::ValueLabel;
// Edit entries carry only a rectangle and sometimes a starting text, as 1 for terminalNumberEdit;
// the speed and current edits start empty.
constexpr auto Edit = ControlKind::Edit;
constexpr auto Button = ControlKind::Button;
// TextList entries carry their choices in the sixth field; PolarityList entries give no starting
// text, only their two choices.
constexpr auto TextList = ControlKind::TextList;
constexpr auto PolarityList = ControlKind::PolarityList;
// SongTi and Cream get short names because many entries use them; other fonts and colours are
// written out in full.
constexpr auto SongTi = ControlFont::SongTi;
constexpr auto Cream = ControlColour::Cream;

// A caption's rectangle: its top-left corner; it sizes itself to its text.
QRect At(int left, int top) { return {left, top, 0, 0}; }

// The rows of the alarm group, one a status bit: the caption, the lamp and its text, 20 pixels
// apart. The first text has the highlight colour, the others cream.
void AddAlarmRow(std::vector<PlacedControl>& layout, const char* caption, const char* lamp, const char* text,
                 const char* source, int row) {
    // Rows are 20 pixels apart starting at 20: row 0 sits at 20, row 3 at 80 and row 6 at 140, and
    // all three controls of a row share that top.
    const int top = 20 + 20 * row;
    // The caption argument is the object name and source is its visible text; At gives the caption
    // only its corner, at left 12.
    layout.push_back({Caption, caption, "alarmGroup", At(12, top), {source}});
    // The lamp is 15 by 15 at left 112 and has no text, so it ends at 127, leaving a 9-pixel gap
    // before the value label at 136.
    layout.push_back({ControlKind::Lamp, lamp, "alarmGroup", {112, top, 15, 15}});
    // The value label's text and choices stay empty and its font is inherited; only row 0 takes
    // the highlight colour.
    layout.push_back({ValueLabel, text, "alarmGroup", {136, top, 29, 15}, {}, {}, ControlFont::Inherited,
                      row == 0 ? ControlColour::Highlight : Cream});
}

// Built in three steps: the literal list ending with the still empty alarm group, then the alarm
// rows appended in row order, then the clear button and the two controls off to the right.
std::vector<PlacedControl> MakeLayout() {
    // Each group's entry comes before the entries that name it as their parent. The four-number
    // rectangles read left, top, width, height: portList {56, 20, 79, 21} is 79 by 21 at (56, 20).
    // In polePairsList the marked text carries the count 2, and the choices repeat the same %n
    // source with counts 1, 2, 4, 5, 8 and 10. A list's own text matches one of its choices, as
    // 1200 does for baudRateList and Deg_60 for hallSpacingList, while the polarity lists give
    // none.
    std::vector<PlacedControl> layout = {
        // "通信设置": the group's font before its children, which take the box's font.
        {Group, "connectionGroup", nullptr, {20, 22, 161, 143}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "通信设置")}, {}, SongTi},
        {Caption, "portCaption", "connectionGroup", At(6, 24), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "串行口：")}},
        {ControlKind::PortList, "portList", "connectionGroup", {56, 20, 79, 21}},
        {Caption, "baudRateCaption", "connectionGroup", At(8, 52), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "波特率：")}},
        {TextList, "baudRateList", "connectionGroup", {56, 48, 79, 21}, {"1200"},
         {{"1200"}, {"2400"}, {"4800"}, {"9600"}, {"19200"}, {"38400"}, {"56000"}, {"57600"}, {"115200"}}},
        {Caption, "terminalNumberCaption", "connectionGroup", At(8, 80), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "终端号：")}},
        {Edit, "terminalNumberEdit", "connectionGroup", {56, 76, 77, 21}, {"1"}},
        {Button, "connectionButton", "connectionGroup", {34, 110, 77, 21}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "打开串口")}},

        // "参数操作"
        {Group, "operationGroup", nullptr, {200, 28, 541, 85}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "参数操作")}},
        {Button, "readDriverButton", "operationGroup", {14, 20, 119, 21}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "将数据读入计算机")}, {}, SongTi, ControlColour::Navy},
        {Button, "loadFileButton", "operationGroup", {160, 20, 109, 21}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "从文件装载")}},
        {Button, "saveFileButton", "operationGroup", {312, 20, 105, 21}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "保存参数到文件")}, {}, SongTi, ControlColour::Navy},
        {Button, "closeButton", "operationGroup", {448, 20, 73, 19}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "关闭")}, {}, SongTi, ControlColour::Navy},
        {Button, "disableButton", "operationGroup", {24, 52, 73, 21}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "软件禁能")}},
        {Button, "enableButton", "operationGroup", {116, 52, 73, 21}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "软件使能")}},
        {Button, "saveEepromButton", "operationGroup", {220, 52, 109, 21}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "保存EEPROM")}},
        {ControlKind::ProgressGauge, "progressGauge", "operationGroup", {384, 52, 137, 21}},

        // "速度相关的参数"
        {Group, "speedGroup", nullptr, {201, 129, 169, 205}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "速度相关的参数")}},
        {Caption, "speedKpCaption", "speedGroup", At(8, 28), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "速度比例:")}},
        {Edit, "speedKpEdit", "speedGroup", {76, 23, 57, 21}},
        {Caption, "speedKiCaption", "speedGroup", At(10, 56), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "速度积分:")}},
        {Edit, "speedKiEdit", "speedGroup", {76, 51, 57, 21}},
        {Caption, "speedLimitCaption", "speedGroup", At(10, 88), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "速度限制:")}},
        {Edit, "speedLimitEdit", "speedGroup", {76, 83, 57, 21}},
        {Caption, "speedLimitUnit", "speedGroup", At(140, 88), {"RPM"}},
        {Caption, "accelTimeCaption", "speedGroup", At(12, 120), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "加速时间:")}},
        {Edit, "accelTimeEdit", "speedGroup", {76, 116, 57, 21}},
        {Caption, "accelTimeUnit", "speedGroup", At(140, 120), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "秒")}},
        {Caption, "decelTimeCaption", "speedGroup", At(12, 148), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "减速时间:")}},
        {Edit, "decelTimeEdit", "speedGroup", {76, 144, 57, 21}},
        {Caption, "decelTimeUnit", "speedGroup", At(140, 148), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "秒")}},
        {Caption, "thresholdSpeedCaption", "speedGroup", At(11, 179), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "门限速度：")}},
        {Edit, "thresholdSpeedEdit", "speedGroup", {76, 175, 57, 21}},
        {Caption, "thresholdSpeedUnit", "speedGroup", At(139, 180), {"RPM"}},

        // "电流参数"
        {Group, "currentGroup", nullptr, {376, 132, 173, 117}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "电流参数")}},
        {Caption, "currentLimitGainCaption", "currentGroup", At(12, 24), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "限流增益:")}},
        {Edit, "currentLimitGainEdit", "currentGroup", {86, 20, 51, 21}},
        {Caption, "currentLimitCaption", "currentGroup", At(12, 48), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "电流限制:")}},
        {Edit, "currentLimitEdit", "currentGroup", {86, 44, 51, 21}},
        {Caption, "currentLimitUnit", "currentGroup", At(148, 48), {"A"}, {}, ControlFont::SansSerif13},
        {Caption, "overCurrentTimeCaption", "currentGroup", At(12, 72), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "过流时间:")}},
        {Edit, "overCurrentTimeEdit", "currentGroup", {86, 72, 51, 21}},
        {Caption, "overCurrentTimeUnit", "currentGroup", At(144, 72), {"ms"}, {}, ControlFont::SansSerif16},

        // "输入方式"
        {Group, "inputModeGroup", nullptr, {20, 176, 161, 105}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "输入方式")}},
        {Caption, "inputModeCaption", "inputModeGroup", At(10, 20), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "输入选择:")}, {}, SongTi, ControlColour::Red},
        {TextList, "inputModeList", "inputModeGroup", {24, 44, 113, 21}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "模拟输入")},
         {{QT_TRANSLATE_NOOP("bldcfg::MainWindow", "模拟输入")}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "PWM输入")},
          {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "内部给定")}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "多段速模式一")},
          {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "多段速模式二")}}},
        {Button, "configureButton", "inputModeGroup", {30, 74, 93, 21}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "配置")}},

        // "电机参数"
        {Group, "motorGroup", nullptr, {564, 133, 177, 97}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "电机参数")}},
        {Caption, "hallSpacingCaption", "motorGroup", At(12, 32), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "霍尔传感器:")}},
        {TextList, "hallSpacingList", "motorGroup", {92, 28, 73, 21}, {"Deg_60"},
         {{"Deg_60"}, {"Deg_120"}, {"Deg_300"}, {"Deg_240"}}},
        {Caption, "polePairsCaption", "motorGroup", At(12, 68), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "电机极对数:")}},
        {TextList, "polePairsList", "motorGroup", {92, 64, 73, 21}, {QT_TRANSLATE_N_NOOP("bldcfg::MainWindow", "%n对极"), 2},
         {{"%n对极", 1}, {"%n对极", 2}, {"%n对极", 4}, {"%n对极", 5}, {"%n对极", 8}, {"%n对极", 10}}},

        // "控制信号极性"
        {Group, "polarityGroup", nullptr, {201, 340, 169, 125}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "控制信号极性")}},
        {Caption, "enablePolarityCaption", "polarityGroup", At(5, 28), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "使能信号：")}},
        {PolarityList, "enablePolarityList", "polarityGroup", {72, 24, 89, 21}, {},
         {{QT_TRANSLATE_NOOP("bldcfg::MainWindow", "低电平有效")}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "高电平有效")}}},
        {Caption, "directionPolarityCaption", "polarityGroup", At(5, 65), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "方向信号：")}},
        {PolarityList, "directionPolarityList", "polarityGroup", {72, 60, 89, 21}, {},
         {{QT_TRANSLATE_NOOP("bldcfg::MainWindow", "低电平正转")}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "高电平正转")}}},
        {Caption, "brakePolarityCaption", "polarityGroup", At(5, 99), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "刹车信号：")}},
        {PolarityList, "brakePolarityList", "polarityGroup", {72, 95, 89, 21}, {},
         {{QT_TRANSLATE_NOOP("bldcfg::MainWindow", "高电平刹车")}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "低电平刹车")}}},

        // "模拟输入参数"
        {Group, "analogGroup", nullptr, {376, 264, 173, 99}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "模拟输入参数")}},
        {Caption, "supplyVoltageCaption", "analogGroup", At(8, 24), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "电源电压：")}},
        {ValueLabel, "supplyVoltageValue", "analogGroup", {112, 24, 50, 15}, {}, {}, ControlFont::Inherited, Cream},
        {Caption, "analogInputVoltageCaption", "analogGroup", At(8, 52), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "模拟输入电压:")}},
        {ValueLabel, "analogInputVoltageValue", "analogGroup", {112, 52, 49, 13}, {}, {}, ControlFont::Inherited, Cream},
        {Caption, "adcOffsetCaption", "analogGroup", At(8, 80), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "ADC偏置：")}},
        {ValueLabel, "adcOffsetValue", "analogGroup", {112, 80, 49, 13}, {}, {}, ControlFont::Inherited, ControlColour::White},

        // "监视参数"
        {Group, "monitorGroup", nullptr, {376, 369, 173, 97}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "监视参数")}},
        {Caption, "commandSpeedCaption", "monitorGroup", At(16, 24), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "给定速度：")}},
        {ValueLabel, "commandSpeedValue", "monitorGroup", {84, 24, 50, 15}, {}, {}, ControlFont::Inherited, Cream},
        {Caption, "feedbackSpeedCaption", "monitorGroup", At(16, 48), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "反馈速度：")}},
        {ValueLabel, "feedbackSpeedValue", "monitorGroup", {84, 48, 50, 15}, {}, {}, ControlFont::Inherited, Cream},
        {Caption, "feedbackCurrentCaption", "monitorGroup", At(16, 72), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "反馈电流：")}},
        {ValueLabel, "feedbackCurrentValue", "monitorGroup", {84, 72, 49, 15}, {}, {}, ControlFont::Inherited, Cream},

        // "IO状态"
        {Group, "ioGroup", nullptr, {20, 292, 161, 153}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "IO状态")}},
        {Caption, "enableInputCaption", "ioGroup", At(12, 32), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "使能信号:")}},
        {ValueLabel, "enableInputValue", "ioGroup", {92, 32, 60, 15}, {}, {}, ControlFont::Inherited, Cream},
        {Caption, "directionInputCaption", "ioGroup", At(12, 56), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "方向信号:")}},
        {ValueLabel, "directionInputValue", "ioGroup", {92, 56, 60, 15}, {}, {}, ControlFont::Inherited, Cream},
        {Caption, "brakeInputCaption", "ioGroup", At(12, 80), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "刹车信号:")}},
        {ValueLabel, "brakeInputValue", "ioGroup", {92, 80, 60, 15}, {}, {}, ControlFont::Inherited, Cream},
        {Caption, "hallSignalsCaption", "ioGroup", At(12, 104), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "霍尔信号:")}},
        {ValueLabel, "hallSignalsValue", "ioGroup", {92, 104, 60, 15}, {}, {}, ControlFont::Inherited, Cream},
        {Caption, "multiSpeedInputsCaption", "ioGroup", At(12, 128), {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "多段速输入:")}},
        {ValueLabel, "multiSpeedInputsValue", "ioGroup", {92, 128, 60, 15}, {}, {}, ControlFont::Inherited, Cream},

        // "报警信息": its rows follow.
        {Group, "alarmGroup", nullptr, {564, 264, 177, 201}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "报警信息")}},
    };
    // Short circuit, row 0, gets top 20 and the highlight colour; the six rows after it use tops
    // 40 to 140 in cream.
    AddAlarmRow(layout, "shortCircuitCaption", "shortCircuitLamp", "shortCircuitText", QT_TRANSLATE_NOOP("bldcfg::MainWindow", "短路："), 0);
    AddAlarmRow(layout, "hallValueCaption", "hallValueLamp", "hallValueText", QT_TRANSLATE_NOOP("bldcfg::MainWindow", "霍尔值异常："), 1);
    AddAlarmRow(layout, "hallPhaseCaption", "hallPhaseLamp", "hallPhaseText", QT_TRANSLATE_NOOP("bldcfg::MainWindow", "霍尔相位异常："), 2);
    AddAlarmRow(layout, "overCurrentCaption", "overCurrentLamp", "overCurrentText", QT_TRANSLATE_NOOP("bldcfg::MainWindow", "过流："), 3);
    AddAlarmRow(layout, "underVoltageCaption", "underVoltageLamp", "underVoltageText", QT_TRANSLATE_NOOP("bldcfg::MainWindow", "母线电压过低："), 4);
    AddAlarmRow(layout, "overVoltageCaption", "overVoltageLamp", "overVoltageText", QT_TRANSLATE_NOOP("bldcfg::MainWindow", "母线电压过高："), 5);
    // Software disable is the last row, 6, at top 140, and its lamp ends at 155.
    AddAlarmRow(layout, "softwareDisableCaption", "softwareDisableLamp", "softwareDisableText", QT_TRANSLATE_NOOP("bldcfg::MainWindow", "软件禁能："), 6);
    // These are appended after the alarm rows, so the clear button at top 164 sits 9 pixels under
    // the last lamp. The transmit log at left 760 and the test button at 832 start past 741, where
    // the operation, motor and alarm groups end (200 + 541, 564 + 177).
    layout.insert(layout.end(), {
        {Button, "clearAlarmsButton", "alarmGroup", {32, 164, 69, 21}, {QT_TRANSLATE_NOOP("bldcfg::MainWindow", "清除报警")}},

        // Beyond the visible width: the transmit log and the test button.
        {ControlKind::TextLog, "transmitLog", nullptr, {760, 80, 293, 177}, {"Memo1"}},
        {Button, "testButton", nullptr, {832, 312, 129, 49}, {"Button1"}},
    });
    // The vector is returned by value, and ParameterPageLayout keeps it in a static.
    return layout;
}

}  // namespace

// Callers share one read-only table, so every call sees the same entries in the same order without
// copying them.
const std::vector<PlacedControl>& ParameterPageLayout() {
    // A function-local static is built on the first call, with initialisation that C++11 makes
    // thread-safe, and it lives until the program ends, so the returned reference stays valid.
    static const std::vector<PlacedControl> layout = MakeLayout();
    return layout;
}

}  // namespace bldcfg
