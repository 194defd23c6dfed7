/*
 * Turns the window's acts into chains of requests on the operator link. Each chain starts with
 * link_.Begin(), and each later request is sent from the success callback of the one before, which
 * first checks link_.IsCurrent(chain) so that a chain replaced by a later operation goes no
 * further. A command writes StatusWord and then reads the block again; a save reads the block
 * first to learn whether the drive is stopped. Each operation ends through its OperationEnd, which
 * the window's acts hand to link_.Report or answer with their own message.
 */
#include "ops/commands/DriveCommands.h"

#include <string>
#include <vector>

namespace bldcfg {
namespace {

// The most reads one read-all makes; retryCount, shared across read-alls, counts those that went
// unanswered.
constexpr int ReadAllRepetitions = 50;
constexpr int WaitingGauge = 50;
constexpr std::uint16_t TestInputMode = 130;
constexpr const char* NoReplyQuestion =
    QT_TRANSLATE_NOOP("OperatorText", "通信超时\n未收到驱动器应答。是否自动搜索波特率和终端号?");
const std::vector<OperatorText> SearchChoices = {QT_TRANSLATE_NOOP("OperatorText", "搜索"),
                                                 QT_TRANSLATE_NOOP("OperatorText", "全部搜索"),
                                                 QT_TRANSLATE_NOOP("OperatorText", "取消")};

// "搜索" stops at the first driver found; "全部搜索" may take the whole silent-line time.
OperatorText SearchQuestion(std::chrono::microseconds wholeRange) {
    // Rounded up to whole seconds, so a range of 1.2 s is shown as 2.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(wholeRange).count();
    return OperatorText(NoReplyQuestion)
        .AddLine(OperatorText(QT_TRANSLATE_NOOP("OperatorText", "搜索在找到第一个驱动器时停止；全部搜索最长约需 %1 秒。"))
                     .Arg(std::to_string(seconds)));
}

// Every read asks for the whole block.
Request BlockRead() { return ReadRequest(BlockStart, BlockWords); }

}  // namespace

DriveCommands::DriveCommands(OperatorLink& link, ParameterImage& image, OperatorView& view)
    : link_(link), image_(image), view_(view) {}

// Any nonzero StatusWord counts as stopped; only zero lets the EEPROM save go ahead without force.
bool DriveStopped(const ParameterImage& image) { return image[StatusWord] != 0; }

void DriveCommands::ReadBlock(Repetitions repetitions, OperationEnd end) {
    ReadBlockOn(link_.Begin(), repetitions, std::move(end));
}

void DriveCommands::ReadBlockOn(OperatorLink::Chain chain, Repetitions repetitions, OperationEnd end) {
    // A good reply ends with an empty OperationResult, a failure passes its result straight to
    // end, and the last callback sets the gauge while a read waits.
    link_.SendRepeated(
        chain, BlockRead(), repetitions, [end](const Outcome&) { if (end) end(OperationResult{}); }, end,
        [this] { view_.SetProgress(WaitingGauge); });
}

void DriveCommands::Command(std::uint16_t command, Repetitions repetitions, OperationEnd end) {
    const OperatorLink::Chain chain = link_.Begin();
    link_.SendRepeated(
        chain, WriteRequest(RegisterAddress(StatusWord), command), repetitions,
        [this, chain, repetitions, end](const Outcome&) {
            // A chain replaced by a later operation stops here, and end is never called for it.
            if (!link_.IsCurrent(chain)) return;
            link_.SendRepeated(
                chain, BlockRead(), repetitions, [end](const Outcome&) { if (end) end(OperationResult{}); },
                [end](OperationResult result) {
                    // The block read runs only after the command's write was echoed, so even a
                    // failed read reports that the command took effect.
                    result.commandTookEffect = true;
                    if (end) end(result);
                });
        },
        end);
}

void DriveCommands::SaveToEeprom(bool force, Repetitions repetitions, OperationEnd end) {
    const OperatorLink::Chain chain = link_.Begin();
    link_.SendRepeated(
        chain, BlockRead(), repetitions,
        [this, chain, force, repetitions, end](const Outcome&) {
            if (!link_.IsCurrent(chain)) return;
            // The check uses the image as this chain's block read has just filled it.
            if (!force && !DriveStopped(image_)) {
                OperationResult refused;
                refused.end = OperationResult::End::Refused;
                if (end) end(refused);
                return;
            }
            link_.SendRepeated(
                chain, WriteRequest(RegisterAddress(ModelCode), SaveEepromCommand), repetitions,
                [end](const Outcome&) {
                    OperationResult saved;
                    saved.saved = true;
                    if (end) end(saved);
                },
                end);
        },
        end);
}

void DriveCommands::ReadDriver(bool portToggleShowsClosed) {
    if (portToggleShowsClosed) {
        view_.ShowMessage(QT_TRANSLATE_NOOP("OperatorText", "请连接直流无刷驱动器，并选择与之相连的串口打开!"));
        return;
    }
    ReadBlock({ReadAllRepetitions, &retryCount}, [this](const OperationResult& result) {
        if (!result.Done()) ReadAllGaveUp(result);
    });
}

// No good reply to fifty-one reads: the driver may be on another baud rate or address, and the
// search is offered. Cancelling leaves everything as the time-out message does. A read the port
// refused can never be answered: the plain message.
void DriveCommands::ReadAllGaveUp(const OperationResult& result) {
    // NotSent or LineLost means no search could reach the driver either, so only the time-out
    // message is shown.
    const bool lineGone = result.failure.kind == OutcomeKind::NotSent || result.failure.kind == OutcomeKind::LineLost;
    if (lineGone || !searchDriver) {
        link_.ReportTimeout();
        return;
    }
    // Without wholeSearchTime the question gives the search time as 0 seconds.
    const int choice = view_.Ask(SearchQuestion(wholeSearchTime ? wholeSearchTime() : std::chrono::microseconds{0}),
                                 SearchChoices);
    // Every choice resets the gauge; "取消" or any other answer searches nothing.
    view_.SetProgress(0);
    if (choice == 0) searchDriver(SearchExtent::FirstDriver);
    if (choice == 1) searchDriver(SearchExtent::WholeRange);
}

void DriveCommands::CommandByWindow(std::uint16_t command) {
    Command(command, {}, [this](const OperationResult& result) { link_.Report(result); });
}

void DriveCommands::DisableDrive() { CommandByWindow(SoftwareDisableCommand); }
void DriveCommands::EnableDrive() { CommandByWindow(SoftwareEnableCommand); }
void DriveCommands::ClearAlarms() { CommandByWindow(SoftwareEnableCommand); }

void DriveCommands::SaveToEeprom() {
    SaveToEeprom(false, {}, [this](const OperationResult& result) {
        if (result.end == OperationResult::End::Refused)
            view_.ShowMessage(QT_TRANSLATE_NOOP("OperatorText", "请按\"软件禁能\"停机后再保存EEPROM"));
        else
            link_.Report(result);
    });
}

void DriveCommands::WriteTestInputMode() {
    // The success callback is empty, so only a failure reaches Report.
    link_.SendRepeated(link_.Begin(), WriteRequest(RegisterAddress(InputMode), TestInputMode), {}, {},
                       [this](const OperationResult& result) { link_.Report(result); });
}

}  // namespace bldcfg
