#pragma once
// How bldcfg-cli words values: in the units of the parameter table, as text lines and as JSON.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "params/ParameterTable.h"
#include "params/Registers.h"

namespace bldcfg {

// "0x8011"
QString HexWord(std::uint16_t word);

// The value of the parameter held in `word`, with its unit: "3000 RPM", "pwm".
QString ValueWithUnit(const ParameterInfo& parameter, std::uint16_t word);
// A number for a numeric value, a string for the others.
QJsonValue JsonValue(const ParameterInfo& parameter, std::uint16_t word);
// {"value": 3000, "unit": "RPM"}
QJsonObject ValueJson(const ParameterInfo& parameter, std::uint16_t word);

// "speed-limit          3000 RPM": a name and its text in two columns.
QString Row(const QString& name, const QString& text);

// The names of the alarms that StatusWord shows set; the software disable is no alarm.
QStringList ActiveAlarms(const ParameterImage& image);
// Those names separated by commas, or "none".
QString AlarmsText(const ParameterImage& image);
// The drive's state after a command: software-disabled and the alarms, as rows or as JSON.
QStringList StatusRows(const ParameterImage& image);
QJsonObject StatusJson(const ParameterImage& image);

}  // namespace bldcfg
