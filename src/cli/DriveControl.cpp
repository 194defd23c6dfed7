// disable, enable, clear-alarms and save-eeprom: the driver's command registers.

#include "cli/DriveControl.h"

#include "cli/ValueReport.h"
#include "ops/DriveCommands.h"

namespace bldcfg {
namespace {

// The image learns the driver's new state only from the read that follows the echo.
ExitCode CommandStatusWord(CommandContext& context, std::uint16_t command) {
    DriverSession& session = context.Session();
    session.WriteRegister(RegisterAddress(StatusWord), command);
    const ParameterImage& image = session.ReadBlock();
    if (context.out.Json())
        context.out.Document(StatusJson(image));
    else
        for (const QString& row : StatusRows(image)) context.out.Confirm(row);
    return ExitCode::Success;
}

}  // namespace

void SaveToEeprom(CommandContext& context, const ParameterImage& justRead) {
    if (!DriveStopped(justRead)) {
        if (!context.line.IsSet("force"))
            throw CliError(ExitCode::Refused,
                           "refused: the drive is running; stop it with 'disable' before saving to EEPROM, "
                           "or the motor may be damaged (--force saves anyway)");
        Output::Warn(QStringLiteral("saving to EEPROM while the drive runs (--force)"));
    }
    context.Session().WriteRegister(RegisterAddress(ModelCode), SaveEepromCommand);
}

ExitCode RunDisable(CommandContext& context) { return CommandStatusWord(context, SoftwareDisableCommand); }
ExitCode RunEnable(CommandContext& context) { return CommandStatusWord(context, SoftwareEnableCommand); }
ExitCode RunClearAlarms(CommandContext& context) { return CommandStatusWord(context, SoftwareEnableCommand); }

ExitCode RunSaveEeprom(CommandContext& context) {
    SaveToEeprom(context, context.Session().ReadBlock());
    if (context.out.Json())
        context.out.Document({{"saved", true}});
    else
        context.out.Confirm(QStringLiteral("saved to EEPROM"));
    return ExitCode::Success;
}

}  // namespace bldcfg
