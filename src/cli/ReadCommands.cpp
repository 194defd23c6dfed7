// read and get: the block once, in units.

#include <QJsonArray>

#include "cli/CommandContext.h"
#include "cli/ValueReport.h"
#include "params/ModelTable.h"

namespace bldcfg {
namespace {

constexpr int WordsPerRawLine = 8;

QString Name(const ParameterInfo& p) { return QString::fromLatin1(p.name); }

QJsonObject ValuesJson(const ParameterImage& image, ParameterKind kind) {
    QJsonObject values;
    for (const ParameterInfo& p : ParameterTable())
        if (p.kind == kind) values.insert(Name(p), ValueJson(p, image[p.word]));
    return values;
}

void PrintRead(const Output& out, const ParameterImage& image, bool raw) {
    // The edition is one Latin-1 character derived from the model code word, and it is shown in
    // both the JSON and the text form.
    const QString edition(QChar::fromLatin1(ModelEdition(image[ModelCode])));
    if (out.Json()) {
        QJsonObject document{{"edition", edition},
                             {"settings", ValuesJson(image, ParameterKind::Setting)},
                             {"monitored", ValuesJson(image, ParameterKind::Monitored)},
                             {"alarms", QJsonArray::fromStringList(ActiveAlarms(image))}};
        if (raw) {
            QJsonArray words;
            // The words go out in image order as plain numbers, so a --raw document carries the
            // whole block next to the converted values.
            for (const std::uint16_t word : image) words.append(word);
            document.insert(QStringLiteral("registers"), words);
        }
        out.Document(document);
        return;
    }
    out.Line(QStringLiteral("# settings"));
    for (const ParameterInfo& p : ParameterTable())
        if (p.kind == ParameterKind::Setting) out.Line(Row(Name(p), ValueWithUnit(p, image[p.word])));
    out.Line(QStringLiteral("# monitored values"));
    for (const ParameterInfo& p : ParameterTable()) {
        if (p.kind != ParameterKind::Monitored) continue;
        out.Line(Row(Name(p), ValueWithUnit(p, image[p.word])));
        // In text, the edition row comes straight after the model code row, not in a section of
        // its own.
        if (p.id == ParameterId::ModelCode) out.Line(Row(QStringLiteral("edition"), edition));
    }
    out.Line(Row(QStringLiteral("alarms"), AlarmsText(image)));
    if (!raw) return;
    out.Line(QStringLiteral("# registers"));
    // Each line starts with the register address of its first word and then holds eight words in
    // hex. For example, first = 8 prints RegisterAddress(8) followed by words 8 to 15.
    for (std::size_t first = 0; first < BlockWords; first += WordsPerRawLine) {
        QString line = HexWord(RegisterAddress(first)) + ':';
        for (std::size_t i = first; i < first + WordsPerRawLine; ++i) line += ' ' + HexWord(image[i]);
        out.Line(line);
    }
}

}  // namespace

ExitCode RunRead(CommandContext& context) {
    PrintRead(context.out, context.Driver().ReadBlock(), context.line.IsSet("raw"));
    return ExitCode::Success;
}

// Every name is looked up before the driver is used, so an unknown name exits with Usage and
// nothing is read. A name given twice prints twice in text, but in JSON the later insert replaces
// the earlier one.
ExitCode RunGet(CommandContext& context) {
    std::vector<const ParameterInfo*> asked;
    for (const QString& name : context.line.arguments) {
        const ParameterInfo* p = FindParameter(name.toStdString());
        if (!p) throw CliError(ExitCode::Usage, "unknown name '" + name.toStdString() + "' (bldcfg-cli --help lists them)");
        asked.push_back(p);
    }
    // All values come from this one block read, so values asked for together are from the same
    // moment.
    const ParameterImage& image = context.Driver().ReadBlock();
    QJsonObject values;
    for (const ParameterInfo* p : asked) {
        if (context.out.Json())
            values.insert(Name(*p), ValueJson(*p, image[p->word]));
        else
            context.out.Line(Row(Name(*p), ValueWithUnit(*p, image[p->word])));
    }
    // In JSON the values go out as one document once all are collected; in text each row was
    // already printed inside the loop.
    if (context.out.Json()) context.out.Document(values);
    return ExitCode::Success;
}

}  // namespace bldcfg
