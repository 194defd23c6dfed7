#include "ui/MainWindow.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QStringList>
#include <QTabWidget>

#include <filesystem>
#include <utility>

#include "ops/EntryValues.h"
#include "params/Conversions.h"
#include "ui/Application.h"
#include "ui/DriverScanDialog.h"
#include "ui/TranslatedText.h"
#include "ui/EntryKeys.h"
#include "ui/MessageBox.h"

namespace bldcfg {
namespace {

constexpr int VisiblePageWidth = 757;
constexpr int TerminalNumberLength = 3;  // typed characters the terminal number takes

const QColor Cream(255, 251, 240);
const QColor Navy(0, 0, 128);
const QColor AlarmRed(255, 0, 0);
const QColor AlarmGreen(0, 128, 0);

// Parameter files: one filter whose description and pattern are both "*.esp".
const QString ParameterFileFilter = QStringLiteral("*.esp (*.esp)");

const char* const HelpLines[] = {
    "",
    "在操作软件之前请先阅读以下内容",
    "",
    "1，确认驱动器与计算机正确硬件相连，然后选择并打开串口",
    "",
    "2，使用 本软件应遵守 \"’读-改-写\"  的原则。按\"将数据读入计算机\"将显示各项数据。然后要对更",
    "      改的值进行更改，更改后按回车键后数据才生效。",
    "",
    "3，如果要想连续观测参数，请连续点击\"将数据读入计算机\"更新参数值。",
    "",
    "4，调整参数后请按‘\"保存EEPROM\"进行保存，防止掉电后参数丢失。保存EEPROM时要停机",
    "      才能保存，否则可能对电机产生损害。",
    "",
    "5，具体参数设置及内容说明请参考软件说明书。",
};

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

QFont PixelFont(const QString& family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

QFont SongTi() { return PixelFont(QStringLiteral("宋体"), 13); }

void SetColor(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

// Children of a group box are placed relative to the box's top-left corner, as in QGroupBox.
template <class Widget>
Widget* Place(Widget* widget, const QString& name, int left, int top, int width, int height) {
    widget->setObjectName(name);
    widget->setGeometry(left, top, width, height);
    return widget;
}

// A caption label sizes itself to its text.
QLabel* Caption(QWidget* parent, const QString& name, const char* text, int left, int top) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    label->adjustSize();
    return label;
}

// A value label has a fixed size and a coloured background; the display fills it.
QLabel* ValueLabel(QWidget* parent, const QString& name, int left, int top, int width, int height,
                   const QColor& background) {
    auto* label = Place(new QLabel(parent), name, left, top, width, height);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAutoFillBackground(true);
    SetColor(label, QPalette::Window, background);
    return label;
}

QLineEdit* Edit(QWidget* parent, const char* name, int left, int top, int width, int height) {
    return Place(new QLineEdit(parent), name, left, top, width, height);
}

QPushButton* Button(QWidget* parent, const char* name, const char* text, int left, int top, int width,
                    int height) {
    return Place(new QPushButton(QString::fromUtf8(text), parent), name, left, top, width, height);
}

QPushButton* NavyButton(QWidget* parent, const char* name, const char* text, int left, int top, int width,
                        int height) {
    QPushButton* button = Button(parent, name, text, left, top, width, height);
    button->setFont(SongTi());
    SetColor(button, QPalette::ButtonText, Navy);
    return button;
}

template <class List>
List* Items(List* list, std::initializer_list<const char*> items) {
    for (const char* item : items) list->addItem(QString::fromUtf8(item));
    return list;
}

// A list that shows its initial text with no item selected.
DropDownList* TextList(QWidget* parent, const char* name, int left, int top, int width,
                       std::initializer_list<const char*> items, const char* text) {
    auto* list = Items(Place(new DropDownList(parent), name, left, top, width, 21), items);
    list->ShowUnselectedText(QString::fromUtf8(text));
    return list;
}

// A list with its first item selected.
DropDownList* PolarityList(QWidget* parent, const char* name, int left, int top,
                           std::initializer_list<const char*> items) {
    auto* list = Items(Place(new DropDownList(parent), name, left, top, 89, 21), items);
    list->setCurrentIndex(0);
    return list;
}

QGroupBox* Group(QWidget* parent, const char* name, const char* title, int left, int top, int width,
                 int height) {
    return Place(new QGroupBox(QString::fromUtf8(title), parent), name, left, top, width, height);
}

// Puts each text into its label.
void SetTexts(std::initializer_list<std::pair<QLabel*, const std::string&>> texts) {
    for (const auto& [label, text] : texts) label->setText(Text(text));
}

// An index that names no entry selects nothing and leaves the list as it is.
void SelectRestored(QComboBox* list, int index) {
    if (index >= 0 && index < list->count()) list->setCurrentIndex(index);
}

}  // namespace

const QString MainWindow::PortClosedCaption = QStringLiteral("打开串口");
const QString MainWindow::PortOpenCaption = QStringLiteral("关闭串口");
const QString MainWindow::WaitingTitleSuffix = QStringLiteral(" - 串口已断开, 等待重新连接");

MainWindow::MainWindow(QString settingsPath, PortScan scanPorts, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      settingsPath_(std::move(settingsPath)), editionTitle_(QStringLiteral("直流无刷驱动器配置软件 TORVA")) {
    setObjectName(QStringLiteral("mainWindow"));
    ShowTitle();
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));
    // The window refuses every resize: its client area stays 765 x 504.
    setFixedSize(765, 504);
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());

