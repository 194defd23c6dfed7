#include "ui/MainWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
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
#include <tuple>
#include <utility>

#include "ops/entry/EntryValues.h"
#include "params/Conversions.h"
#include "ui/Application.h"
#include "ui/DriverScanDialog.h"
#include "ui/TranslatedText.h"
#include "ui/EntryKeys.h"
#include "ui/FirstPaint.h"
#include "ui/MessageBox.h"
#include "ui/PlacedControls.h"

namespace bldcfg {
namespace {

constexpr int TerminalNumberLength = 3;  // typed characters the terminal number takes

const QColor AlarmRed(255, 0, 0);
const QColor AlarmGreen(0, 128, 0);

// Parameter files: one filter whose description and pattern are both "*.esp".
const QString ParameterFileFilter = QStringLiteral("*.esp (*.esp)");

// The port toggle's captions, and the title's suffix while the port's device is
// gone. The static members hold these sources; the window shows their translations.
const char* const OpenPortSource = QT_TRANSLATE_NOOP("bldcfg::MainWindow", "打开串口");
const char* const ClosePortSource = QT_TRANSLATE_NOOP("bldcfg::MainWindow", "关闭串口");
const char* const WaitingTitleSource = QT_TRANSLATE_NOOP("bldcfg::MainWindow", " - 串口已断开, 等待重新连接");
const char* const OtherDeviceTitleSource =
    QT_TRANSLATE_NOOP("bldcfg::MainWindow", " - 串口已断开, %1 上是另一个设备, 等待原来的设备");

// The language list of the help page names each language in itself, in either language.
const char* const LanguageListCaption = "语言 / Language";
struct ListedLanguage {
    Language language;
    const char* name;
};
const ListedLanguage ListedLanguages[] = {{Language::Chinese, "中文"}, {Language::English, "English"}};

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

// The number in a field the operator may be typing into; `kept` while it holds none.
int ChosenInteger(const QString& text, int kept) {
    bool number = false;
    const int value = text.trimmed().toInt(&number);
    return number ? value : kept;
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
      inputModeDialogs_(core.link, core.image, *this, this), settingsPath_(std::move(settingsPath)),
      editionTitle_(tr("直流无刷驱动器配置软件 TORVA")) {
    setObjectName(QStringLiteral("mainWindow"));
    ShowTitle();
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));
    // The window refuses every resize: its client area stays 765 x 504.
    setFixedSize(765, 504);
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pages"));
    pages_->setGeometry(rect());
    parameterPage_ = new QWidget;
    parameterPage_->setObjectName(QStringLiteral("parameterPage"));
    helpPage_ = new QWidget;
    helpPage_->setObjectName(QStringLiteral("helpPage"));
    monitorPage_ = new MonitorPage(core.monitor, core.samples, core.recorder);
    monitorPage_->setObjectName(QStringLiteral("monitorPage"));
    pages_->addTab(parameterPage_, tr("参数设置"));
    stepPage_ = new StepResponsePage(core.stepTest);
    stepPage_->setObjectName(QStringLiteral("stepPage"));
    pages_->addTab(monitorPage_, tr("实时监视"));
    pages_->addTab(stepPage_, tr("阶跃响应"));
    pages_->addTab(helpPage_, tr("帮助"));

    BuildControls(parameterPage_, ParameterPageLayout(), ParameterPageContext, scanPorts);
    // The page shows the first 757 pixels of its width, so the transmit log and the test button
    // beyond stay out of sight whatever width the style gives the page.
    parameterPage_->setMask(QRegion(0, 0, VisiblePageWidth, height()));
    BuildHelpPage();
    TakeControls();

