/*
 * Formats a parameter's register word for output: as text with its unit, as a JSON object of
 * value, unit and raw field, or as an aligned row. It also lists the active alarms from the status
 * word. Every helper reads only the parameter table and the image it is given and keeps no state,
 * so the commands can share them freely.
 */
#include "cli/ValueReport.h"

#include "cli/Output.h"

#include <QJsonArray>

namespace bldcfg {

// The word is zero-padded to four hex digits and uppercased, then the 'X' is turned back into 'x';
// for example, 0xab gives "0x00AB".
QString HexWord(std::uint16_t word) { return QStringLiteral("0x%1").arg(word, 4, 16, QLatin1Char('0')).toUpper().replace(1, 1, 'x'); }

QString ValueWithUnit(const ParameterInfo& parameter, std::uint16_t word) {
    QString text = QString::fromStdString(ValueText(parameter, word));
    // The unit is appended only when the parameter's unit string is not empty.
    if (*parameter.unit) text += ' ' + QString::fromUtf8(parameter.unit);
    return text;
}

// Numeric scales give their numeric value. A choice whose text reads as an integer becomes a
// number, for example "3" gives 3; any other text stays a string.
QJsonValue JsonValue(const ParameterInfo& parameter, std::uint16_t word) {
    if (IsNumeric(parameter.scale)) return NumericValue(parameter, word);
    const QString text = QString::fromStdString(ValueText(parameter, word));
    bool number = false;
    const int value = text.toInt(&number);
    if (parameter.scale == Scale::Choice && number) return value;
    return text;
}

// "raw" is the parameter's field taken out of the word, not the whole register word.
QJsonObject ValueJson(const ParameterInfo& parameter, std::uint16_t word) {
    return {{"value", JsonValue(parameter, word)},
            {"unit", QString::fromUtf8(parameter.unit)},
            {"raw", static_cast<int>(FieldValue(parameter, word))}};
}

// Keeps the monitored parameters except the model code and every field of the status word, in
// table order.
std::vector<const ParameterInfo*> MonitorChannels() {
    std::vector<const ParameterInfo*> values;
    for (const ParameterInfo& p : ParameterTable())
        if (p.kind == ParameterKind::Monitored && p.id != ParameterId::ModelCode && p.word != StatusWord)
            values.push_back(&p);
    return values;
}

// Names are padded to 21 characters plus a space, so values line up at column 22. A longer name is
// not cut and pushes its value to the right.
QString Row(const QString& name, const QString& text) {
    constexpr int NameColumn = 22;
    return name.leftJustified(NameColumn - 1) + ' ' + text;
}

// Lists, in table order, each status-word field other than software-disabled whose value is
// nonzero.
QStringList ActiveAlarms(const ParameterImage& image) {
    QStringList names;
    for (const ParameterInfo& p : ParameterTable())
        if (p.word == StatusWord && p.id != ParameterId::SoftwareDisabled && FieldValue(p, image[p.word]) != 0)
            names << QString::fromLatin1(p.name);
    return names;
}

QString AlarmsText(const ParameterImage& image) {
    const QStringList alarms = ActiveAlarms(image);
    return alarms.isEmpty() ? QStringLiteral("none") : alarms.join(QStringLiteral(", "));
}

QStringList StatusRows(const ParameterImage& image) {
    const ParameterInfo& disabled = Parameter(ParameterId::SoftwareDisabled);
    return {Row(QString::fromLatin1(disabled.name), ValueWithUnit(disabled, image[disabled.word])),
            Row(QStringLiteral("alarms"), AlarmsText(image))};
}

QJsonObject StatusJson(const ParameterImage& image) {
    const ParameterInfo& disabled = Parameter(ParameterId::SoftwareDisabled);
    return {{QLatin1String(disabled.name), ValueJson(disabled, image[disabled.word])},
            {"alarms", QJsonArray::fromStringList(ActiveAlarms(image))}};
}

// The "mismatches" key is always inserted, as an empty array when nothing differs. In text, each
// mismatch also gets a line with both values in their units and as hex words.
void ReportMismatches(const Output& out, const std::vector<UploadMismatch>& mismatches, QJsonObject& document) {
    QJsonArray list;
    for (const UploadMismatch& m : mismatches) {
        const ParameterInfo& p = *m.parameter;
        list.append(QJsonObject{{"register", HexWord(m.address)},
                                {"name", QString::fromLatin1(p.name)},
                                {"written", ValueJson(p, m.written)},
                                {"read-back", ValueJson(p, m.readBack)}});
        if (!out.Json())
            out.Line(QStringLiteral("mismatch %1 %2: written %3, read back %4 (%5 / %6)")
                         .arg(HexWord(m.address), QString::fromLatin1(p.name), ValueWithUnit(p, m.written), ValueWithUnit(p, m.readBack),
                              HexWord(m.written), HexWord(m.readBack)));
    }
    document.insert(QStringLiteral("mismatches"), list);
}

}  // namespace bldcfg