    pages = Place(new QTabWidget(this), "pages", 0, 0, 765, 504);
    parameterPage = new QWidget;
    parameterPage->setObjectName(QStringLiteral("parameterPage"));
    helpPage = new QWidget;
    helpPage->setObjectName(QStringLiteral("helpPage"));
    monitorPage = new MonitorPage(monitor, samples, recorder);
    monitorPage->setObjectName(QStringLiteral("monitorPage"));
    pages->addTab(parameterPage, QStringLiteral("参数设置"));
    pages->addTab(monitorPage, QStringLiteral("实时监视"));
    pages->addTab(helpPage, QStringLiteral("帮助"));

    BuildParameterPage(std::move(scanPorts));
    BuildHelpPage();

    ConnectHandlers();
    RestoreSettings();
    inputModeDialogs = std::make_unique<InputModeDialogs>(master, image, *this, this);
}

void MainWindow::ConnectHandlers() {
    serialPort.onReceived = Guarded([this](const std::uint8_t* buffer, std::uint16_t length) {
        if (search.Running())
            search.scan.ReceiveBytes(buffer, length);
        else
            master.ReceiveBytes(buffer, length);
    });
    replyTimer.onExpired = Guarded([this] { master.ReplyTimerExpired(); });
    searchTimer.onExpired = Guarded([this] { search.scan.ReplyTimerExpired(); });
    // After the read-all's chain has unwound, not from inside it.
    commands.searchDriver = [this] { QMetaObject::invokeMethod(this, Guarded([this] { SearchDriver(); }), Qt::QueuedConnection); };
    search.setBaudRate = [this](unsigned baud) {
        try {
            serialPort.SwitchBaudRate(static_cast<int>(baud));
            return true;
        } catch (const SerialPortError&) {
            return false;
        }
    };
    search.pickDriver = [this](const std::vector<FoundDriver>& found) {
        QStringList drivers;
        for (const FoundDriver& driver : found) drivers << FoundDriverText(driver);
        return chooseDriver(drivers);
    };
    search.useDriver = [this](const FoundDriver& driver) { UseDriver(driver); };
    serialPort.onDeviceLost = Guarded([this] { recovery.DeviceLost(); });
    portReopener.onReopened = Guarded([this] { recovery.Reconnected(); });
    recovery.onLost = [this] { ShowConnectionLost(); };
    recovery.onReconnected = [this] { ShowReconnected(); };
    recovery.pauseMonitoring = [this] { return monitorPage->Pause(QStringLiteral("串口已断开")); };
    recovery.resumeMonitoring = [this] { monitorPage->Resume(); };
    monitorWaitTimer.onExpired = Guarded([this] { monitor.WaitTimerExpired(); });

    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    const std::pair<QPushButton*, void (MainWindow::*)()> buttons[] = {
        {connectionButton, &MainWindow::ToggleConnection}, {readDriverButton, &MainWindow::ReadDriver},
        {disableButton, &MainWindow::DisableDrive},        {enableButton, &MainWindow::EnableDrive},
        {clearAlarmsButton, &MainWindow::ClearAlarms},     {saveEepromButton, &MainWindow::SaveToEeprom},
        {testButton, &MainWindow::WriteTestInputMode},     {loadFileButton, &MainWindow::LoadAndUploadFile},
        {saveFileButton, &MainWindow::SaveImageToFile},    {configureButton, &MainWindow::ConfigureInputMode},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, Guarded([this, handler = handler] { (this->*handler)(); }));

    // The operator's pick only: selections set by the display emit no `activated`.
    const std::pair<DropDownList*, void (MainWindow::*)()> lists[] = {
        {hallSpacingList, &MainWindow::SelectMotorConfig},
        {polePairsList, &MainWindow::SelectMotorConfig},
        {inputModeList, &MainWindow::SelectInputMode},
        {enablePolarityList, &MainWindow::SelectEnablePolarity},
        {directionPolarityList, &MainWindow::SelectDirectionPolarity},
        {brakePolarityList, &MainWindow::SelectBrakePolarity},
    };
    for (const auto& [list, handler] : lists)
        connect(list, &QComboBox::activated, this, Guarded([this, handler = handler] { (this->*handler)(); }));
    // The input mode also changes when the operator types into the list (then nothing is selected).
    connect(inputModeList->lineEdit(), &QLineEdit::textEdited, this, Guarded([this] { SelectInputMode(); }));

    entryEdits_ = {{{speedKpEdit, EntryField::SpeedKp},
                    {speedKiEdit, EntryField::SpeedKi},
                    {speedLimitEdit, EntryField::SpeedLimit},
                    {currentLimitEdit, EntryField::CurrentLimit},
                    {overCurrentTimeEdit, EntryField::OverCurrentTime},
                    {currentLimitGainEdit, EntryField::CurrentLimitGain},
                    {accelTimeEdit, EntryField::AccelTime},
                    {decelTimeEdit, EntryField::DecelTime},
                    {thresholdSpeedEdit, EntryField::ThresholdSpeed}}};
    for (const EntryEdit& entryEdit : entryEdits_) {
        MakeEntryField(entryEdit.edit, this);
        typing_.Watch(entryEdit.edit);
    }
    for (DropDownList* list : {hallSpacingList, polePairsList, inputModeList, enablePolarityList, directionPolarityList,
                               brakePolarityList})
        typing_.Watch(list->lineEdit());

    chooseFileToLoad = [this] { return QFileDialog::getOpenFileName(this, QString(), QString(), ParameterFileFilter); };
    chooseFileToSave = [this] { return QFileDialog::getSaveFileName(this, QString(), QString(), ParameterFileFilter); };
    chooseDriver = [this](const QStringList& drivers) {
        bool chosen = false;
        const QString driver = QInputDialog::getItem(this, QStringLiteral("搜索驱动器"), QStringLiteral("找到多个驱动器，请选择一个:"),
                                                     drivers, 0, false, &chosen);
        return chosen ? static_cast<int>(drivers.indexOf(driver)) : -1;
    };
}

