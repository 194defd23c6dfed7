#pragma once
// The main window: a fixed-size window with the parameter page, the live monitoring page and the
// help page. It owns the serial port and the timers, and the core that drives the driver through
// them, and shows the core's image through the operator's view.

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "serial/PortList.h"
#include "serial/PortReopener.h"
#include "serial/QtLineTimer.h"
#include "serial/QtReplyTimer.h"
#include "serial/QtSingleShotTimer.h"
#include "settings/SettingsFile.h"
#include "serial/SerialPort.h"
#include "ops/DriverCore.h"
#include "params/Display.h"
#include "params/Registers.h"
#include "ui/DropDownList.h"
#include "ui/InputModeDialogs.h"
#include "ui/Lamp.h"
#include "ui/MonitorPage.h"
#include "ui/PortBox.h"
#include "ui/UnconfirmedTyping.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace bldcfg {

class MainWindow : public QWidget, public OperatorView {
    Q_OBJECT

public:
    // Builds the window, scans the ports and restores the settings from settingsPath.
    explicit MainWindow(QString settingsPath = SettingsFilePath(), PortScan scanPorts = AvailablePortNames,
                        QWidget* parent = nullptr);

    // The operator's view.
    void ShowMessage(const OperatorText& text) override;
    int Ask(const OperatorText& text, const std::vector<OperatorText>& buttons) override;
    void SetProgress(int percent) override;
    void ShowImage() override;
    void ShowSettings() override;
    void AppendTransmitLog(const std::string& line) override;

    // Handlers.
    void RestoreSettings();   // the port scan, then the port, baud rate, terminal number and language kept
    void SaveSettings();      // keeps the port, baud rate and terminal number
    void SelectLanguage();    // keeps the language chosen for the next start
    void ToggleConnection();  // open/close the port, then take the terminal number
    void ReadDriver();
    void DisableDrive();
    void EnableDrive();
    void ClearAlarms();
    void SaveToEeprom();
    void WriteTestInputMode();
    void LoadAndUploadFile();
    void SaveImageToFile();
    void ConfigureInputMode();  // the dialog of the selected input mode
    void SelectMotorConfig();
    void SelectInputMode();
    void SelectEnablePolarity();
    void SelectDirectionPolarity();
    void SelectBrakePolarity();
    // After a read-all without reply, when the operator answers 搜索: the scan of the open port in
    // a modal dialog, then the driver found is taken into the settings and read.
    void SearchDriver();

    // The sources of the port toggle's captions and of the title's suffix; the window shows their
    // translations.
    static const QString PortClosedCaption;  // "打开串口"
    static const QString PortOpenCaption;    // "关闭串口"
    static const QString WaitingTitleSuffix;  // after the edition title while the device is gone

    // The components without a place on the screen, and the core they drive.
    SerialPort serialPort;
    QtLineTimer lineTimer;
    QtReplyTimer searchTimer;  // the search's own
    QtSingleShotTimer monitorWaitTimer;
    DriverCore core{{serialPort, lineTimer, searchTimer, monitorWaitTimer, *this}};
    // A port whose device went away: the window waits for it to come back.
    PortReopener portReopener{serialPort};
    ScanPlan searchPlan;  // every rate of the list, addresses 1 to 247
    std::unique_ptr<InputModeDialogs> inputModeDialogs;  // made after the window, as its children

    // The file dialogs: the chosen name, empty when the operator cancels. Replaceable in tests.
    std::function<QString()> chooseFileToLoad;
    std::function<QString()> chooseFileToSave;
    // Several drivers answered the search: the index of the one the operator picks, -1 for none.
    std::function<int(const QStringList& drivers)> chooseDriver;

    QTabWidget* pages;
    QWidget* parameterPage;
    MonitorPage* monitorPage;
    QWidget* helpPage;

    // "通信设置"
    QGroupBox* connectionGroup;
    PortBox* portList;
    DropDownList* baudRateList;
    QLineEdit* terminalNumberEdit;
    QPushButton* connectionButton;

    // "参数操作"
    QGroupBox* operationGroup;
    QPushButton *readDriverButton, *loadFileButton, *saveFileButton, *closeButton, *disableButton, *enableButton,
        *saveEepromButton;
    QProgressBar* progressGauge;

    // "速度相关的参数"
    QGroupBox* speedGroup;
    QLineEdit *speedKpEdit, *speedKiEdit, *speedLimitEdit, *accelTimeEdit, *decelTimeEdit, *thresholdSpeedEdit;

    // "电流参数"
    QGroupBox* currentGroup;
    QLineEdit *currentLimitGainEdit, *currentLimitEdit, *overCurrentTimeEdit;

    // "输入方式"
    QGroupBox* inputModeGroup;
    DropDownList* inputModeList;
    QPushButton* configureButton;

    // "电机参数"
    QGroupBox* motorGroup;
    DropDownList *hallSpacingList, *polePairsList;

    // "模拟输入参数"
    QGroupBox* analogGroup;
    QLabel *supplyVoltageValue, *analogInputVoltageValue, *adcOffsetValue;

    // "监视参数"
    QGroupBox* monitorGroup;
    QLabel *commandSpeedValue, *feedbackSpeedValue, *feedbackCurrentValue;

    // "IO状态"
    QGroupBox* ioGroup;
    QLabel *enableInputValue, *directionInputValue, *brakeInputValue, *hallSignalsValue, *multiSpeedInputsValue;

    // "报警信息"
    QGroupBox* alarmGroup;
    Lamp *shortCircuitLamp, *hallValueLamp, *hallPhaseLamp, *overCurrentLamp, *underVoltageLamp, *overVoltageLamp,
        *softwareDisableLamp;
    QLabel *shortCircuitText, *hallValueText, *hallPhaseText, *overCurrentText, *underVoltageText, *overVoltageText,
        *softwareDisableText;
    QPushButton* clearAlarmsButton;

    // "控制信号极性"
    QGroupBox* polarityGroup;
    DropDownList *enablePolarityList, *directionPolarityList, *brakePolarityList;

    // Beyond the right edge of the parameter page: the transmit log and the test button.
    QPlainTextEdit* transmitLog;
    QPushButton* testButton;

    // "帮助"
    QLabel* helpText;
    QComboBox* languageList;  // "中文", "English"

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildParameterPage(PortScan scanPorts);
    void BuildConnectionGroup(PortScan scanPorts);
    void BuildOperationGroup();
    void BuildSettingGroups();
    void BuildMonitorGroups();
    void BuildAlarmGroup();
    void BuildHelpPage();
    // keepTyping: leave the fields that hold the operator's unconfirmed typing as they are.
    void ApplySettingsDisplay(const SettingsDisplay& settings, bool keepTyping);
    void ShowEntry(QLineEdit* edit, const QString& text, bool keepTyping);
    void ShowListEntry(DropDownList* list, int index, bool keepTyping);
    void ShowTitle();
    bool PortShownClosed() const;
    void ReportSaveError(const FileResult& result);
    void ShowConnectionLost();
    void ShowReconnected();
    void UseDriver(const FoundDriver& driver);
    void ConnectHandlers();

    struct EntryEdit {
        QLineEdit* edit;
        EntryField field;
    };
    std::array<EntryEdit, 9> entryEdits_{};

    UnconfirmedTyping typing_;
    QString settingsPath_;
    QString editionTitle_;  // the title the last read gave, before any read the program's name
    std::array<Lamp*, 7> alarmLamps_{};
    std::array<QLabel*, 7> alarmTexts_{};
};

}  // namespace bldcfg
