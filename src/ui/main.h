#pragma once
// The main window TForm1: a fixed-size window with the parameter page and the help page. It owns
// the parameter image, the serial component, the reply timer and the Modbus master, and shows
// the image through the operator's view.

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "link/ModbusMaster.h"
#include "link/PortList.h"
#include "link/QtReplyTimer.h"
#include "link/SettingsFile.h"
#include "link/SerialPort.h"
#include "ops/DriveCommands.h"
#include "ops/ParameterEntry.h"
#include "ops/ParameterUpload.h"
#include "params/Display.h"
#include "params/Registers.h"
#include "ui/DropDownList.h"
#include "ui/InputModeDialogs.h"
#include "ui/Lamp.h"
#include "ui/PortBox.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace bldcfg {

class TForm1 : public QWidget, public OperatorView {
public:
    // Builds the window and runs FormCreate: the port scan, then the settings from settingsPath.
    explicit TForm1(QString settingsPath = SettingsFilePath(), PortScan scanPorts = AvailablePortNames,
                    QWidget* parent = nullptr);

    // The operator's view.
    void ShowMessage(const std::string& text) override;
    void SetProgress(int percent) override;
    void ShowImage() override;
    void ShowSettings() override;
    void AppendTransmitLog(const std::string& line) override;

    // Handlers.
    void FormCreate();
    void FormClose();
    void Button13Click();  // open/close the port, then take the terminal number
    void Button16Click();  // close the window
    void ReceiveBytes(const std::uint8_t* buffer, std::uint16_t length);
    void ReplyTimerExpired();
    void ReadDriver();  // read the block
    void DisableDrive();   // software disable
    void EnableDrive();   // software enable
    void ClearAlarms();   // clear alarms
    void SaveToEeprom();  // save to EEPROM
    void Button1Click();   // test write
    void Button11Click();  // load a parameter file and upload it
    void Button15Click();  // save the image to a parameter file
    void Button2Click();   // the dialog of the selected input mode
    void ComboBox1Select();
    void ComboBox3Select();
    void SelectInputMode();
    void SelectEnablePolarity();
    void SelectDirectionPolarity();
    void SelectBrakePolarity();

    static const QString PortClosedCaption;  // "打开串口", ClosedPortCaption
    static const QString PortOpenCaption;    // "关闭串口"

    // The components without a place on the screen, and the core they drive.
    ParameterImage ServoPra{};
    SerialPort Comm1;
    QtReplyTimer Timer1;
    ModbusMaster Master{ServoPra, Comm1, Timer1, *this};
    DriveCommands Commands{Master, ServoPra, Timer1, *this};
    ParameterEntry Entry{Master, ServoPra, *this};
    ParameterUpload Upload{Master, ServoPra, *this};
    std::unique_ptr<InputModeDialogs> Dialogs;  // made after the window, as its children

    // The file dialogs: the chosen name, empty when the operator cancels. Replaceable in tests.
    std::function<QString()> OpenDialog1;
    std::function<QString()> SaveDialog1;

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;

    // "通信设置"
    QGroupBox* GroupBox1;
    QLabel *Label9, *Label2, *Label33;
    PortBox* ComSelBox;
    DropDownList* ComboBox2;
    QLineEdit* Edit1;
    QPushButton* Button13;

    // "参数操作"
    QGroupBox* GroupBox10;
    QPushButton *Button12, *Button11, *Button15, *Button16, *Button4, *Button5, *Button17;
    QProgressBar* Gauge1;

    // "速度相关的参数"
    QGroupBox* GroupBox5;
    QLabel *Label11, *Label46, *Label44, *Label45, *Label47, *Label49, *Label48, *Label50, *Label60, *Label61;
    QLineEdit *Edit2, *Edit3, *Edit4, *Edit8, *Edit9, *Edit10;

    // "电流参数"
    QGroupBox* GroupBox9;
    QLabel *Label10, *Label55, *Label58, *Label7, *Label57;
    QLineEdit *Edit7, *Edit5, *Edit6;

    // "输入方式"
    QGroupBox* GroupBox2;
    QLabel* Label29;
    DropDownList* ComboBox4;
    QPushButton* Button2;

    // "电机参数"
    QGroupBox* GroupBox3;
    QLabel *Label3, *Label4;
    DropDownList *ComboBox1, *ComboBox3;

    // "模拟输入参数"
    QGroupBox* GroupBox8;
    QLabel *Label18, *Label19, *Label20, *Label21, *Label22, *Label23;

    // "监视参数"
    QGroupBox* GroupBox6;
    QLabel *Label6, *Label8, *Label52, *Label13, *Label14, *Label56;

    // "IO状态"
    QGroupBox* GroupBox7;
    QLabel *Label15, *Label16, *Label17, *Label24, *Label1, *Label12, *Label25, *Label26, *Label27, *Label28;

    // "报警信息"
    QGroupBox* GroupBox11;
    QLabel *Label30, *Label31, *Label32, *Label34, *Label35, *Label36, *Label53;
    Lamp *Shape1, *Shape2, *Shape3, *Shape4, *Shape5, *Shape6, *Shape8;
    QLabel *Label37, *Label38, *Label39, *Label40, *Label41, *Label42, *Label54;
    QPushButton* Button3;

    // "控制信号极性"
    QGroupBox* GroupBox4;
    QLabel *Label5, *Label59, *Label62;
    DropDownList *ComboBox5, *ComboBox6, *ComboBox7;

    // Beyond the right edge of the parameter page: the transmit log and the test button.
    QPlainTextEdit* Memo1;
    QPushButton* Button1;

    // "帮助"
    QLabel* Label51;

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
    void ApplySettingsDisplay(const SettingsDisplay& settings);
    void ConnectHandlers();

    struct EntryEdit {
        QLineEdit* edit;
        EntryField field;
    };
    std::array<EntryEdit, 9> entryEdits_{};

    QString settingsPath_;
    std::array<Lamp*, 7> alarmLamps_{};
    std::array<QLabel*, 7> alarmTexts_{};
};

}  // namespace bldcfg