// The key filter of the entry fields: a refused character is discarded, Enter sends the field.
// The terminal number takes a typed character only while it has room for it.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
    char16_t key = KeyCharacter(static_cast<const QKeyEvent&>(*event));
    if (key == 0) return false;
    if (watched == terminalNumberEdit) {
        const qsizetype kept = terminalNumberEdit->text().size() - terminalNumberEdit->selectedText().size();
        return key != EnterKey && key != BackspaceKey && kept >= TerminalNumberLength;
    }
    for (const EntryEdit& entryEdit : entryEdits_) {
        if (entryEdit.edit != watched) continue;
        if (key == EnterKey) typing_.Confirm(entryEdit.edit);
        Guarded([&] { entry.KeyPress(entryEdit.field, key, entryEdit.edit->text().toStdString()); })();
        return key == 0 || key == EnterKey;
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::BuildParameterPage(PortScan scanPorts) {
    BuildConnectionGroup(std::move(scanPorts));
    BuildOperationGroup();
    BuildSettingGroups();
    BuildMonitorGroups();
    BuildAlarmGroup();

    // The page shows the first 757 pixels of its width, so the transmit log and the test button
    // beyond stay out of sight whatever width the style gives the page.
    parameterPage->setMask(QRegion(0, 0, VisiblePageWidth, height()));
    transmitLog = Place(new QPlainTextEdit(QStringLiteral("Memo1"), parameterPage), "transmitLog", 760, 80, 293, 177);
    testButton = Button(parameterPage, "testButton", "Button1", 832, 312, 129, 49);
}

void MainWindow::BuildConnectionGroup(PortScan scanPorts) {
    connectionGroup = Group(parameterPage, "connectionGroup", "通信设置", 20, 22, 161, 143);
    connectionGroup->setFont(SongTi());  // before its children, which take the box's font
    Caption(connectionGroup, "portCaption", "串行口：", 6, 24);
    portList = Place(new PortBox(std::move(scanPorts), connectionGroup), "portList", 56, 20, 79, 21);
    Caption(connectionGroup, "baudRateCaption", "波特率：", 8, 52);
    baudRateList = TextList(connectionGroup, "baudRateList", 56, 48, 79,
                            {"1200", "2400", "4800", "9600", "19200", "38400", "56000", "57600", "115200"}, "1200");
    Caption(connectionGroup, "terminalNumberCaption", "终端号：", 8, 80);
    terminalNumberEdit = Edit(connectionGroup, "terminalNumberEdit", 56, 76, 77, 21);
    // Its length is limited by the key filter, not by setMaxLength, which would also cut a longer
    // value restored from isp.ini.
    terminalNumberEdit->installEventFilter(this);
    terminalNumberEdit->setText(QStringLiteral("1"));
    connectionButton = Button(connectionGroup, "connectionButton", "打开串口", 34, 110, 77, 21);
}

void MainWindow::BuildOperationGroup() {
    operationGroup = Group(parameterPage, "operationGroup", "参数操作", 200, 28, 541, 85);
    readDriverButton = NavyButton(operationGroup, "readDriverButton", "将数据读入计算机", 14, 20, 119, 21);
    loadFileButton = Button(operationGroup, "loadFileButton", "从文件装载", 160, 20, 109, 21);
    saveFileButton = NavyButton(operationGroup, "saveFileButton", "保存参数到文件", 312, 20, 105, 21);
    closeButton = NavyButton(operationGroup, "closeButton", "关闭", 448, 20, 73, 19);
    disableButton = Button(operationGroup, "disableButton", "软件禁能", 24, 52, 73, 21);
    enableButton = Button(operationGroup, "enableButton", "软件使能", 116, 52, 73, 21);
    saveEepromButton = Button(operationGroup, "saveEepromButton", "保存EEPROM", 220, 52, 109, 21);
    progressGauge = Place(new QProgressBar(operationGroup), "progressGauge", 384, 52, 137, 21);
    progressGauge->setRange(0, 100);
    progressGauge->setValue(0);
    progressGauge->setFormat(QStringLiteral("%p%"));
    progressGauge->setAlignment(Qt::AlignCenter);
}

void MainWindow::BuildSettingGroups() {
    speedGroup = Group(parameterPage, "speedGroup", "速度相关的参数", 201, 129, 169, 205);
    Caption(speedGroup, "speedKpCaption", "速度比例:", 8, 28);
    speedKpEdit = Edit(speedGroup, "speedKpEdit", 76, 23, 57, 21);
    Caption(speedGroup, "speedKiCaption", "速度积分:", 10, 56);
    speedKiEdit = Edit(speedGroup, "speedKiEdit", 76, 51, 57, 21);
    Caption(speedGroup, "speedLimitCaption", "速度限制:", 10, 88);
    speedLimitEdit = Edit(speedGroup, "speedLimitEdit", 76, 83, 57, 21);
    Caption(speedGroup, "speedLimitUnit", "RPM", 140, 88);
    Caption(speedGroup, "accelTimeCaption", "加速时间:", 12, 120);
    accelTimeEdit = Edit(speedGroup, "accelTimeEdit", 76, 116, 57, 21);
    Caption(speedGroup, "accelTimeUnit", "秒", 140, 120);
    Caption(speedGroup, "decelTimeCaption", "减速时间:", 12, 148);
    decelTimeEdit = Edit(speedGroup, "decelTimeEdit", 76, 144, 57, 21);
    Caption(speedGroup, "decelTimeUnit", "秒", 140, 148);
    Caption(speedGroup, "thresholdSpeedCaption", "门限速度：", 11, 179);
    thresholdSpeedEdit = Edit(speedGroup, "thresholdSpeedEdit", 76, 175, 57, 21);
    Caption(speedGroup, "thresholdSpeedUnit", "RPM", 139, 180);

    currentGroup = Group(parameterPage, "currentGroup", "电流参数", 376, 132, 173, 117);
    Caption(currentGroup, "currentLimitGainCaption", "限流增益:", 12, 24);
    currentLimitGainEdit = Edit(currentGroup, "currentLimitGainEdit", 86, 20, 51, 21);
    Caption(currentGroup, "currentLimitCaption", "电流限制:", 12, 48);
    currentLimitEdit = Edit(currentGroup, "currentLimitEdit", 86, 44, 51, 21);
    QLabel* currentLimitUnit = Caption(currentGroup, "currentLimitUnit", "A", 148, 48);
    currentLimitUnit->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 13));
    currentLimitUnit->adjustSize();
    Caption(currentGroup, "overCurrentTimeCaption", "过流时间:", 12, 72);
    overCurrentTimeEdit = Edit(currentGroup, "overCurrentTimeEdit", 86, 72, 51, 21);
    QLabel* overCurrentTimeUnit = Caption(currentGroup, "overCurrentTimeUnit", "ms", 144, 72);
    overCurrentTimeUnit->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 16));
    overCurrentTimeUnit->adjustSize();

    inputModeGroup = Group(parameterPage, "inputModeGroup", "输入方式", 20, 176, 161, 105);
    QLabel* inputModeCaption = Caption(inputModeGroup, "inputModeCaption", "输入选择:", 10, 20);
    inputModeCaption->setFont(SongTi());
    SetColor(inputModeCaption, QPalette::WindowText, AlarmRed);
    inputModeCaption->adjustSize();
    inputModeList = TextList(inputModeGroup, "inputModeList", 24, 44, 113,
                             {"模拟输入", "PWM输入", "内部给定", "多段速模式一", "多段速模式二"}, "模拟输入");
    configureButton = Button(inputModeGroup, "configureButton", "配置", 30, 74, 93, 21);

    motorGroup = Group(parameterPage, "motorGroup", "电机参数", 564, 133, 177, 97);
    Caption(motorGroup, "hallSpacingCaption", "霍尔传感器:", 12, 32);
    hallSpacingList =
        TextList(motorGroup, "hallSpacingList", 92, 28, 73, {"Deg_60", "Deg_120", "Deg_300", "Deg_240"}, "Deg_60");
    Caption(motorGroup, "polePairsCaption", "电机极对数:", 12, 68);
    polePairsList = TextList(motorGroup, "polePairsList", 92, 64, 73,
                             {"1对极", "2对极", "4对极", "5对极", "8对极", "10对极"}, "2对极");

    polarityGroup = Group(parameterPage, "polarityGroup", "控制信号极性", 201, 340, 169, 125);
    Caption(polarityGroup, "enablePolarityCaption", "使能信号：", 5, 28);
    enablePolarityList = PolarityList(polarityGroup, "enablePolarityList", 72, 24, {"低电平有效", "高电平有效"});
    Caption(polarityGroup, "directionPolarityCaption", "方向信号：", 5, 65);
    directionPolarityList = PolarityList(polarityGroup, "directionPolarityList", 72, 60, {"低电平正转", "高电平正转"});
    Caption(polarityGroup, "brakePolarityCaption", "刹车信号：", 5, 99);
    brakePolarityList = PolarityList(polarityGroup, "brakePolarityList", 72, 95, {"高电平刹车", "低电平刹车"});
}

