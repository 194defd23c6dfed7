// disable, enable, clear-alarms and save-eeprom: the driver's command registers.

#include "cli/DriveControl.h"

#include "cli/CommandContext.h"
#include "cli/Commands.h"
#include "cli/ValueReport.h"
#include "ops/commands/DriveCommands.h"

namespace bldcfg {
namespace {

// The image learns the driver's new state only from the read that follows the echo.
void SendCommand(CliDriver& driver, std::uint16_t command) {
    driver.RunAnswered([&](OperationEnd end) { driver.Core().commands.Command(command, driver.Retries(), std::move(end)); });
}

ExitCode ShowStatus(CommandContext& context) {
    const ParameterImage& image = context.Driver().Image();
    if (context.out.Json())
        context.out.Document(StatusJson(image));
    else
        for (const QString& row : StatusRows(image)) context.out.Confirm(row);
    return ExitCode::Success;
}

ExitCode CommandStatusWord(CommandContext& context, std::uint16_t command) {
    SendCommand(context.Driver(), command);
    return ShowStatus(context);
}

}  // namespace

void RefuseSaveWhileRunning() {
    throw CliError(ExitCode::Refused,
                   "refused: the drive is running; stop it with 'disable' before saving to EEPROM, "
                   "or the motor may be damaged (--force saves anyway)");
}

ExitCode RunDisable(CommandContext& context) { return CommandStatusWord(context, SoftwareDisableCommand); }
ExitCode RunEnable(CommandContext& context) { return CommandStatusWord(context, SoftwareEnableCommand); }
// The driver clears its alarms with the same write that enables it: a software-disabled drive is
// enabled too, unless --keep-disabled disables it again at once.
ExitCode RunClearAlarms(CommandContext& context) {
    CliDriver& driver = context.Driver();
    SendCommand(driver, SoftwareEnableCommand);
    if (context.line.IsSet("keep-disabled"))
        SendCommand(driver, SoftwareDisableCommand);
    else
        Output::Warn(QStringLiteral("clearing the alarms also enables the drive (--keep-disabled disables it again)"));
    return ShowStatus(context);
}

ExitCode RunSaveEeprom(CommandContext& context) {
    const bool force = context.line.IsSet("force");
    CliDriver& driver = context.Driver();
    const OperationResult result = driver.RunAnswered(
        [&](OperationEnd end) { driver.Core().commands.SaveToEeprom(force, driver.Retries(), std::move(end)); });
    if (result.end == OperationResult::End::Refused) RefuseSaveWhileRunning();
    if (!DriveStopped(driver.Image())) Output::Warn(QStringLiteral("saved to EEPROM while the drive runs (--force)"));
    if (context.out.Json())
        context.out.Document({{"saved", true}});
    else
        context.out.Confirm(QStringLiteral("saved to EEPROM"));
    return ExitCode::Success;
}

}  // namespace bldcfg
