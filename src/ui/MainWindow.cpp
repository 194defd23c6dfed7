#include "ui/MainWindow.h"

#include <QCloseEvent>
#include <QComboBox>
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
#include <iterator>
#include <utility>

#include "ops/entry/EntryValues.h"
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

// The port toggle's captions, and the title's suffix while the port's device is
// gone. The static members hold these sources; the window shows their translations.
const char* const OpenPortSource = QT_TRANSLATE_NOOP("bldcfg::MainWindow", "打开串口");
const char* const ClosePortSource = QT_TRANSLATE_NOOP("bldcfg::MainWindow", "关闭串口");
const char* const WaitingTitleSource = QT_TRANSLATE_NOOP("bldcfg::MainWindow", " - 串口已断开, 等待重新连接");

// The language list of the help page names each language in itself, in either language.
const char* const LanguageListCaption = "语言 / Language";
struct ListedLanguage {
    Language language;
    const char* name;
};
const ListedLanguage ListedLanguages[] = {{Language::Chinese, "中文"}, {Language::English, "English"}};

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
QLabel* Caption(QWidget* parent, const QString& name, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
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

QPushButton* Button(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
                    int height) {
    return Place(new QPushButton(text, parent), name, left, top, width, height);
}

QPushButton* NavyButton(QWidget* parent, const char* name, const QString& text, int left, int top, int width,
                        int height) {
    QPushButton* button = Button(parent, name, text, left, top, width, height);
    button->setFont(SongTi());
    SetColor(button, QPalette::ButtonText, Navy);
    return button;
}

// A list that shows its initial text with no item selected.
DropDownList* TextList(QWidget* parent, const char* name, int left, int top, int width, const QStringList& items,
                       const QString& text) {
    auto* list = Place(new DropDownList(parent), name, left, top, width, 21);
    list->addItems(items);
    list->ShowUnselectedText(text);
    return list;
}

// A list with its first item selected.
DropDownList* PolarityList(QWidget* parent, const char* name, int left, int top, const QStringList& items) {
    auto* list = Place(new DropDownList(parent), name, left, top, 89, 21);
    list->addItems(items);
    list->setCurrentIndex(0);
    return list;
}

QGroupBox* Group(QWidget* parent, const char* name, const QString& title, int left, int top, int width,
                 int height) {
    return Place(new QGroupBox(title, parent), name, left, top, width, height);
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

const QString MainWindow::PortClosedCaption = QString::fromUtf8(OpenPortSource);
const QString MainWindow::PortOpenCaption = QString::fromUtf8(ClosePortSource);
const QString MainWindow::WaitingTitleSuffix = QString::fromUtf8(WaitingTitleSource);

MainWindow::MainWindow(QString settingsPath, PortScan scanPorts, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      settingsPath_(std::move(settingsPath)), editionTitle_(tr("直流无刷驱动器配置软件 TORVA")) {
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
    monitorPage = new MonitorPage(core.monitor, core.samples, core.recorder);
    monitorPage->setObjectName(QStringLiteral("monitorPage"));
    pages->addTab(parameterPage, tr("参数设置"));
    pages->addTab(monitorPage, tr("实时监视"));
    pages->addTab(helpPage, tr("帮助"));

    BuildParameterPage(std::move(scanPorts));
    BuildHelpPage();

    ConnectHandlers();
    RestoreSettings();
    inputModeDialogs = std::make_unique<InputModeDialogs>(core.link, core.image, *this, this);
}

void MainWindow::ConnectHandlers() {
    serialPort.onReceived = Guarded([this](const std::uint8_t* buffer, std::uint16_t length) {
        core.ReceiveBytes(buffer, length);
    });
    lineTimer.onExpired = Guarded([this] { core.LineTimerExpired(); });
    searchTimer.onExpired = Guarded([this] { core.SearchTimerExpired(); });
    // After the read-all's chain has unwound, not from inside it.
    core.commands.searchDriver = [this] { QMetaObject::invokeMethod(this, Guarded([this] { SearchDriver(); }), Qt::QueuedConnection); };
    core.search.setBaudRate = [this](unsigned baud) {
        try {
            serialPort.SwitchBaudRate(static_cast<int>(baud));
            return true;
        } catch (const SerialPortError&) {
            return false;
        }
    };
    core.search.pickDriver = [this](const std::vector<FoundDriver>& found) {
        QStringList drivers;
        for (const FoundDriver& driver : found) drivers << FoundDriverText(driver);
        return chooseDriver(drivers);
    };
    core.search.useDriver = [this](const FoundDriver& driver) { UseDriver(driver); };
    serialPort.onDeviceLost = Guarded([this] { core.recovery.DeviceLost(); });
    portReopener.onReopened = Guarded([this] { core.recovery.Reconnected(); });
    core.recovery.onLost = [this] { ShowConnectionLost(); };
    core.recovery.onReconnected = [this] { ShowReconnected(); };
    core.recovery.pauseMonitoring = [this] { return monitorPage->Pause(tr("串口已断开")); };
    core.recovery.resumeMonitoring = [this] { monitorPage->Resume(); };
    monitorWaitTimer.onExpired = Guarded([this] { core.MonitorWaitExpired(); });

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

    connect(languageList, &QComboBox::activated, this, Guarded([this] { SelectLanguage(); }));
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
        const QString driver = QInputDialog::getItem(this, tr("搜索驱动器"), tr("找到多个驱动器，请选择一个:"),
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
        Guarded([&] { core.entry.KeyPress(entryEdit.field, key, entryEdit.edit->text().toStdString()); })();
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
    connectionGroup = Group(parameterPage, "connectionGroup", tr("通信设置"), 20, 22, 161, 143);
    connectionGroup->setFont(SongTi());  // before its children, which take the box's font
    Caption(connectionGroup, "portCaption", tr("串行口："), 6, 24);
    portList = Place(new PortBox(std::move(scanPorts), connectionGroup), "portList", 56, 20, 79, 21);
    Caption(connectionGroup, "baudRateCaption", tr("波特率："), 8, 52);
    baudRateList = TextList(connectionGroup, "baudRateList", 56, 48, 79,
                            {"1200", "2400", "4800", "9600", "19200", "38400", "56000", "57600", "115200"}, "1200");
    Caption(connectionGroup, "terminalNumberCaption", tr("终端号："), 8, 80);
    terminalNumberEdit = Edit(connectionGroup, "terminalNumberEdit", 56, 76, 77, 21);
    // Its length is limited by the key filter, not by setMaxLength, which would also cut a longer
    // value restored from isp.ini.
    terminalNumberEdit->installEventFilter(this);
    terminalNumberEdit->setText(QStringLiteral("1"));
    connectionButton = Button(connectionGroup, "connectionButton", tr("打开串口"), 34, 110, 77, 21);
}

void MainWindow::BuildOperationGroup() {
    operationGroup = Group(parameterPage, "operationGroup", tr("参数操作"), 200, 28, 541, 85);
    readDriverButton = NavyButton(operationGroup, "readDriverButton", tr("将数据读入计算机"), 14, 20, 119, 21);
    loadFileButton = Button(operationGroup, "loadFileButton", tr("从文件装载"), 160, 20, 109, 21);
    saveFileButton = NavyButton(operationGroup, "saveFileButton", tr("保存参数到文件"), 312, 20, 105, 21);
    closeButton = NavyButton(operationGroup, "closeButton", tr("关闭"), 448, 20, 73, 19);
    disableButton = Button(operationGroup, "disableButton", tr("软件禁能"), 24, 52, 73, 21);
    enableButton = Button(operationGroup, "enableButton", tr("软件使能"), 116, 52, 73, 21);
    saveEepromButton = Button(operationGroup, "saveEepromButton", tr("保存EEPROM"), 220, 52, 109, 21);
    progressGauge = Place(new QProgressBar(operationGroup), "progressGauge", 384, 52, 137, 21);
    progressGauge->setRange(0, 100);
    progressGauge->setValue(0);
    progressGauge->setFormat(QStringLiteral("%p%"));
    progressGauge->setAlignment(Qt::AlignCenter);
}

void MainWindow::BuildSettingGroups() {
    speedGroup = Group(parameterPage, "speedGroup", tr("速度相关的参数"), 201, 129, 169, 205);
    Caption(speedGroup, "speedKpCaption", tr("速度比例:"), 8, 28);
    speedKpEdit = Edit(speedGroup, "speedKpEdit", 76, 23, 57, 21);
    Caption(speedGroup, "speedKiCaption", tr("速度积分:"), 10, 56);
    speedKiEdit = Edit(speedGroup, "speedKiEdit", 76, 51, 57, 21);
    Caption(speedGroup, "speedLimitCaption", tr("速度限制:"), 10, 88);
    speedLimitEdit = Edit(speedGroup, "speedLimitEdit", 76, 83, 57, 21);
    Caption(speedGroup, "speedLimitUnit", "RPM", 140, 88);
    Caption(speedGroup, "accelTimeCaption", tr("加速时间:"), 12, 120);
    accelTimeEdit = Edit(speedGroup, "accelTimeEdit", 76, 116, 57, 21);
    Caption(speedGroup, "accelTimeUnit", tr("秒"), 140, 120);
    Caption(speedGroup, "decelTimeCaption", tr("减速时间:"), 12, 148);
    decelTimeEdit = Edit(speedGroup, "decelTimeEdit", 76, 144, 57, 21);
    Caption(speedGroup, "decelTimeUnit", tr("秒"), 140, 148);
    Caption(speedGroup, "thresholdSpeedCaption", tr("门限速度："), 11, 179);
    thresholdSpeedEdit = Edit(speedGroup, "thresholdSpeedEdit", 76, 175, 57, 21);
    Caption(speedGroup, "thresholdSpeedUnit", "RPM", 139, 180);

    currentGroup = Group(parameterPage, "currentGroup", tr("电流参数"), 376, 132, 173, 117);
    Caption(currentGroup, "currentLimitGainCaption", tr("限流增益:"), 12, 24);
    currentLimitGainEdit = Edit(currentGroup, "currentLimitGainEdit", 86, 20, 51, 21);
    Caption(currentGroup, "currentLimitCaption", tr("电流限制:"), 12, 48);
    currentLimitEdit = Edit(currentGroup, "currentLimitEdit", 86, 44, 51, 21);
    QLabel* currentLimitUnit = Caption(currentGroup, "currentLimitUnit", "A", 148, 48);
    currentLimitUnit->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 13));
    currentLimitUnit->adjustSize();
    Caption(currentGroup, "overCurrentTimeCaption", tr("过流时间:"), 12, 72);
    overCurrentTimeEdit = Edit(currentGroup, "overCurrentTimeEdit", 86, 72, 51, 21);
    QLabel* overCurrentTimeUnit = Caption(currentGroup, "overCurrentTimeUnit", "ms", 144, 72);
    overCurrentTimeUnit->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 16));
    overCurrentTimeUnit->adjustSize();

    inputModeGroup = Group(parameterPage, "inputModeGroup", tr("输入方式"), 20, 176, 161, 105);
    QLabel* inputModeCaption = Caption(inputModeGroup, "inputModeCaption", tr("输入选择:"), 10, 20);
    inputModeCaption->setFont(SongTi());
    SetColor(inputModeCaption, QPalette::WindowText, AlarmRed);
    inputModeCaption->adjustSize();
    inputModeList = TextList(inputModeGroup, "inputModeList", 24, 44, 113,
                             {tr("模拟输入"), tr("PWM输入"), tr("内部给定"), tr("多段速模式一"), tr("多段速模式二")},
                             tr("模拟输入"));
    configureButton = Button(inputModeGroup, "configureButton", tr("配置"), 30, 74, 93, 21);

    motorGroup = Group(parameterPage, "motorGroup", tr("电机参数"), 564, 133, 177, 97);
    Caption(motorGroup, "hallSpacingCaption", tr("霍尔传感器:"), 12, 32);
    hallSpacingList =
        TextList(motorGroup, "hallSpacingList", 92, 28, 73, {"Deg_60", "Deg_120", "Deg_300", "Deg_240"}, "Deg_60");
    Caption(motorGroup, "polePairsCaption", tr("电机极对数:"), 12, 68);
    QStringList polePairs;
    for (int pairs : {1, 2, 4, 5, 8, 10}) polePairs << tr("%n对极", nullptr, pairs);
    polePairsList = TextList(motorGroup, "polePairsList", 92, 64, 73, polePairs, tr("%n对极", nullptr, 2));

    polarityGroup = Group(parameterPage, "polarityGroup", tr("控制信号极性"), 201, 340, 169, 125);
    Caption(polarityGroup, "enablePolarityCaption", tr("使能信号："), 5, 28);
    enablePolarityList = PolarityList(polarityGroup, "enablePolarityList", 72, 24, {tr("低电平有效"), tr("高电平有效")});
    Caption(polarityGroup, "directionPolarityCaption", tr("方向信号："), 5, 65);
    directionPolarityList = PolarityList(polarityGroup, "directionPolarityList", 72, 60, {tr("低电平正转"), tr("高电平正转")});
    Caption(polarityGroup, "brakePolarityCaption", tr("刹车信号："), 5, 99);
    brakePolarityList = PolarityList(polarityGroup, "brakePolarityList", 72, 95, {tr("高电平刹车"), tr("低电平刹车")});
}