void MainWindow::BuildMonitorGroups() {
    analogGroup = Group(parameterPage, "analogGroup", "模拟输入参数", 376, 264, 173, 99);
    Caption(analogGroup, "supplyVoltageCaption", "电源电压：", 8, 24);
    supplyVoltageValue = ValueLabel(analogGroup, "supplyVoltageValue", 112, 24, 50, 15, Cream);
    Caption(analogGroup, "analogInputVoltageCaption", "模拟输入电压:", 8, 52);
    analogInputVoltageValue = ValueLabel(analogGroup, "analogInputVoltageValue", 112, 52, 49, 13, Cream);
    Caption(analogGroup, "adcOffsetCaption", "ADC偏置：", 8, 80);
    adcOffsetValue = ValueLabel(analogGroup, "adcOffsetValue", 112, 80, 49, 13, Qt::white);

    monitorGroup = Group(parameterPage, "monitorGroup", "监视参数", 376, 369, 173, 97);
    Caption(monitorGroup, "commandSpeedCaption", "给定速度：", 16, 24);
    commandSpeedValue = ValueLabel(monitorGroup, "commandSpeedValue", 84, 24, 50, 15, Cream);
    Caption(monitorGroup, "feedbackSpeedCaption", "反馈速度：", 16, 48);
    feedbackSpeedValue = ValueLabel(monitorGroup, "feedbackSpeedValue", 84, 48, 50, 15, Cream);
    Caption(monitorGroup, "feedbackCurrentCaption", "反馈电流：", 16, 72);
    feedbackCurrentValue = ValueLabel(monitorGroup, "feedbackCurrentValue", 84, 72, 49, 15, Cream);

    ioGroup = Group(parameterPage, "ioGroup", "IO状态", 20, 292, 161, 153);
    Caption(ioGroup, "enableInputCaption", "使能信号:", 12, 32);
    enableInputValue = ValueLabel(ioGroup, "enableInputValue", 92, 32, 60, 15, Cream);
    Caption(ioGroup, "directionInputCaption", "方向信号:", 12, 56);
    directionInputValue = ValueLabel(ioGroup, "directionInputValue", 92, 56, 60, 15, Cream);
    Caption(ioGroup, "brakeInputCaption", "刹车信号:", 12, 80);
    brakeInputValue = ValueLabel(ioGroup, "brakeInputValue", 92, 80, 60, 15, Cream);
    Caption(ioGroup, "hallSignalsCaption", "霍尔信号:", 12, 104);
    hallSignalsValue = ValueLabel(ioGroup, "hallSignalsValue", 92, 104, 60, 15, Cream);
    Caption(ioGroup, "multiSpeedInputsCaption", "多段速输入:", 12, 128);
    multiSpeedInputsValue = ValueLabel(ioGroup, "multiSpeedInputsValue", 92, 128, 60, 15, Cream);
}

