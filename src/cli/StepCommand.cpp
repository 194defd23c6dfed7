// step: the step-response test of the speed loop, its figures as text or one JSON document.

#include <QEventLoop>

#include <unistd.h>

#include <optional>

#include "cli/CommandContext.h"
#include "cli/StopSignals.h"
#include "cli/ValueReport.h"
#include "ops/tuning/StepTest.h"
#include "params/Conversions.h"

namespace bldcfg {
namespace {

// Used when --duration is not given; --duration accepts at most LongestCaptureSeconds.
constexpr double DefaultCaptureSeconds = 2;
constexpr double LongestCaptureSeconds = 60;

// How each end of the test is told, and the exit code it gives.
struct EndReport {
    StepEnd end;
    const char* name;  // "result" in JSON
    const char* text;
    // The exit code RunStep gives this end; everything other than Success is raised as a CliError.
    ExitCode code;
};

// Several ends share a JSON name: both refusals are "refused", and NoReply and PortClosed are both
// "no-reply". The no-reply texts are empty because RunStep throws the driver's NoReplyError for
// those ends instead of this text.
const EndReport EndReports[] = {
    {StepEnd::Measured, "measured", "measured", ExitCode::Success},
    {StepEnd::TargetNotReached, "target-not-reached", "the motor did not reach the target speed", ExitCode::NotReached},
    {StepEnd::StartNotReached, "start-not-reached", "the motor did not hold at the start speed within 5 s",
     ExitCode::NotReached},
    {StepEnd::Alarm, "alarm", "an alarm rose during the test", ExitCode::NotReached},
    {StepEnd::Stopped, "stopped", "stopped before the end", ExitCode::NotReached},
    {StepEnd::AlarmBeforeStart, "refused", "refused: an alarm is set; clear it first", ExitCode::Refused},
    {StepEnd::AboveSpeedLimit, "refused", "refused: a speed above the speed limit", ExitCode::Refused},
    {StepEnd::NoReply, "no-reply", "", ExitCode::NoReply},
    {StepEnd::PortClosed, "no-reply", "", ExitCode::NoReply},
};

// A linear search through the table. An end that is not listed falls back to the first entry,
// which reports "measured" with Success.
const EndReport& ReportOf(StepEnd end) {
    for (const EndReport& report : EndReports)
        if (report.end == end) return report;
    return EndReports[0];
}

// An RPM option must be within 0 to MaxRpm; `fallback` applies when the option is absent.
int Rpm(const CommandLine& line, const char* option, int fallback) {
    return line.Integer(option, 0, MaxRpm, fallback);
}

// --to is required and --from defaults to 0, so giving --to 0 alone is refused as no step (0 ==
// 0). The capture time is limited to 60 s and defaults to 2 s.
StepSettings Settings(const CommandLine& line) {
    if (!line.IsSet("to")) throw CliError(ExitCode::Usage, "step needs --to RPM");
    StepSettings settings;
    settings.toRpm = Rpm(line, "to", 0);
    settings.fromRpm = Rpm(line, "from", 0);
    if (settings.toRpm == settings.fromRpm)
        throw CliError(ExitCode::Usage, "--to and --from are the same speed: there is no step");
    // Seconds is passed the 60 s upper limit and yields no value when --duration is absent, which
    // value_or turns into 2 s.
    settings.captureSeconds = line.Seconds("duration", LongestCaptureSeconds).value_or(DefaultCaptureSeconds);
    settings.stepBack = line.IsSet("back");
    return settings;
}

QJsonObject Figure(double value, const char* unit) { return {{"value", value}, {"unit", QString::fromLatin1(unit)}}; }
// An absent figure becomes JSON null instead of a {value, unit} object, so the keys stay the same
// whatever the test reached.
QJsonValue Figure(const std::optional<double>& value, const char* unit) {
    return value ? QJsonValue(Figure(*value, unit)) : QJsonValue();
}

// For example, 0.1234 with 3 decimals and "s" gives "0.123 s"; an absent figure gives "none".
QString FigureText(const std::optional<double>& value, int decimals, const char* unit) {
    return value ? QStringLiteral("%1 %2").arg(*value, 0, 'f', decimals).arg(QString::fromLatin1(unit))
                 : QStringLiteral("none");
}

// The speed loop's settings in the units of the parameter table.
const std::pair<ParameterId, std::uint16_t LoopSettings::*> LoopValues[] = {
    {ParameterId::SpeedKp, &LoopSettings::speedKp},
    {ParameterId::SpeedKi, &LoopSettings::speedKi},
    {ParameterId::AccelTime, &LoopSettings::accelTime},
    {ParameterId::DecelTime, &LoopSettings::decelTime},
};

// Overshoot, steady-state error, peak and sample rate count only when samples were captured;
// otherwise they print as none or null. Rise and settling times are already optional in the
// figures. Both forms end with the speed loop settings the result carries.
void Print(const Output& out, const StepResult& r) {
    const StepFigures& f = r.figures;
    const std::optional<double> overshoot = r.Captured() ? std::optional(f.overshootPercent) : std::nullopt;
    const std::optional<double> error = r.Captured() ? std::optional(f.steadyStateErrorRpm) : std::nullopt;
    const std::optional<double> peak = r.Captured() ? std::optional<double>(f.peakRpm) : std::nullopt;
    const std::optional<double> rate = r.Captured() ? std::optional(f.samplesPerSecond) : std::nullopt;
    if (out.Json()) {
        QJsonObject document{
            {"result", QString::fromLatin1(ReportOf(r.end).name)},
            {"from", Figure(r.settings.fromRpm, "RPM")},
            {"to", Figure(r.settings.toRpm, "RPM")},
            {"duration", Figure(r.settings.captureSeconds, "s")},
            {"rise-time", Figure(f.riseSeconds, "s")},
            {"overshoot", Figure(overshoot, "%")},
            {"settling-time", Figure(f.settlingSeconds, "s")},
            {"steady-state-error", Figure(error, "RPM")},
            {"peak", Figure(peak, "RPM")},
            {"samples", static_cast<qint64>(r.samples.size())},
            {"sample-rate", Figure(rate, "1/s")},
            {"settings-restored", r.settingsRestored},
        };
        // The loop settings are keyed by their parameter table names, each with value, unit and
        // raw field through ValueJson.
        for (const auto& [id, member] : LoopValues) {
            const ParameterInfo& p = Parameter(id);
            document.insert(QString::fromLatin1(p.name), ValueJson(p, r.loop.*member));
        }
        out.Document(document);
        return;
    }
    // For example, --from 0 --to 1000 with the default duration gives "0 -> 1000 RPM, 2 s".
    out.Line(Row(QStringLiteral("step"), QStringLiteral("%1 -> %2 RPM, %3 s")
                                             .arg(r.settings.fromRpm)
                                             .arg(r.settings.toRpm)
                                             .arg(r.settings.captureSeconds)));
    out.Line(Row(QStringLiteral("rise-time"), FigureText(f.riseSeconds, 3, "s")));
    out.Line(Row(QStringLiteral("overshoot"), FigureText(overshoot, 1, "%")));
    out.Line(Row(QStringLiteral("settling-time"), FigureText(f.settlingSeconds, 3, "s")));
    out.Line(Row(QStringLiteral("steady-state-error"), FigureText(error, 0, "RPM")));
    out.Line(Row(QStringLiteral("peak"), FigureText(peak, 0, "RPM")));
    out.Line(Row(QStringLiteral("samples"), QString::number(r.samples.size())));
    out.Line(Row(QStringLiteral("sample-rate"), FigureText(rate, 1, "/s")));
    for (const auto& [id, member] : LoopValues) {
        const ParameterInfo& p = Parameter(id);
        out.Line(Row(QString::fromLatin1(p.name), ValueWithUnit(p, r.loop.*member)));
    }
}

// Runs the test to its end; Ctrl+C or SIGTERM stops it, and it still ends with the settings back.
StepResult RunTest(CliDriver& driver, const StepSettings& settings) {
    StepTest& test = driver.Core().stepTest;
    std::optional<StepResult> result;
    QEventLoop loop;
    // The signals must be caught before QuitOnStop, which does nothing while no notifier exists.
    // In that case a stop signal would not wake the loop.
    CatchStopSignals();
    QuitOnStop(loop);
    test.Start(settings, driver.Retries(), [&](const StepResult& end) {
        result = end;
        loop.quit();
    });
    // A stop request asks the test to stop but does not leave the loop. The loop keeps running
    // until the test's callback delivers the result, so the settings are put back first. The
    // result can already be set after Stop, which is why it is checked before exec.
    while (!result) {
        if (StopRequested()) test.Stop();
        if (!result) loop.exec();
    }
    return *result;
}

}  // namespace

// The options are checked before the driver is opened, so a usage error never touches the port.
// Without --yes, the test runs only when stdin is a terminal.
ExitCode RunStep(CommandContext& context) {
    const StepSettings settings = Settings(context.line);
    if (!context.line.IsSet("yes") && !::isatty(STDIN_FILENO))
        throw CliError(ExitCode::Usage, "step turns the motor: give --yes to confirm when stdin is not a terminal");
    CliDriver& driver = context.Driver();
    // The warning gives the higher of the two speeds; for example, --from 1500 --to 500 warns of
    // 1500 RPM.
    Output::Warn(QStringLiteral("the motor turns to %1 RPM").arg(std::max(settings.fromRpm, settings.toRpm)));
    const StepResult result = RunTest(driver, settings);
    if (!result.settingsRestored)
        Output::Warn(QStringLiteral("input-mode, internal-speed and software-disabled may not be as they were: "
                                    "the driver did not confirm every write that puts them back"));
    const EndReport& report = ReportOf(result.end);
    // No reply and refusal exit before anything is printed. Every other end prints its figures
    // first and then exits with its own code, so a test that did not reach its target still shows
    // what was measured.
    if (report.code == ExitCode::NoReply) throw driver.NoReplyError(result.failure);
    if (report.code == ExitCode::Refused) throw CliError(report.code, report.text);
    Print(context.out, result);
    if (report.code != ExitCode::Success) throw CliError(report.code, report.text);
    return ExitCode::Success;
}

}  // namespace bldcfg
