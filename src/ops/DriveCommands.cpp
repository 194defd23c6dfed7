#include "ops/DriveCommands.h"

#include <vector>

namespace bldcfg {
namespace {

constexpr int ReadAllRepetitions = 50;
constexpr int WaitingGauge = 50;
constexpr std::uint16_t TestInputMode = 130;
constexpr const char* NoReplyQuestion =
    QT_TRANSLATE_NOOP("OperatorText", "通信超时\n未收到驱动器应答。是否自动搜索波特率和终端号?");
const std::vector<OperatorText> SearchChoices = {QT_TRANSLATE_NOOP("OperatorText", "搜索"),
                                                 QT_TRANSLATE_NOOP("OperatorText", "取消")};

// Every read asks for the whole block.
Request BlockRead() { return ReadRequest(BlockStart, BlockWords); }

}  // namespace

DriveCommands::DriveCommands(OperatorLink& link, ParameterImage& image, OperatorView& view)
    : link_(link), image_(image), view_(view) {}

void DriveCommands::ReadDriver(bool portToggleShowsClosed) {
    if (portToggleShowsClosed) {
        view_.ShowMessage(QT_TRANSLATE_NOOP("OperatorText", "请连接伺服驱动器，并选择与之相连的串口打开!"));
        return;
    }
    chain_ = link_.Begin();
    ReadAllWithRetries();
}

void DriveCommands::ReadAllWithRetries() {
    view_.SetProgress(WaitingGauge);
    link_.Send(chain_, BlockRead(), {}, [this](const Outcome& failure) { RetryReadAll(failure); });
}

// No reply, a damaged one or an exception: the read goes out again. A read the port refuses
// (closed, its device gone) can never be answered: the read-all gives up at once.
void DriveCommands::RetryReadAll(const Outcome& failure) {
    const bool exhausted = ++retryCount > ReadAllRepetitions;
    if (!exhausted && failure.kind != OutcomeKind::NotSent) {
        ReadAllWithRetries();
        return;
    }
    // Reset before the modal box: a read-all started while it is open counts from 0.
    retryCount = 0;
    if (exhausted && searchDriver)
        OfferSearch();
    else
        link_.ReportTimeout();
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
    chain_ = link_.Begin();
    link_.Send(chain_, WriteRequest(RegisterAddress(StatusWord), command), [this](const Outcome&) { RefreshParameters(); });
}

void DriveCommands::DisableDrive() { CommandStatusWord(SoftwareDisableCommand); }
void DriveCommands::EnableDrive() { CommandStatusWord(SoftwareEnableCommand); }
void DriveCommands::ClearAlarms() { CommandStatusWord(SoftwareEnableCommand); }

void DriveCommands::RefreshParameters() { link_.Send(chain_, BlockRead()); }

void DriveCommands::SaveToEeprom() {
    chain_ = link_.Begin();
    link_.Send(chain_, BlockRead(), [this](const Outcome&) { SaveEepromIfStopped(); });
}

bool DriveStopped(const ParameterImage& image) { return image[StatusWord] != 0; }

void DriveCommands::SaveEepromIfStopped() {
    if (!link_.IsCurrent(chain_)) return;
    if (!DriveStopped(image_)) {
        view_.ShowMessage(QT_TRANSLATE_NOOP("OperatorText", "请按\"软件禁能\"停机后再保存EEPROM"));
        return;
    }
    link_.Send(chain_, WriteRequest(RegisterAddress(ModelCode), SaveEepromCommand));
}

void DriveCommands::WriteTestInputMode() {
    link_.Send(link_.Begin(), WriteRequest(RegisterAddress(InputMode), TestInputMode));
}

}  // namespace bldcfg