void MainWindow::BuildAlarmGroup() {
    alarmGroup = Group(parameterPage, "alarmGroup", "报警信息", 564, 264, 177, 201);
    // A row a status bit: its caption, lamp and text take the objectNames alarm + "Caption", "Lamp", "Text".
    struct Row {
        const char* alarm;
        const char* caption;
        Lamp*& lamp;
        QLabel*& text;
    };
    const Row rows[] = {
        {"shortCircuit", "短路：", shortCircuitLamp, shortCircuitText},
        {"hallValue", "霍尔值异常：", hallValueLamp, hallValueText},
        {"hallPhase", "霍尔相位异常：", hallPhaseLamp, hallPhaseText},
        {"overCurrent", "过流：", overCurrentLamp, overCurrentText},
        {"underVoltage", "母线电压过低：", underVoltageLamp, underVoltageText},
        {"overVoltage", "母线电压过高：", overVoltageLamp, overVoltageText},
        {"softwareDisable", "软件禁能：", softwareDisableLamp, softwareDisableText},
    };
    int top = 20;
    for (std::size_t i = 0; i < std::size(rows); ++i, top += 20) {
        const Row& row = rows[i];
        const QString alarm = QLatin1String(row.alarm);
        Caption(alarmGroup, alarm + QStringLiteral("Caption"), row.caption, 12, top);
        row.lamp = Place(new Lamp(alarmGroup), alarm + QStringLiteral("Lamp"), 112, top, 15, 15);
        // The first text has the highlight colour, the others cream.
        const QColor background = i == 0 ? alarmGroup->palette().color(QPalette::Light) : Cream;
        row.text = ValueLabel(alarmGroup, alarm + QStringLiteral("Text"), 136, top, 29, 15, background);
        alarmLamps_[i] = row.lamp;
        alarmTexts_[i] = row.text;
    }
    clearAlarmsButton = Button(alarmGroup, "clearAlarmsButton", "清除报警", 32, 164, 69, 21);
}