void MainWindow::BuildMonitorGroups() {
    analogGroup = Group(parameterPage, "analogGroup", tr("模拟输入参数"), 376, 264, 173, 99);
    Caption(analogGroup, "supplyVoltageCaption", tr("电源电压："), 8, 24);
    supplyVoltageValue = ValueLabel(analogGroup, "supplyVoltageValue", 112, 24, 50, 15, Cream);
    Caption(analogGroup, "analogInputVoltageCaption", tr("模拟输入电压:"), 8, 52);
    analogInputVoltageValue = ValueLabel(analogGroup, "analogInputVoltageValue", 112, 52, 49, 13, Cream);
    Caption(analogGroup, "adcOffsetCaption", tr("ADC偏置："), 8, 80);
    adcOffsetValue = ValueLabel(analogGroup, "adcOffsetValue", 112, 80, 49, 13, Qt::white);

    monitorGroup = Group(parameterPage, "monitorGroup", tr("监视参数"), 376, 369, 173, 97);
    Caption(monitorGroup, "commandSpeedCaption", tr("给定速度："), 16, 24);
    commandSpeedValue = ValueLabel(monitorGroup, "commandSpeedValue", 84, 24, 50, 15, Cream);
    Caption(monitorGroup, "feedbackSpeedCaption", tr("反馈速度："), 16, 48);
    feedbackSpeedValue = ValueLabel(monitorGroup, "feedbackSpeedValue", 84, 48, 50, 15, Cream);
    Caption(monitorGroup, "feedbackCurrentCaption", tr("反馈电流："), 16, 72);
    feedbackCurrentValue = ValueLabel(monitorGroup, "feedbackCurrentValue", 84, 72, 49, 15, Cream);

    ioGroup = Group(parameterPage, "ioGroup", tr("IO状态"), 20, 292, 161, 153);
    Caption(ioGroup, "enableInputCaption", tr("使能信号:"), 12, 32);
    enableInputValue = ValueLabel(ioGroup, "enableInputValue", 92, 32, 60, 15, Cream);
    Caption(ioGroup, "directionInputCaption", tr("方向信号:"), 12, 56);
    directionInputValue = ValueLabel(ioGroup, "directionInputValue", 92, 56, 60, 15, Cream);
    Caption(ioGroup, "brakeInputCaption", tr("刹车信号:"), 12, 80);
    brakeInputValue = ValueLabel(ioGroup, "brakeInputValue", 92, 80, 60, 15, Cream);
    Caption(ioGroup, "hallSignalsCaption", tr("霍尔信号:"), 12, 104);
    hallSignalsValue = ValueLabel(ioGroup, "hallSignalsValue", 92, 104, 60, 15, Cream);
    Caption(ioGroup, "multiSpeedInputsCaption", tr("多段速输入:"), 12, 128);
    multiSpeedInputsValue = ValueLabel(ioGroup, "multiSpeedInputsValue", 92, 128, 60, 15, Cream);
}