    ConnectHandlers();
    RestoreSettings();
    // The scan walks every tty in sysfs, a sixth of the start-up: the window shows first.
    AfterFirstPaint(*this, Guarded([this] { ScanPorts(); }));
}

void MainWindow::BuildHelpPage() {
    const PlacedControl helpText{
        ControlKind::ValueLabel, "helpText", nullptr, {24, 52, 701, 253},
        {QT_TRANSLATE_NOOP("bldcfg::MainWindow",
                           "\n"
                           "在操作软件之前请先阅读以下内容\n"
                           "\n"
                           "1，确认驱动器与计算机正确硬件相连，然后选择并打开串口\n"
                           "\n"
                           "2，使用 本软件应遵守 \"’读-改-写\"  的原则。按\"将数据读入计算机\"将显示各项数据。然后要对更\n"
                           "      改的值进行更改，更改后按回车键后数据才生效。\n"
                           "\n"
                           "3，如果要想连续观测参数，请到\"实时监视\"页按\"开始监视\"。\n"
                           "\n"
                           "4，调整参数后请按‘\"保存EEPROM\"进行保存，防止掉电后参数丢失。保存EEPROM时要停机\n"
                           "      才能保存，否则可能对电机产生损害。\n"
                           "\n"
                           "5，具体参数设置及内容说明请参考软件说明书。")},
        {}, ControlFont::SansSerif13, ControlColour::Highlight};
    MakeControl(helpText, helpPage_, ParameterPageContext);
    const PlacedControl languageCaption{ControlKind::Caption, "languageCaption", nullptr, {24, 328, 0, 0},
                                        {LanguageListCaption}};
    QWidget* caption = MakeControl(languageCaption, helpPage_, ParameterPageContext);
    languageList_ = new QComboBox(helpPage_);
    languageList_->setObjectName(QStringLiteral("languageList"));
    languageList_->setGeometry(caption->geometry().right() + 9, 324, 89, 21);
    for (const ListedLanguage& listed : ListedLanguages) languageList_->addItem(QString::fromUtf8(listed.name));

    auto* monitoringHelp = new QLabel(
        tr("实时监视：按\"开始监视\"连续读取驱动器，复选框显示各值的当前值。未应答时曲线断开，灰色区域标出这段时间，"
           "鼠标指向它显示原因。滚轮缩放时间轴，Ctrl+滚轮缩放鼠标下的数值轴；缩放或拖动时画面暂停，按\"继续\"返回。"
           "\"保存图片\"保存带图例、时间和驱动器信息的 PNG 图片。\"采样内容\"选\"仅曲线通道\"时只读取勾选的曲线和报警所需的寄存器，采样更快。\n"
           "记录：按\"开始记录\"，每次采样在 CSV 文件中写一行，未应答的读取也写一行并注明原因，直到按\"停止记录\"。"),
        helpPage_);
    monitoringHelp->setObjectName(QStringLiteral("monitoringHelpText"));
    monitoringHelp->setTextFormat(Qt::PlainText);
    monitoringHelp->setWordWrap(true);
    monitoringHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    monitoringHelp->setGeometry(24, 352, 701, 118);
}

// The controls the window fills and reads, by their names in the layout.
void MainWindow::TakeControls() {
    const QWidget* page = parameterPage_;
    portList_ = FindControl<PortBox>(page, "portList");
    baudRateList_ = FindControl<DropDownList>(page, "baudRateList");
    terminalNumberEdit_ = FindControl<QLineEdit>(page, "terminalNumberEdit");
    connectionButton_ = FindControl<QPushButton>(page, "connectionButton");
    progressGauge_ = FindControl<QProgressBar>(page, "progressGauge");
    transmitLog_ = FindControl<QPlainTextEdit>(page, "transmitLog");
    inputModeList_ = FindControl<DropDownList>(page, "inputModeList");
    hallSpacingList_ = FindControl<DropDownList>(page, "hallSpacingList");
    polePairsList_ = FindControl<DropDownList>(page, "polePairsList");
    enablePolarityList_ = FindControl<DropDownList>(page, "enablePolarityList");
    directionPolarityList_ = FindControl<DropDownList>(page, "directionPolarityList");
    brakePolarityList_ = FindControl<DropDownList>(page, "brakePolarityList");

    const std::tuple<const char*, EntryField, std::string SettingsDisplay::*> entries[] = {
        {"speedKpEdit", EntryField::SpeedKp, &SettingsDisplay::speedKp},
        {"speedKiEdit", EntryField::SpeedKi, &SettingsDisplay::speedKi},
        {"speedLimitEdit", EntryField::SpeedLimit, &SettingsDisplay::speedLimit},
        {"currentLimitEdit", EntryField::CurrentLimit, &SettingsDisplay::currentLimit},
        {"overCurrentTimeEdit", EntryField::OverCurrentTime, &SettingsDisplay::overCurrentTime},
        {"currentLimitGainEdit", EntryField::CurrentLimitGain, &SettingsDisplay::currentLimitGain},
        {"accelTimeEdit", EntryField::AccelTime, &SettingsDisplay::accelTime},
        {"decelTimeEdit", EntryField::DecelTime, &SettingsDisplay::decelTime},
        {"thresholdSpeedEdit", EntryField::ThresholdSpeed, &SettingsDisplay::thresholdSpeed}};
    static_assert(std::size(entries) == std::tuple_size_v<decltype(entryEdits_)>);
    for (std::size_t i = 0; i < entryEdits_.size(); ++i) {
        const auto& [name, field, shown] = entries[i];
        entryEdits_[i] = {FindControl<QLineEdit>(page, name), field, shown};
    }

    const std::tuple<const char*, std::string ImageDisplay::*, Register> values[] = {
        {"adcOffsetValue", &ImageDisplay::adcOffset, AdcOffset},
        {"analogInputVoltageValue", &ImageDisplay::analogInputVoltage, AnalogInputVoltage},
        {"supplyVoltageValue", &ImageDisplay::supplyVoltage, SupplyVoltage},
        {"commandSpeedValue", &ImageDisplay::commandSpeed, CommandSpeed},
        {"feedbackSpeedValue", &ImageDisplay::feedbackSpeed, FeedbackSpeed},
        {"feedbackCurrentValue", &ImageDisplay::feedbackCurrent, FeedbackCurrent},
        {"enableInputValue", &ImageDisplay::enableInput, InputState},
        {"brakeInputValue", &ImageDisplay::brakeInput, InputState},
        {"directionInputValue", &ImageDisplay::directionInput, InputState},
        {"multiSpeedInputsValue", &ImageDisplay::multiSpeedInputs, InputState},
        {"hallSignalsValue", &ImageDisplay::hallSignals, HallState}};
    static_assert(std::size(values) == std::tuple_size_v<decltype(valueLabels_)>);
    for (std::size_t i = 0; i < valueLabels_.size(); ++i) {
        const auto& [name, shown, word] = values[i];
        valueLabels_[i] = {FindControl<QLabel>(page, name), shown, word};
    }

    // In the order of the status bits.
    const char* const alarms[] = {"shortCircuit", "hallValue",    "hallPhase",      "overCurrent",
                                  "underVoltage", "overVoltage", "softwareDisable"};
    static_assert(std::size(alarms) == std::tuple_size_v<decltype(alarmLamps_)>);
    for (std::size_t i = 0; i < alarmLamps_.size(); ++i) {
        const std::string alarm = alarms[i];
        alarmLamps_[i] = FindControl<Lamp>(page, (alarm + "Lamp").c_str());
        alarmTexts_[i] = FindControl<QLabel>(page, (alarm + "Text").c_str());
    }
}

void MainWindow::ConnectHandlers() {
    serialPort.onReceived = Guarded([this](const std::uint8_t* buffer, std::uint16_t length) {
        core.ReceiveBytes(buffer, length);
    });
    lineTimer.onExpired = Guarded([this] { core.LineTimerExpired(); });
    searchTimer.onExpired = Guarded([this] { core.SearchTimerExpired(); });
    // After the read-all's chain has unwound, not from inside it.
    core.commands.searchDriver = [this](SearchExtent extent) {
        QMetaObject::invokeMethod(this, Guarded([this, extent] { SearchDriver(extent); }), Qt::QueuedConnection);
    };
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
    // The port comes back at the rate and address the operator holds by then.
    portReopener.currentBaudRate = [this] { return ChosenInteger(baudRateList_->currentText(), serialPort.baudRate); };
    portReopener.onReopened = Guarded([this] {
        const int address = ChosenInteger(terminalNumberEdit_->text(), core.master.SlaveAddress());
        core.recovery.Reconnected(static_cast<std::uint8_t>(address & 0xFF), static_cast<unsigned>(serialPort.baudRate));
    });
    portReopener.onOtherDevice = [this] {
        otherDeviceAtPort_ = true;
        ShowTitle();
    };
    core.recovery.onLost = [this] { ShowConnectionLost(); };
    core.recovery.onReconnected = [this] { ShowReconnected(); };
    // The step test reads back to back: monitoring waits until it has ended.
    stepPage_->portOpen = [this] { return !PortShownClosed(); };
    stepPage_->testStarting = [this] {
        monitoringBeforeStep_ = monitorPage_->Pause(tr("阶跃响应测试中，监视已停止"));
        EnableActsBesidePort(false);
    };
    stepPage_->testEnded = [this] {
        EnableActsBesidePort(true);
        if (std::exchange(monitoringBeforeStep_, false)) monitorPage_->Resume();
    };
    connect(monitorPage_, &MonitorPage::SampledWordsChanged, this, Guarded([this] { ShowLiveWords(); }));
    core.recovery.pauseMonitoring = [this] { return monitorPage_->Pause(tr("串口已断开，等待重新连接，监视将继续")); };
    core.recovery.resumeMonitoring = [this] { monitorPage_->ResumeReconnected(); };
    core.recovery.abandonMonitoring = [this] { monitorPage_->AbandonPaused(tr("串口断开后没有重新连接")); };
    monitorPage_->trendPlot->describeLine = [this] {
        return tr("串口 %1   波特率 %2   终端号 %3")
            .arg(serialPort.portName, QString::number(core.master.BaudRate()),
                 QString::number(core.master.SlaveAddress()));
    };
    monitorWaitTimer.onExpired = Guarded([this] { core.MonitorWaitExpired(); });
    recordFlushTimer.onExpired = Guarded([this] { core.RecordFlushExpired(); });

    connect(FindControl<QPushButton>(parameterPage_, "closeButton"), &QPushButton::clicked, this, &QWidget::close);
    const std::pair<const char*, std::function<void()>> buttons[] = {
        {"connectionButton", [this] { ToggleConnection(); }},
        {"readDriverButton", [this] { ReadDriver(); }},
        {"disableButton", [this] { core.commands.DisableDrive(); }},
        {"enableButton", [this] { core.commands.EnableDrive(); }},
        {"clearAlarmsButton", [this] { core.commands.ClearAlarms(); }},
        {"saveEepromButton", [this] { core.commands.SaveToEeprom(); }},
        {"testButton", [this] { core.commands.WriteTestInputMode(); }},
        {"loadFileButton", [this] { LoadAndUploadFile(); }},
        {"saveFileButton", [this] { SaveImageToFile(); }},
        {"configureButton", [this] { ConfigureInputMode(); }},
    };
    for (const auto& [name, handler] : buttons)
        connect(FindControl<QPushButton>(parameterPage_, name), &QPushButton::clicked, this, Guarded(handler));

    connect(languageList_, &QComboBox::activated, this, Guarded([this] { SelectLanguage(); }));
    // The operator's pick only: selections set by the display emit no `activated`.
    const std::pair<DropDownList*, std::function<void()>> lists[] = {
        {hallSpacingList_, [this] { SelectMotorConfig(); }},
        {polePairsList_, [this] { SelectMotorConfig(); }},
        {inputModeList_, [this] { SelectInputMode(); }},
        {enablePolarityList_, [this] { core.entry.SelectEnablePolarity(enablePolarityList_->currentIndex()); }},
        {directionPolarityList_,
         [this] { core.entry.SelectDirectionPolarity(directionPolarityList_->currentIndex()); }},
        {brakePolarityList_, [this] { core.entry.SelectBrakePolarity(brakePolarityList_->currentIndex()); }},
    };
    for (const auto& [list, handler] : lists) connect(list, &QComboBox::activated, this, Guarded(handler));
    // The input mode also changes when the operator types into the list (then nothing is selected).
    connect(inputModeList_->lineEdit(), &QLineEdit::textEdited, this, Guarded([this] { SelectInputMode(); }));

    // The terminal number's length is limited by the key filter, not by setMaxLength, which would
    // also cut a longer value restored from isp.ini.
    terminalNumberEdit_->installEventFilter(this);
    for (const EntryEdit& entryEdit : entryEdits_) {
        MakeEntryField(entryEdit.edit, this);
        typing_.Watch(entryEdit.edit);
    }
    for (DropDownList* list : {hallSpacingList_, polePairsList_, inputModeList_, enablePolarityList_,
                               directionPolarityList_, brakePolarityList_})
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
    if (watched == terminalNumberEdit_) {
        const qsizetype kept = terminalNumberEdit_->text().size() - terminalNumberEdit_->selectedText().size();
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

void MainWindow::ShowMessage(const OperatorText& text) {
    ShowMessageBox(this, QMessageBox::Information, Translated(text));
}

void MainWindow::ShowWarning(const OperatorText& text) {
    ShowMessageBox(this, QMessageBox::Warning, Translated(text));
}

int MainWindow::Ask(const OperatorText& text, const std::vector<OperatorText>& buttons) {
    QStringList labels;
    for (const OperatorText& button : buttons) labels << Translated(button);
    return AskQuestion(this, Translated(text), labels);
}

void MainWindow::SetProgress(int percent) { progressGauge_->setValue(percent); }

void MainWindow::AppendTransmitLog(const std::string& line) { transmitLog_->appendPlainText(Text(line)); }

// Setting texts and selections from code emits neither `activated` nor `textEdited`, so no
// entry handler runs and nothing is written back to the driver.
void MainWindow::ApplySettingsDisplay(const SettingsDisplay& s, bool keepTyping) {
    for (const EntryEdit& entry : entryEdits_) ShowEntry(entry.edit, Text(s.*entry.shown), keepTyping);
    ShowListEntry(hallSpacingList_, s.hallSpacing, keepTyping);
    if (s.polePairs) ShowListEntry(polePairsList_, *s.polePairs, keepTyping);
    ShowListEntry(inputModeList_, s.inputMode, keepTyping);
    ShowListEntry(enablePolarityList_, s.enablePolarity, keepTyping);
    ShowListEntry(directionPolarityList_, s.directionPolarity, keepTyping);
    ShowListEntry(brakePolarityList_, s.brakePolarity, keepTyping);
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
    if (!core.recovery.Waiting()) otherDeviceAtPort_ = false;
    const QString suffix = otherDeviceAtPort_ ? tr(OtherDeviceTitleSource).arg(serialPort.portName) : tr(WaitingTitleSource);
    setWindowTitle(core.recovery.Waiting() ? editionTitle_ + suffix : editionTitle_);
}

void MainWindow::ShowImage() {
    const ImageDisplay d = DisplayImage(core.image);
    editionTitle_ = Translated(d.title);
    ShowTitle();
    ApplySettingsDisplay(d.settings, core.monitor.IsRunning());  // a sample leaves the operator's typing
    for (const ValueLabel& value : valueLabels_) value.label->setText(Text(d.*value.shown));
    ShowLiveWords();
    for (std::size_t i = 0; i < alarmLamps_.size(); ++i) {
        alarmLamps_[i]->SetColor(d.lamps[i] ? AlarmRed : AlarmGreen);
        alarmTexts_[i]->setText(Translated(LampText(d.lamps[i])));
    }
}

// While the monitor reads only some words, the values it does not read are greyed: they are as
// last read, not live.
void MainWindow::ShowLiveWords() {
    const WordSet live = core.monitor.IsRunning() ? core.monitor.SampledWords() : AllWords;
    for (const ValueLabel& value : valueLabels_) value.label->setEnabled((live & WordBit(value.word)) != 0);
}

void MainWindow::RestoreSettings() {
    const ConnectionSettings settings = LoadConnectionSettings(settingsPath_);
    keptPortIndex_ = settings.portIndex;
    keptPortName_ = Text(settings.portName);
    SelectRestored(baudRateList_, settings.baudIndex);
    terminalNumberEdit_->setText(Text(settings.terminalNumber));
    const Language kept = LoadLanguage(settingsPath_);
    for (std::size_t i = 0; i < std::size(ListedLanguages); ++i)
        if (ListedLanguages[i].language == kept) languageList_->setCurrentIndex(static_cast<int>(i));
}

// A port offered, or typed, before the scan is the operator's choice and stays. A port typed in
// the last run is selected when the scan lists it, else shown as typed.
void MainWindow::ScanPorts() {
    portList_->Rescan();
    if (keptPortIndex_ && portList_->currentText().isEmpty()) {
        const int listed = portList_->findText(keptPortName_);
        if (*keptPortIndex_ >= 0 || keptPortName_.isEmpty())
            SelectRestored(portList_, *keptPortIndex_);
        else if (listed >= 0)
            portList_->setCurrentIndex(listed);
        else
            portList_->ShowUnselectedText(keptPortName_);
    }
    keptPortIndex_.reset();
}

void MainWindow::OfferPort(const QString& device) { portList_->OfferPort(device); }

void MainWindow::SaveSettings() {
    ConnectionSettings settings;
    const bool portUntouched = keptPortIndex_ && portList_->currentText().isEmpty();
    settings.portIndex = portUntouched ? *keptPortIndex_ : portList_->currentIndex();
    settings.portName = (portUntouched ? keptPortName_ : portList_->currentText()).toStdString();
    settings.baudIndex = baudRateList_->currentIndex();
    settings.terminalNumber = terminalNumberEdit_->text().toStdString();
    ReportSaveError(SaveConnectionSettings(settingsPath_, settings));
}

// The language list shows the language of the next start: the window's texts were made in the
// language installed when it opened.
void MainWindow::SelectLanguage() {
    const Language chosen = ListedLanguages[languageList_->currentIndex()].language;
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
    // A step test running puts the driver's settings back first; the window closes after it.
    if (stepPage_->StopBefore([this] { close(); })) {
        event->ignore();
        return;
    }
    monitorPage_->StopMonitoring();  // a recording is closed while the window can still report on it
    SaveSettings();  // a failed save is reported and does not keep the window open
    event->accept();
}

// No box: the operator may be away. The port counts as closed until the device is back; the
// monitoring page, paused already, keeps its plot.
void MainWindow::ShowConnectionLost() {
    connectionButton_->setText(tr(OpenPortSource));
    monitorPage_->PortClosed();
    ShowTitle();
    portReopener.StartWaiting();
}

// The adapter may have come back under another name, which the list then shows.
void MainWindow::ShowReconnected() {
    if (portList_->currentText() != serialPort.portName) portList_->ShowUnselectedText(serialPort.portName);
    connectionButton_->setText(tr(ClosePortSource));
    monitorPage_->PortOpened();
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
        serialPort.portName = portList_->currentText();
        serialPort.baudRate = StrToInt(baudRateList_->currentText().toStdString());
        serialPort.Open();
        core.master.SetBaudRate(static_cast<unsigned>(serialPort.baudRate));
        monitorPage_->PortOpened();
        // Only now: after a failed open the caption must still say that the port is closed.
        connectionButton_->setText(tr(ClosePortSource));
    } else {
        // A step test running puts the driver's settings back before the port closes.
        if (stepPage_->StopBefore([this] { ToggleConnection(); })) return;
        connectionButton_->setText(tr(OpenPortSource));
        monitorPage_->PortClosed();
        serialPort.Close();
    }
    core.master.SetSlaveAddress(static_cast<std::uint8_t>(StrToInt(terminalNumberEdit_->text().toStdString()) & 0xFF));
}

// Another act of the operator would take the line from the step test and leave the drive running:
// while it runs, the parameter page offers only the port toggle, whose close waits for the test.
void MainWindow::EnableActsBesidePort(bool enabled) {
    for (QWidget* path = connectionButton_; path != parameterPage_; path = path->parentWidget())
        for (QWidget* sibling : path->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (sibling != path) sibling->setEnabled(enabled);
}

bool MainWindow::PortShownClosed() const { return connectionButton_->text() == tr(OpenPortSource); }

// The read trusts the toggle's caption, not the port: the caption says what the operator chose.
void MainWindow::ReadDriver() { core.commands.ReadDriver(PortShownClosed()); }

// The scan switches the port from rate to rate and takes every byte: monitoring waits meanwhile.
void MainWindow::SearchDriver(SearchExtent extent) {
    const bool sampling = monitorPage_->Pause(tr("搜索驱动器，监视已停止"));
    {
        DriverScanDialog dialog(core.search, this);
        core.search.Start(static_cast<unsigned>(serialPort.baudRate), extent);
        if (core.search.Running()) dialog.exec();  // a scan may end inside Start
    }
    core.search.Conclude();
    if (sampling) monitorPage_->Resume();
}

// The driver answered at this rate and address: the window takes both as the operator would
// enter them, the open port goes over to the rate, and the block is read.
void MainWindow::UseDriver(const FoundDriver& driver) {
    baudRateList_->setCurrentIndex(baudRateList_->findText(QString::number(driver.baud)));
    terminalNumberEdit_->setText(QString::number(driver.address));
    serialPort.SwitchBaudRate(static_cast<int>(driver.baud));
    core.master.SetBaudRate(driver.baud);
    monitorPage_->PortOpened();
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

void MainWindow::ConfigureInputMode() { inputModeDialogs_.OpenInputModeDialog(inputModeList_->currentIndex()); }

void MainWindow::SelectMotorConfig() {
    core.entry.SelectMotorConfig(hallSpacingList_->currentIndex(), polePairsList_->currentIndex());
}
void MainWindow::SelectInputMode() { core.entry.SelectInputMode(inputModeList_->currentIndex()); }

}  // namespace bldcfg