void MainWindow::BuildHelpPage() {
    QStringList lines;
    for (const char* line : HelpLines) lines << QString::fromUtf8(line);
    helpText = ValueLabel(helpPage, "helpText", 24, 52, 701, 253, helpPage->palette().color(QPalette::Light));
    helpText->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 13));
    helpText->setText(lines.join(QLatin1Char('\n')));
}

void MainWindow::ShowMessage(const OperatorText& text) {
    ShowMessageBox(this, QMessageBox::Information, Translated(text));
}

int MainWindow::Ask(const OperatorText& text, const std::vector<OperatorText>& buttons) {
    QStringList labels;
    for (const OperatorText& button : buttons) labels << Translated(button);
    return AskQuestion(this, Translated(text), labels);
}

void MainWindow::SetProgress(int percent) { progressGauge->setValue(percent); }

void MainWindow::AppendTransmitLog(const std::string& line) { transmitLog->appendPlainText(Text(line)); }

// Setting texts and selections from code emits neither `activated` nor `textEdited`, so no
// entry handler runs and nothing is written back to the driver.
void MainWindow::ApplySettingsDisplay(const SettingsDisplay& s, bool keepTyping) {
    const std::pair<QLineEdit*, const std::string&> entries[] = {
        {currentLimitGainEdit, s.currentLimitGain}, {currentLimitEdit, s.currentLimit},
        {overCurrentTimeEdit, s.overCurrentTime},   {speedKpEdit, s.speedKp},
        {speedKiEdit, s.speedKi},                   {speedLimitEdit, s.speedLimit},
        {accelTimeEdit, s.accelTime},               {decelTimeEdit, s.decelTime},
        {thresholdSpeedEdit, s.thresholdSpeed}};
    for (const auto& [edit, text] : entries) ShowEntry(edit, Text(text), keepTyping);
    ShowListEntry(hallSpacingList, s.hallSpacing, keepTyping);
    if (s.polePairs) ShowListEntry(polePairsList, *s.polePairs, keepTyping);
    ShowListEntry(inputModeList, s.inputMode, keepTyping);
    ShowListEntry(enablePolarityList, s.enablePolarity, keepTyping);
    ShowListEntry(directionPolarityList, s.directionPolarity, keepTyping);
    ShowListEntry(brakePolarityList, s.brakePolarity, keepTyping);
}

