#include "ops/DriveCommands.h"

namespace bldcfg {
namespace {

constexpr int ReadAllPeriodMs = 200;
constexpr int ReadAllRepetitions = 50;
constexpr int WaitingGauge = 50;
constexpr std::uint16_t TestInputMode = 130;

}  // namespace

DriveCommands::DriveCommands(ModbusMaster& master, ParameterImage& image, ReplyTimer& timer,
                             OperatorView& view)
    : master_(master), image_(image), replyTimer_(timer), view_(view) {}

// Every read asks for the whole block: the master accepts only a read reply of 64 data bytes.
void DriveCommands::ReadAll() { master_.ReadRegisters(BlockStart, BlockWords); }

void DriveCommands::ReadDriver(const std::string& portToggleCaption) {
    if (portToggleCaption == ClosedPortCaption) {
        view_.ShowMessage("请连接伺服驱动器，并选择与之相连的串口打开!");
        return;
    }
    ReadAllWithRetries();
}

void DriveCommands::ReadAllWithRetries() {
    ReadAll();
    // A timer that already runs at this period keeps its period: the first expiry may come early.
    replyTimer_.SetInterval(ReadAllPeriodMs);
    replyTimer_.SetEnabled(true);
    view_.SetProgress(WaitingGauge);
    master_.timeoutAction = [this] { RetryReadAll(); };
}

void DriveCommands::RetryReadAll() {
    replyTimer_.SetEnabled(false);
    if (++retryCount > ReadAllRepetitions) {
        // Reset before the modal message: bytes that arrive while it is open may start the timer.
        retryCount = 0;
        master_.ReportTimeout();  // timeoutAction keeps RetryReadAll
        return;
    }
    ReadAllWithRetries();  // the timer is off: a fresh period starts
}

// The image learns the driver's new state only from the read that follows the echo.
void DriveCommands::CommandStatusWord(std::uint16_t command) {
    master_.WriteRegister(RegisterAddress(StatusWord), command);
    master_.replyAction = [this] { RefreshParameters(); };
}

void DriveCommands::DisableDrive() { CommandStatusWord(SoftwareDisableCommand); }
void DriveCommands::EnableDrive() { CommandStatusWord(SoftwareEnableCommand); }
void DriveCommands::ClearAlarms() { CommandStatusWord(SoftwareEnableCommand); }

void DriveCommands::RefreshParameters() { ReadAll(); }

void DriveCommands::SaveToEeprom() {
    ReadAll();
    master_.replyAction = [this] { SaveEepromIfStopped(); };
}

bool DriveStopped(const ParameterImage& image) { return image[StatusWord] != 0; }

void DriveCommands::SaveEepromIfStopped() {
    if (!DriveStopped(image_)) {
        view_.ShowMessage("请按\"软件禁能\"停机后再保存EEPROM");
        return;
    }
    master_.WriteRegister(RegisterAddress(ModelCode), SaveEepromCommand);
}

void DriveCommands::WriteTestInputMode() { master_.WriteRegister(RegisterAddress(InputMode), TestInputMode); }

}  // namespace bldcfg