void MainWindow::BuildAlarmGroup() {
    alarmGroup = Group(parameterPage, "alarmGroup", tr("报警信息"), 564, 264, 177, 201);
    // A row a status bit: its caption, lamp and text take the objectNames alarm + "Caption", "Lamp", "Text".
    struct Row {
        const char* alarm;
        QString caption;
        Lamp*& lamp;
        QLabel*& text;
    };
    const Row rows[] = {
        {"shortCircuit", tr("短路："), shortCircuitLamp, shortCircuitText},
        {"hallValue", tr("霍尔值异常："), hallValueLamp, hallValueText},
        {"hallPhase", tr("霍尔相位异常："), hallPhaseLamp, hallPhaseText},
        {"overCurrent", tr("过流："), overCurrentLamp, overCurrentText},
        {"underVoltage", tr("母线电压过低："), underVoltageLamp, underVoltageText},
        {"overVoltage", tr("母线电压过高："), overVoltageLamp, overVoltageText},
        {"softwareDisable", tr("软件禁能："), softwareDisableLamp, softwareDisableText},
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
    clearAlarmsButton = Button(alarmGroup, "clearAlarmsButton", tr("清除报警"), 32, 164, 69, 21);
}

void MainWindow::BuildHelpPage() {
    helpText = ValueLabel(helpPage, "helpText", 24, 52, 701, 253, helpPage->palette().color(QPalette::Light));
    helpText->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 13));
    helpText->setText(
        tr("\n"
           "在操作软件之前请先阅读以下内容\n"
           "\n"
           "1，确认驱动器与计算机正确硬件相连，然后选择并打开串口\n"
           "\n"
           "2，使用 本软件应遵守 \"’读-改-写\"  的原则。按\"将数据读入计算机\"将显示各项数据。然后要对更\n"
           "      改的值进行更改，更改后按回车键后数据才生效。\n"
           "\n"
           "3，如果要想连续观测参数，请连续点击\"将数据读入计算机\"更新参数值。\n"
           "\n"
           "4，调整参数后请按‘\"保存EEPROM\"进行保存，防止掉电后参数丢失。保存EEPROM时要停机\n"
           "      才能保存，否则可能对电机产生损害。\n"
           "\n"
           "5，具体参数设置及内容说明请参考软件说明书。"));

    QLabel* languageCaption = Caption(helpPage, "languageCaption", QString::fromUtf8(LanguageListCaption), 24, 328);
    languageList = Place(new QComboBox(helpPage), "languageList", languageCaption->geometry().right() + 9, 324, 89, 21);
    for (const ListedLanguage& listed : ListedLanguages) languageList->addItem(QString::fromUtf8(listed.name));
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

