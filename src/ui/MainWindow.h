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
#include <optional>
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
#include "ui/StepResponsePage.h"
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
    // Builds the window and restores the settings from settingsPath. The ports are scanned after
    // the window's first paint, and the port kept is selected then.
    explicit MainWindow(QString settingsPath = SettingsFilePath(), PortScan scanPorts = AvailablePortNames,
                        QWidget* parent = nullptr);

    // The operator's view.
    void ShowMessage(const OperatorText& text) override;
    void ShowWarning(const OperatorText& text) override;
    int Ask(const OperatorText& text, const std::vector<OperatorText>& buttons) override;
    void SetProgress(int percent) override;
    void ShowImage() override;
    void ShowSettings() override;
    void AppendTransmitLog(const std::string& line) override;

    // The virtual driver's port as an item of the port list, selected, for the operator to open.
    void OfferPort(const QString& device);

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
    QtSingleShotTimer recordFlushTimer;
    DriverCore core{{serialPort, lineTimer, searchTimer, monitorWaitTimer, recordFlushTimer, *this}};
    // A port whose device went away: the window waits for it to come back.
    PortReopener portReopener{serialPort};

    // The file dialogs: the chosen name, empty when the operator cancels. Replaceable in tests.
    std::function<QString()> chooseFileToLoad;
    std::function<QString()> chooseFileToSave;
    // Several drivers answered the search: the index of the one the operator picks, -1 for none.
    std::function<int(const QStringList& drivers)> chooseDriver;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowLiveWords();
    // The handlers of the operator's acts.
    void SaveSettings();      // keeps the port, baud rate and terminal number
    void SelectLanguage();    // keeps the language chosen for the next start
    void ToggleConnection();  // open/close the port, then take the terminal number
    void ReadDriver();
    void LoadAndUploadFile();
    void SaveImageToFile();
    void ConfigureInputMode();  // the dialog of the selected input mode
    void SelectMotorConfig();
    void SelectInputMode();
    // After a read-all without reply, when the operator answers 搜索 or 全部搜索: the scan of the
    // open port in a modal dialog, then the driver found is taken into the settings and read.
    void SearchDriver(SearchExtent extent);

    void BuildHelpPage();
    void TakeControls();
    void ConnectHandlers();
    void RestoreSettings();  // the baud rate, terminal number and language kept; the port after the scan
    void ScanPorts();        // then selects the port kept, unless one was chosen meanwhile
    // keepTyping: leave the fields that hold the operator's unconfirmed typing as they are.
    void ApplySettingsDisplay(const SettingsDisplay& settings, bool keepTyping);
    void ShowEntry(QLineEdit* edit, const QString& text, bool keepTyping);
    void ShowListEntry(DropDownList* list, int index, bool keepTyping);
    void ShowTitle();
    bool PortShownClosed() const;
    void EnableActsBesidePort(bool enabled);
    void ReportSaveError(const FileResult& result);
    void ShowConnectionLost();
    void ShowReconnected();
    void UseDriver(const FoundDriver& driver);

    QTabWidget* pages_;
    QWidget* parameterPage_;
    MonitorPage* monitorPage_;
    StepResponsePage* stepPage_;
    bool monitoringBeforeStep_ = false;
    QWidget* helpPage_;
    InputModeDialogs inputModeDialogs_;  // each made when first opened, as the window's child

    PortBox* portList_;
    DropDownList* baudRateList_;
    QLineEdit* terminalNumberEdit_;
    QPushButton* connectionButton_;
    QProgressBar* progressGauge_;
    QPlainTextEdit* transmitLog_;
    DropDownList* inputModeList_;
    DropDownList* hallSpacingList_;
    DropDownList* polePairsList_;
    DropDownList* enablePolarityList_;
    DropDownList* directionPolarityList_;
    DropDownList* brakePolarityList_;
    QComboBox* languageList_;  // "中文", "English"

    struct EntryEdit {
        QLineEdit* edit;
        EntryField field;
        std::string SettingsDisplay::*shown;
    };
    std::array<EntryEdit, 9> entryEdits_{};
    struct ValueLabel {
        QLabel* label;
        std::string ImageDisplay::*shown;
        Register word;  // the register it shows
    };
    std::array<ValueLabel, 11> valueLabels_{};
    std::array<Lamp*, 7> alarmLamps_{};
    std::array<QLabel*, 7> alarmTexts_{};

    UnconfirmedTyping typing_;
    QString settingsPath_;
    QString editionTitle_;  // the title the last read gave, before any read the program's name
    // The port kept in the settings file until the first scan has selected it: a window closed
    // before the scan keeps it. The name is the one typed when the index is -1.
    std::optional<int> keptPortIndex_;
    bool otherDeviceAtPort_ = false;  // while waiting: the title says another device is at the port
    QString keptPortName_;
};

}  // namespace bldcfg
