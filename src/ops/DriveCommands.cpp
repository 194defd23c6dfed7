#include "ops/DriveCommands.h"

#include <vector>

namespace bldcfg {
namespace {

constexpr int ReadAllPeriodMs = 200;
constexpr int ReadAllRepetitions = 50;
constexpr int WaitingGauge = 50;
constexpr std::uint16_t TestInputMode = 130;
constexpr const char* NoReplyQuestion =
    QT_TRANSLATE_NOOP("OperatorText", "通信超时\n未收到驱动器应答。是否自动搜索波特率和终端号?");
const std::vector<OperatorText> SearchChoices = {QT_TRANSLATE_NOOP("OperatorText", "搜索"),
                                                 QT_TRANSLATE_NOOP("OperatorText", "取消")};

}  // namespace

DriveCommands::DriveCommands(ModbusMaster& master, ParameterImage& image, ReplyTimer& timer,
                             OperatorView& view)
    : master_(master), image_(image), replyTimer_(timer), view_(view) {}

// Every read asks for the whole block: the master accepts only a read reply of 64 data bytes.
bool DriveCommands::ReadAll() { return master_.ReadRegisters(BlockStart, BlockWords); }

void DriveCommands::ReadDriver(bool portToggleShowsClosed) {
    if (portToggleShowsClosed) {
        view_.ShowMessage(QT_TRANSLATE_NOOP("OperatorText", "请连接伺服驱动器，并选择与之相连的串口打开!"));
        return;
    }
    ReadAllWithRetries();
}

bool DriveCommands::ReadAllWithRetries() {
    const bool taken = ReadAll();
    // A timer that already runs at this period keeps its period: the first expiry may come early.
    replyTimer_.SetInterval(ReadAllPeriodMs);
    replyTimer_.SetEnabled(true);
    view_.SetProgress(WaitingGauge);
    master_.timeoutAction = [this] { RetryReadAll(); };
    return taken;
}

void DriveCommands::RetryReadAll() {
    replyTimer_.SetEnabled(false);
    const bool exhausted = ++retryCount > ReadAllRepetitions;
    // The timer is off, so a repetition starts a fresh period. One that the port refuses (closed,
    // its device gone) can never be answered: the read-all gives up at once.
    if (!exhausted && ReadAllWithRetries()) return;
    // Reset before the modal box: bytes that arrive while it is open may start the timer.
    // timeoutAction keeps RetryReadAll.
    retryCount = 0;
    if (exhausted && searchDriver)
        OfferSearch();
    else
        master_.ReportTimeout();
}

// No reply to fifty-one reads: the driver may be on another baud rate or address. Cancelling
// leaves everything as the time-out message does.
void DriveCommands::OfferSearch() {
    const int choice = view_.Ask(NoReplyQuestion, SearchChoices);
    view_.SetProgress(0);
    if (choice == 0) searchDriver();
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
        view_.ShowMessage(QT_TRANSLATE_NOOP("OperatorText", "请按\"软件禁能\"停机后再保存EEPROM"));
        return;
    }
    master_.WriteRegister(RegisterAddress(ModelCode), SaveEepromCommand);
}

void DriveCommands::WriteTestInputMode() { master_.WriteRegister(RegisterAddress(InputMode), TestInputMode); }

}  // namespace bldcfg