// An unchanged text is not set again: that would move the cursor of a field being edited.
void MainWindow::ShowEntry(QLineEdit* edit, const QString& text, bool keepTyping) {
    if (keepTyping && typing_.Holds(edit, text)) return;
    if (edit->text() != text) edit->setText(text);
    typing_.Shown(edit);
}

// Index -1 selects nothing and empties the list's text.
void MainWindow::ShowListEntry(DropDownList* list, int index, bool keepTyping) {
    if (keepTyping && typing_.Holds(list->lineEdit(), index >= 0 ? list->itemText(index) : QString())) return;
    if (index >= 0)
        list->setCurrentIndex(index);
    else
        list->ShowUnselectedText(QString());
    typing_.Shown(list->lineEdit());
}

void MainWindow::ShowSettings() { ApplySettingsDisplay(DisplaySettings(image), false); }

void MainWindow::ShowTitle() {
    setWindowTitle(recovery.Waiting() ? editionTitle_ + WaitingTitleSuffix : editionTitle_);
}

void MainWindow::ShowImage() {
    const ImageDisplay d = DisplayImage(image);
    editionTitle_ = Translated(d.title);
    ShowTitle();
    ApplySettingsDisplay(d.settings, monitor.IsRunning());  // a sample leaves the operator's typing
    SetTexts({{adcOffsetValue, d.adcOffset}, {analogInputVoltageValue, d.analogInputVoltage},
                      {supplyVoltageValue, d.supplyVoltage}, {commandSpeedValue, d.commandSpeed},
                      {feedbackSpeedValue, d.feedbackSpeed}, {feedbackCurrentValue, d.feedbackCurrent},
                      {enableInputValue, d.enableInput}, {brakeInputValue, d.brakeInput},
                      {directionInputValue, d.directionInput}, {multiSpeedInputsValue, d.multiSpeedInputs},
                      {hallSignalsValue, d.hallSignals}});
    for (std::size_t i = 0; i < alarmLamps_.size(); ++i) {
        alarmLamps_[i]->SetColor(d.lamps[i] ? AlarmRed : AlarmGreen);
        alarmTexts_[i]->setText(Translated(LampText(d.lamps[i])));
    }
}

void MainWindow::RestoreSettings() {
    portList->Rescan();
    const ConnectionSettings settings = LoadConnectionSettings(settingsPath_);
    SelectRestored(portList, settings.portIndex);
    SelectRestored(baudRateList, settings.baudIndex);
    terminalNumberEdit->setText(Text(settings.terminalNumber));
}

void MainWindow::SaveSettings() {
    ConnectionSettings settings;
    settings.portIndex = portList->currentIndex();
    settings.baudIndex = baudRateList->currentIndex();
    settings.terminalNumber = terminalNumberEdit->text().toStdString();
    const QString error = SaveConnectionSettings(settingsPath_, settings);
    if (!error.isEmpty())
        ShowMessageBox(this, QMessageBox::Warning,
                       QStringLiteral("无法保存设置文件 %1：%2").arg(settingsPath_, error));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    monitorPage->StopMonitoring();  // a recording is closed while the window can still report on it
    SaveSettings();  // a failed save is reported and does not keep the window open
    event->accept();
}

