// set NAME=VALUE...: settings in their units, through the window's entry conversion, each
// written and confirmed by its echo.

#include <QJsonArray>

#include "cli/CommandContext.h"
#include "cli/ValueReport.h"
#include "ops/entry/EntryValues.h"
#include "params/Conversions.h"

namespace bldcfg {
namespace {

struct Assignment {
    const ParameterInfo* setting;
    QString text;
};

struct PlannedWrite {
    const Assignment* assignment;
    std::uint16_t field;
    std::optional<CurrentLimitCap> cap;
};

[[noreturn]] void Fail(ExitCode code, const QString& message) { throw CliError(code, message.toStdString()); }

Assignment Parse(const QString& assignment) {
    const qsizetype equals = assignment.indexOf('=');
    if (equals <= 0) Fail(ExitCode::Usage, QStringLiteral("'%1' is not NAME=VALUE").arg(assignment));
    const QString name = assignment.left(equals);
    const ParameterInfo* setting = FindParameter(name.toStdString());
    if (!setting) Fail(ExitCode::Usage, QStringLiteral("unknown name '%1' (bldcfg-cli --help lists them)").arg(name));
    if (setting->kind != ParameterKind::Setting)
        Fail(ExitCode::Usage, QStringLiteral("%1 is a monitored value; it cannot be set").arg(name));
    return {setting, assignment.mid(equals + 1)};
}

// The field value for the text, or the refusal; the current limit's cap by model once the
// driver's model code is known.
PlannedWrite Plan(const Assignment& assignment, std::optional<std::uint16_t> modelCode) {
    const ParameterInfo& setting = *assignment.setting;
    const QString name = QString::fromLatin1(setting.name);
    const QString& text = assignment.text;
    if (setting.scale == Scale::Choice) {
        const Choice* choice = FindChoice(setting, text.toStdString());
        if (!choice)
            Fail(ExitCode::Usage, QStringLiteral("%1 takes %2, not '%3'")
                                      .arg(name, QString::fromStdString(RangeText(setting)), text));
        return {&assignment, choice->value, std::nullopt};
    }
    EntryValue value;
    try {
        value = modelCode ? ConvertEntry(setting, text.toStdString(), *modelCode)
                          : ConvertEntry(setting.scale, text.toStdString());
    } catch (const ConversionError& error) {
        Fail(ExitCode::Usage, name + QStringLiteral(": ") + QString::fromStdString(error.what()));
    }
    if (!value.raw)
        Fail(ExitCode::Refused,
             QStringLiteral("%1=%2: out of range (0 ~ %3)").arg(name, text, QString::fromStdString(value.largest)));
    return {&assignment, *value.raw, value.cap};
}

}  // namespace

ExitCode RunSet(CommandContext& context) {
    // Names, values and ranges are checked before the port opens: a wrong one fails whatever the
    // driver does, and none is written.
    std::vector<Assignment> assignments;
    for (const QString& text : context.line.arguments) {
        assignments.push_back(Parse(text));
        for (std::size_t i = 0; i + 1 < assignments.size(); ++i)
            if (assignments[i].setting == assignments.back().setting)
                Fail(ExitCode::Usage, QStringLiteral("%1 is given twice").arg(QString::fromLatin1(assignments.back().setting->name)));
    }
    for (const Assignment& assignment : assignments) Plan(assignment, std::nullopt);
    CliDriver& driver = context.Driver();
    // The model code sets the current limit's cap, and a list's setting shares its word with others.
    ParameterImage image = driver.ReadBlock();
    // Every value passes before the first is written: one refusal writes nothing.
    std::vector<PlannedWrite> writes;
    for (const Assignment& assignment : assignments) writes.push_back(Plan(assignment, image[ModelCode]));

    QJsonArray written;
    for (const PlannedWrite& write : writes) {
        const ParameterInfo& setting = *write.assignment->setting;
        if (write.cap)
            Output::Warn(QStringLiteral("%1=%2: this model takes at most %3 A, which is written")
                             .arg(QString::fromLatin1(setting.name), write.assignment->text,
                                  QString::fromStdString(ValueText(setting, write.cap->largest))));
        const std::uint16_t word = WithField(setting, image[setting.word], write.field);
        driver.RunAnswered([&](OperationEnd end) {
            driver.Core().entry.WriteWord(setting.word, word, driver.Retries(), std::move(end));
        });
        image[setting.word] = word;  // echoed: the next setting of the same word builds on it
        QJsonObject entry = ValueJson(setting, word);
        entry.insert(QStringLiteral("name"), QString::fromLatin1(setting.name));
        written.append(entry);
        context.out.Confirm(Row(QString::fromLatin1(setting.name), ValueWithUnit(setting, word)));
    }
    QJsonObject document{{"written", written}};
    if (!context.line.IsSet("verify")) {
        if (context.out.Json()) context.out.Document(document);
        return ExitCode::Success;
    }
    // An echo says a write arrived, not what the driver kept: the block read back tells.
    const ParameterImage readBack = driver.ReadBlock();
    std::vector<UploadMismatch> mismatches;
    for (const PlannedWrite& write : writes) {
        const ParameterInfo& setting = *write.assignment->setting;
        if (FieldValue(setting, readBack[setting.word]) != FieldValue(setting, image[setting.word]))
            mismatches.push_back({RegisterAddress(setting.word), static_cast<Register>(setting.word), &setting,
                                  image[setting.word], readBack[setting.word]});
    }
    ReportMismatches(context.out, mismatches, document);
    document.insert(QStringLiteral("verified"), mismatches.empty());
    if (context.out.Json()) context.out.Document(document);
    if (!mismatches.empty()) {
        Output::Warn(QStringLiteral("verify failed: %1 setting(s) read back other than written").arg(mismatches.size()));
        return ExitCode::Mismatch;
    }
    context.out.Confirm(QStringLiteral("verified: the driver holds the values written"));
    return ExitCode::Success;
}

}  // namespace bldcfg