void MainWindow::ShowSettings() { ApplySettingsDisplay(DisplaySettings(core.image), false); }

void MainWindow::ShowTitle() {
    setWindowTitle(core.recovery.Waiting() ? editionTitle_ + tr(WaitingTitleSource) : editionTitle_);
}

void MainWindow::ShowImage() {
    const ImageDisplay d = DisplayImage(core.image);
    editionTitle_ = Translated(d.title);
    ShowTitle();
    ApplySettingsDisplay(d.settings, core.monitor.IsRunning());  // a sample leaves the operator's typing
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
    const Language kept = LoadLanguage(settingsPath_);
    for (std::size_t i = 0; i < std::size(ListedLanguages); ++i)
        if (ListedLanguages[i].language == kept) languageList->setCurrentIndex(static_cast<int>(i));
}

void MainWindow::SaveSettings() {
    ConnectionSettings settings;
    settings.portIndex = portList->currentIndex();
    settings.baudIndex = baudRateList->currentIndex();
    settings.terminalNumber = terminalNumberEdit->text().toStdString();
    ReportSaveError(SaveConnectionSettings(settingsPath_, settings));
}

// The language list shows the language of the next start: the window's texts were made in the
// language installed when it opened.
void MainWindow::SelectLanguage() {
    const Language chosen = ListedLanguages[languageList->currentIndex()].language;
    if (chosen == LoadLanguage(settingsPath_)) return;
    const FileResult saved = SaveLanguage(settingsPath_, chosen);
    if (!saved.ok) {
        ReportSaveError(saved);
        return;
    }
    ShowMessageBox(this, QMessageBox::Information, tr("新的语言将在下次启动程序时生效。"));
}