// No box: the operator may be away. The port counts as closed until the device is back; the
// monitoring page, paused already, keeps its plot.
void MainWindow::ShowConnectionLost() {
    connectionButton->setText(PortClosedCaption);
    monitorPage->PortClosed();
    ShowTitle();
    portReopener.StartWaiting();
}

void MainWindow::ShowReconnected() {
    connectionButton->setText(PortOpenCaption);
    monitorPage->PortOpened(serialPort.baudRate);
    ShowTitle();
}

void MainWindow::ToggleConnection() {
    // While the device is gone the caption offers to open: the operator tries at once himself.
    if (recovery.Waiting()) {
        portReopener.StopWaiting();
        recovery.CancelWaiting();
        ShowTitle();
    }
    if (connectionButton->text() == PortClosedCaption) {
        serialPort.portName = portList->currentText();
        serialPort.baudRate = StrToInt(baudRateList->currentText().toStdString());
        serialPort.Open();
        upload.SetBaudRate(static_cast<unsigned>(serialPort.baudRate));
        monitorPage->PortOpened(serialPort.baudRate);
        // Only now: after a failed open the caption must still say that the port is closed.
        connectionButton->setText(PortOpenCaption);
    } else {
        connectionButton->setText(PortClosedCaption);
        monitorPage->PortClosed();
        serialPort.Close();
    }
    master.slaveAddress = static_cast<std::uint8_t>(StrToInt(terminalNumberEdit->text().toStdString()) & 0xFF);
}

// The read trusts the toggle's caption, not the port: the caption says what the operator chose.
void MainWindow::ReadDriver() { commands.ReadDriver(connectionButton->text() == PortClosedCaption); }
void MainWindow::DisableDrive() { commands.DisableDrive(); }
void MainWindow::EnableDrive() { commands.EnableDrive(); }
void MainWindow::ClearAlarms() { commands.ClearAlarms(); }
void MainWindow::SaveToEeprom() { commands.SaveToEeprom(); }
void MainWindow::WriteTestInputMode() { commands.WriteTestInputMode(); }

// The scan switches the port from rate to rate and takes every byte: monitoring waits meanwhile.
void MainWindow::SearchDriver() {
    const bool sampling = monitorPage->Pause(QStringLiteral("搜索驱动器"));
    {
        DriverScanDialog dialog(search, this);
        search.Start(searchPlan, static_cast<unsigned>(serialPort.baudRate));
        if (search.Running()) dialog.exec();  // a scan may end inside Start
    }
    search.Conclude();
    if (sampling) monitorPage->Resume();
}

// The driver answered at this rate and address: the window takes both as the operator would
// enter them, the open port goes over to the rate, and the block is read.
void MainWindow::UseDriver(const FoundDriver& driver) {
    baudRateList->setCurrentIndex(baudRateList->findText(QString::number(driver.baud)));
    terminalNumberEdit->setText(QString::number(driver.address));
    serialPort.SwitchBaudRate(static_cast<int>(driver.baud));
    upload.SetBaudRate(driver.baud);
    monitorPage->PortOpened(serialPort.baudRate);
    master.slaveAddress = driver.address;
    ReadDriver();
}

void MainWindow::LoadAndUploadFile() {
    const QString name = chooseFileToLoad();
    if (!name.isEmpty()) upload.LoadAndUpload(std::filesystem::path(name.toStdU16String()));
}

void MainWindow::SaveImageToFile() {
    const QString name = chooseFileToSave();
    if (!name.isEmpty()) upload.SaveToFile(std::filesystem::path(name.toStdU16String()));
}

void MainWindow::ConfigureInputMode() { inputModeDialogs->OpenInputModeDialog(inputModeList->currentIndex()); }

void MainWindow::SelectMotorConfig() {
    entry.SelectMotorConfig(hallSpacingList->currentIndex(), polePairsList->currentIndex());
}
void MainWindow::SelectInputMode() { entry.SelectInputMode(inputModeList->currentIndex()); }
void MainWindow::SelectEnablePolarity() { entry.SelectEnablePolarity(enablePolarityList->currentIndex()); }
void MainWindow::SelectDirectionPolarity() { entry.SelectDirectionPolarity(directionPolarityList->currentIndex()); }
void MainWindow::SelectBrakePolarity() { entry.SelectBrakePolarity(brakePolarityList->currentIndex()); }

}  // namespace bldcfg
