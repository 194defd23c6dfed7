#include "ops/DriveCommands.h"

namespace bldcfg {
namespace {

constexpr int ReadAllPeriodMs = 200;
constexpr int ReadAllRepetitions = 50;
constexpr int WaitingGauge = 50;
constexpr std::uint16_t TestInputMode = 130;

}  // namespace

DriveCommands::DriveCommands(ModbusMaster& master, ParameterImage& servoPra, ReplyTimer& timer,
                             OperatorView& view)
    : Master(master), ServoPra(servoPra), Timer1(timer), View(view) {}

// Every read asks for the whole block: the master accepts only a read reply of 64 data bytes.
void DriveCommands::ReadAll() { Master.ModbusReadMulReg(BlockStart, BlockWords); }

void DriveCommands::Button12Click(const std::string& portToggleCaption) {
    if (portToggleCaption == ClosedPortCaption) {
        View.ShowMessage("请连接伺服驱动器，并选择与之相连的串口打开!");
        return;
    }
    ReadAllWithRetries();
}

void DriveCommands::ReadAllWithRetries() {
    ReadAll();
    // A timer that already runs at this period keeps its period: the first expiry may come early.
    Timer1.SetInterval(ReadAllPeriodMs);
    Timer1.SetEnabled(true);
    View.SetGauge(WaitingGauge);
    Master.TimeoutAction = [this] { RetryReadAll(); };
}

void DriveCommands::RetryReadAll() {
    Timer1.SetEnabled(false);
    if (++RetryCount > ReadAllRepetitions) {
        // Reset before the modal message: bytes that arrive while it is open may start the timer.
        RetryCount = 0;
        Master.ReportTimeout();  // TimeoutAction keeps RetryReadAll
        return;
    }
    ReadAllWithRetries();  // the timer is off: a fresh period starts
}

// The image learns the driver's new state only from the read that follows the echo.
void DriveCommands::CommandStatusWord(std::uint16_t command) {
    Master.ModbusSetSigReg(RegisterAddress(StatusWord), command);
    Master.ReplyAction = [this] { RefreshParameters(); };
}

void DriveCommands::Button4Click() { CommandStatusWord(SoftwareDisableCommand); }
void DriveCommands::Button5Click() { CommandStatusWord(SoftwareEnableCommand); }
void DriveCommands::Button3Click() { CommandStatusWord(SoftwareEnableCommand); }

void DriveCommands::RefreshParameters() { ReadAll(); }

void DriveCommands::Button17Click() {
    ReadAll();
    Master.ReplyAction = [this] { SaveEepromIfStopped(); };
}

// Any set bit of StatusWord, an alarm or the software disable, means the drive is stopped.
void DriveCommands::SaveEepromIfStopped() {
    if (ServoPra[StatusWord] == 0) {
        View.ShowMessage("请按\"软件禁能\"停机后再保存EEPROM");
        return;
    }
    Master.ModbusSetSigReg(RegisterAddress(ModelCode), SaveEepromCommand);
}

void DriveCommands::Button1Click() { Master.ModbusSetSigReg(RegisterAddress(InputMode), TestInputMode); }

}  // namespace bldcfg