void MainWindow::ReportSaveError(const FileResult& result) {
    if (!result.ok)
        ShowMessageBox(this, QMessageBox::Warning, tr("无法保存设置文件 %1：%2").arg(settingsPath_, Translated(ReasonText(result))));
}

void MainWindow::closeEvent(QCloseEvent* event) {
    monitorPage->StopMonitoring();  // a recording is closed while the window can still report on it
    SaveSettings();  // a failed save is reported and does not keep the window open
    event->accept();
}

// No box: the operator may be away. The port counts as closed until the device is back; the
// monitoring page, paused already, keeps its plot.
void MainWindow::ShowConnectionLost() {
    connectionButton->setText(tr(OpenPortSource));
    monitorPage->PortClosed();
    ShowTitle();
    portReopener.StartWaiting();
}

void MainWindow::ShowReconnected() {
    connectionButton->setText(tr(ClosePortSource));
    monitorPage->PortOpened();
    ShowTitle();
}

void MainWindow::ToggleConnection() {
    // While the device is gone the caption offers to open: the operator tries at once himself.
    if (core.recovery.Waiting()) {
        portReopener.StopWaiting();
        core.recovery.CancelWaiting();
        ShowTitle();
    }
    if (PortShownClosed()) {
        serialPort.portName = portList->currentText();
        serialPort.baudRate = StrToInt(baudRateList->currentText().toStdString());
        serialPort.Open();
        core.master.SetBaudRate(static_cast<unsigned>(serialPort.baudRate));
        monitorPage->PortOpened();
        // Only now: after a failed open the caption must still say that the port is closed.
        connectionButton->setText(tr(ClosePortSource));
    } else {
        connectionButton->setText(tr(OpenPortSource));
        monitorPage->PortClosed();
        serialPort.Close();
    }
    core.master.SetSlaveAddress(static_cast<std::uint8_t>(StrToInt(terminalNumberEdit->text().toStdString()) & 0xFF));
}

