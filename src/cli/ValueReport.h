#pragma once
// How bldcfg-cli words values: in the units of the parameter table, as text lines and as JSON.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "ops/files/SettingsComparison.h"
#include "params/ParameterTable.h"
#include "params/Registers.h"

namespace bldcfg {

class Output;

// "0x8011"
QString HexWord(std::uint16_t word);

// The value of the parameter held in `word`, with its unit: "3000 RPM", "pwm".
QString ValueWithUnit(const ParameterInfo& parameter, std::uint16_t word);
// A number at full precision for a numeric value and for a choice named by a number ("10" pole
// pairs), a string for the others.
QJsonValue JsonValue(const ParameterInfo& parameter, std::uint16_t word);
// {"value": 0.625, "unit": "V", "raw": 8192}: the value, its unit, and the raw field.
QJsonObject ValueJson(const ParameterInfo& parameter, std::uint16_t word);

// The values a monitor line shows, in its column order; the software disable follows them.
std::vector<const ParameterInfo*> MonitorChannels();

// "speed-limit          3000 RPM": a name and its text in two columns.
QString Row(const QString& name, const QString& text);

// The names of the alarms that StatusWord shows set; the software disable is no alarm.
QStringList ActiveAlarms(const ParameterImage& image);
// Those names separated by commas, or "none".
QString AlarmsText(const ParameterImage& image);
// The drive's state after a command: software-disabled and the alarms, as rows or as JSON.
QStringList StatusRows(const ParameterImage& image);
QJsonObject StatusJson(const ParameterImage& image);

// Each setting that reads back other than written: a line each in text, and "mismatches" in the
// JSON document.
void ReportMismatches(const Output& out, const std::vector<UploadMismatch>& mismatches, QJsonObject& document);

}  // namespace bldcfg