bool MainWindow::PortShownClosed() const { return connectionButton->text() == tr(OpenPortSource); }

// The read trusts the toggle's caption, not the port: the caption says what the operator chose.
void MainWindow::ReadDriver() { core.commands.ReadDriver(PortShownClosed()); }
void MainWindow::DisableDrive() { core.commands.DisableDrive(); }
void MainWindow::EnableDrive() { core.commands.EnableDrive(); }
void MainWindow::ClearAlarms() { core.commands.ClearAlarms(); }
void MainWindow::SaveToEeprom() { core.commands.SaveToEeprom(); }
void MainWindow::WriteTestInputMode() { core.commands.WriteTestInputMode(); }

// The scan switches the port from rate to rate and takes every byte: monitoring waits meanwhile.
void MainWindow::SearchDriver() {
    const bool sampling = monitorPage->Pause(tr("搜索驱动器"));
    {
        DriverScanDialog dialog(core.search, this);
        core.search.Start(searchPlan, static_cast<unsigned>(serialPort.baudRate));
        if (core.search.Running()) dialog.exec();  // a scan may end inside Start
    }
    core.search.Conclude();
    if (sampling) monitorPage->Resume();
}

// The driver answered at this rate and address: the window takes both as the operator would
// enter them, the open port goes over to the rate, and the block is read.
void MainWindow::UseDriver(const FoundDriver& driver) {
    baudRateList->setCurrentIndex(baudRateList->findText(QString::number(driver.baud)));
    terminalNumberEdit->setText(QString::number(driver.address));
    serialPort.SwitchBaudRate(static_cast<int>(driver.baud));
    core.master.SetBaudRate(driver.baud);
    monitorPage->PortOpened();
    core.master.SetSlaveAddress(driver.address);
    ReadDriver();
}

void MainWindow::LoadAndUploadFile() {
    const QString name = chooseFileToLoad();
    if (!name.isEmpty()) core.upload.LoadAndUpload(std::filesystem::path(name.toStdU16String()));
}

void MainWindow::SaveImageToFile() {
    const QString name = chooseFileToSave();
    if (!name.isEmpty()) core.upload.SaveToFile(std::filesystem::path(name.toStdU16String()));
}

void MainWindow::ConfigureInputMode() { inputModeDialogs->OpenInputModeDialog(inputModeList->currentIndex()); }

void MainWindow::SelectMotorConfig() {
    core.entry.SelectMotorConfig(hallSpacingList->currentIndex(), polePairsList->currentIndex());
}
void MainWindow::SelectInputMode() { core.entry.SelectInputMode(inputModeList->currentIndex()); }
void MainWindow::SelectEnablePolarity() { core.entry.SelectEnablePolarity(enablePolarityList->currentIndex()); }
void MainWindow::SelectDirectionPolarity() { core.entry.SelectDirectionPolarity(directionPolarityList->currentIndex()); }
void MainWindow::SelectBrakePolarity() { core.entry.SelectBrakePolarity(brakePolarityList->currentIndex()); }

}  // namespace bldcfg
