/*
 * Parses bldcfg-cli's arguments against the tables of common and per-command options, and builds
 * both help texts from those same tables. The constructor registers every option name once,
 * parses, and then checks in a fixed order: help or version, the command name, the options given,
 * the argument counts, and last the link settings. Every rejection goes through Usage and throws
 * CliError with the usage exit code. Integer and Seconds check an option's value only when a
 * command asks for it. The help pads a 26-column left column and lists each parameter with its
 * unit, range and both captions.
 */
#include "cli/CommandLine.h"

#include <QSet>
#include <QTranslator>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ops/search/ScanPlan.h"
#include "params/OperatorText.h"
#include "params/ParameterTable.h"

namespace bldcfg {
namespace {

// Being [[noreturn]] lets BaudRate end on this call without a return statement.
[[noreturn]] void Usage(const QString& message) { throw CliError(ExitCode::Usage, message.toStdString()); }

QCommandLineOption ParserOption(const OptionSpec& spec) {
    QStringList names{QString::fromLatin1(spec.name)};
    // "help" also answers to -h, which is why IsCommonOption accepts "h".
    if (names.front() == QLatin1String("help")) names.prepend(QStringLiteral("h"));
    // An empty valueName marks a flag, so the option takes no value.
    if (*spec.valueName) return QCommandLineOption(names, QString::fromUtf8(spec.description), QString::fromLatin1(spec.valueName));
    return QCommandLineOption(names, QString::fromUtf8(spec.description));
}

// Both a text toInt cannot read, such as "12a", and one outside the range fail. For example, "248"
// for address (1 to 247) gives "--address takes a whole number from 1 to 247, not '248'".
int WholeNumber(const QString& option, const QString& text, int low, int high) {
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < low || value > high)
        Usage(QStringLiteral("--%1 takes a whole number from %2 to %3, not '%4'").arg(option).arg(low).arg(high).arg(text));
    return value;
}

// One of the rates of the window's list: a driver takes no other.
int BaudRate(const QString& text) {
    // The text must equal a rate's decimal form exactly, so "09600" or "9600.0" is refused.
    for (unsigned baud : ScanBaudRates)
        if (text == QString::number(baud)) return static_cast<int>(baud);
    QStringList rates;
    // A copy is sorted so that the message lists the rates in ascending order, whatever order
    // ScanBaudRates holds them in.
    std::vector<unsigned> ascending = ScanBaudRates;
    std::sort(ascending.begin(), ascending.end());
    for (unsigned baud : ascending) rates << QString::number(baud);
    Usage(QStringLiteral("--baud takes one of %1, not '%2'").arg(rates.join(QStringLiteral(", ")), text));
}

const Command* FindCommand(const QString& name) {
    for (const Command& command : Commands())
        if (name == QLatin1String(command.name)) return &command;
    // An unknown name gives nullptr, which both callers turn into a usage error.
    return nullptr;
}

bool IsCommonOption(const QString& name) {
    for (const OptionSpec& spec : CommonOptions())
        if (name == QLatin1String(spec.name)) return true;
    return name == QLatin1String("h");
}

bool TakesOption(const Command& command, const QString& name) {
    for (const OptionSpec& spec : command.options)
        if (name == QLatin1String(spec.name)) return true;
    return false;
}

QString OptionText(const OptionSpec& spec) {
    QString text = QStringLiteral("--") + QString::fromLatin1(spec.name);
    if (*spec.valueName) text += ' ' + QString::fromLatin1(spec.valueName);
    return text;
}

// If the indented left part is shorter than 26 characters, it is padded and the text follows on
// the same line. Otherwise the text starts on the next line, indented 26 spaces. For example, "
// --port DEV" (12 characters) gets 14 spaces of padding. Each newline in the text is followed by
// the same indent, so continuation lines line up.
QString HelpRow(const QString& left, const QString& right) {
    constexpr int LeftColumn = 26;
    const QString indent(LeftColumn, ' ');
    QString row = QStringLiteral("  ") + left;
    row = row.length() < LeftColumn ? row.leftJustified(LeftColumn) : row + '\n' + indent;
    return row + QString(right).replace('\n', '\n' + indent) + '\n';
}

// The window's caption in English, from the window's own translation.
std::string EnglishCaption(const char* caption) {
    // Static, so the translation loads once, on first use. If it fails to load, every caption
    // falls back to the Chinese name.
    static QTranslator english;
    static const bool loaded = english.load(QStringLiteral(":/i18n/bldcfg_en.qm"));
    const OperatorText name = OperatorText::CaptionName(caption);
    if (!loaded) return name.Chinese();
    return name.Render([](const char* source) {
        const QString text = english.translate("OperatorText", source);
        // A source the translation lacks comes back empty and is shown as written.
        return (text.isEmpty() ? QString::fromUtf8(source) : text).toStdString();
    });
}

QString ParameterRow(const ParameterInfo& p) {
    QString row = QStringLiteral("  ") + QString::fromLatin1(p.name).leftJustified(22) +
                  QString::fromUtf8(p.unit).leftJustified(5);
    QString range;
    // A range is shown only for settings and choice-scaled values. Other monitored values get an
    // empty, padded range column.
    if (p.kind == ParameterKind::Setting || p.scale == Scale::Choice) range = QString::fromStdString(RangeText(p));
    if (p.cappedByModel) range += QStringLiteral(", at most 10 or 20 A by model");
    return row + range.leftJustified(46) + ' ' + QString::fromStdString(OperatorText::CaptionName(p.caption).Chinese()) +
           QStringLiteral(" / ") + QString::fromStdString(EnglishCaption(p.caption)) + '\n';
}

QString CommandRows(const Command& command) {
    QString text = HelpRow(QString::fromLatin1(command.name) + ' ' + QString::fromLatin1(command.arguments),
                           QString::fromUtf8(command.summary));
    for (const OptionSpec& spec : command.options)
        text += HelpRow(QStringLiteral("  ") + OptionText(spec), QString::fromUtf8(spec.description));
    return text;
}

}  // namespace

CommandLine::CommandLine(const QStringList& args) {
    // With ParseAsOptions, options may follow the command and its arguments, as in "get
    // speed-limit --port ttyUSB0".
    parser_.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    QSet<QString> added;
    for (const OptionSpec& spec : CommonOptions()) {
        parser_.addOption(ParserOption(spec));
        added.insert(QString::fromLatin1(spec.name));
    }
    for (const Command& command : Commands()) {
        for (const OptionSpec& spec : command.options) {
            // Several commands share option names, such as verify, duration and force, so each
            // name reaches the parser once, with the description of the first row that has it.
            if (added.contains(QString::fromLatin1(spec.name))) continue;
            parser_.addOption(ParserOption(spec));
            added.insert(QString::fromLatin1(spec.name));
        }
    }
    // An unknown option or a missing value becomes a usage error with the parser's own message.
    if (!parser_.parse(args)) Usage(parser_.errorText());

    helpAsked = parser_.isSet(QStringLiteral("help"));
    versionAsked = parser_.isSet(QStringLiteral("version"));
    arguments = parser_.positionalArguments();
    // "help COMMAND" and "COMMAND --help" both ask for the command's own help.
    if (!arguments.isEmpty() && arguments.front() == QLatin1String("help")) {
        helpAsked = true;
        arguments.removeFirst();
    }
    // After help, a name must be a known command. With no name, command stays null and the whole
    // help is meant.
    if (helpAsked && !arguments.isEmpty()) {
        command = FindCommand(arguments.front());
        if (!command) Usage(QStringLiteral("unknown command '%1'").arg(arguments.front()));
    }
    // Help and version skip every later check, so "--help" works without --port or a command.
    if (helpAsked || versionAsked) return;

    if (arguments.isEmpty()) Usage(QStringLiteral("no command given"));
    const QString name = arguments.takeFirst();
    command = FindCommand(name);
    if (!command) Usage(QStringLiteral("unknown command '%1'").arg(name));
    // optionNames holds only the options actually given. For example, "read --verify" gives
    // "--verify does not go with read".
    for (const QString& option : parser_.optionNames()) {
        if (!IsCommonOption(option) && !TakesOption(*command, option))
            Usage(QStringLiteral("--%1 does not go with %2").arg(option, name));
    }
    // For example, set with no arguments has fewer than its 1, so the message is "set needs
    // NAME=VALUE...".
    if (arguments.size() < command->fewestArguments)
        Usage(QStringLiteral("%1 needs %2").arg(name, QString::fromLatin1(command->arguments)));
    // For example, "download a.esp b.esp" has a most of 1, so at(1) names 'b.esp' as unexpected.
    if (command->mostArguments >= 0 && arguments.size() > command->mostArguments)
        Usage(QStringLiteral("unexpected argument '%1'").arg(arguments.at(command->mostArguments)));

    json = parser_.isSet(QStringLiteral("json"));
    quiet = parser_.isSet(QStringLiteral("quiet"));
    link.port = parser_.value(QStringLiteral("port"));
    // A command whose row says it needs no port, such as ports, runs without --port.
    if (command->needsPort && link.port.isEmpty()) Usage(QStringLiteral("%1 needs --port").arg(name));
    if (parser_.isSet(QStringLiteral("baud"))) link.baud = BaudRate(parser_.value(QStringLiteral("baud")));
    // The fallback is the default address, 1. The range 1 to 247 fits in the 8-bit cast.
    link.address = static_cast<std::uint8_t>(Integer("address", 1, 247, link.address));
    // The fallback 0 is never returned here, because isSet was checked first. Without --timeout,
    // timeoutMs stays empty.
    if (parser_.isSet(QStringLiteral("timeout"))) link.timeoutMs = Integer("timeout", 1, 600000, 0);
    link.retries = Integer("retries", 0, 1000, link.retries);
}

int CommandLine::Integer(const char* option, int low, int high, int fallback) const {
    const QString name = QString::fromLatin1(option);
    if (!parser_.isSet(name)) return fallback;
    return WholeNumber(name, parser_.value(name), low, high);
}

std::optional<double> CommandLine::Seconds(const char* option, double high) const {
    const QString name = QString::fromLatin1(option);
    if (!parser_.isSet(name)) return std::nullopt;
    bool ok = false;
    const double seconds = parser_.value(name).toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > high)
        Usage(QStringLiteral("--%1 takes a number of seconds above 0, at most %2, not '%3'")
                  .arg(name, QString::number(high, 'g', 10), parser_.value(name)));
    return seconds;
}

QString HelpText() {
    QString text = QStringLiteral(
        "Usage: bldcfg-cli [options] COMMAND [ARGUMENTS]\n"
        "Configures and watches one brushless DC motor driver over Modbus RTU, in the units of the\n"
        "configuration window.\n\nCommands:\n");
    for (const Command& command : Commands()) text += CommandRows(command);
    text += QStringLiteral("\nOptions:\n");
    for (const OptionSpec& spec : CommonOptions()) text += HelpRow(OptionText(spec), QString::fromUtf8(spec.description));

    text += QStringLiteral(
        "\nSettings (set and get), with their unit, range and caption on the window. A value is typed in\n"
        "the unit shown, with decimals for A and s, as in set speed-limit=3000 accel-time=1.5:\n");
    // Two passes over the same table give settings and monitored values separate sections, each in
    // table order.
    for (const ParameterInfo& p : ParameterTable())
        if (p.kind == ParameterKind::Setting) text += ParameterRow(p);
    text += QStringLiteral("\nMonitored values (get); model-code is shown as the edition in the window's title:\n");
    for (const ParameterInfo& p : ParameterTable())
        if (p.kind == ParameterKind::Monitored) text += ParameterRow(p);

    text += QStringLiteral(
        "\nExit codes:\n"
        "  0  success\n"
        "  1  usage error\n"
        "  2  no good reply from the driver (none, a damaged one, an exception reply; the message\n"
        "     says which), no driver found by scan, or the port cannot be opened\n"
        "  3  verify or diff found a difference\n"
        "  4  refused: a value out of range, a save while the drive runs\n"
        "  5  file error, or output that could not be written\n"
        "  6  step ran but measured no response: the motor did not reach the start or target speed,\n"
        "     an alarm rose, or Ctrl+C stopped it\n"
        "\nbldcfg-cli help COMMAND and bldcfg-cli COMMAND --help show one command's help.\n");
    return text;
}

QString CommandHelpText(const Command& command) {
    QString text = QStringLiteral("Usage: bldcfg-cli [options] %1 %2\n\n")
                       .arg(QString::fromLatin1(command.name), QString::fromLatin1(command.arguments));
    text += CommandRows(command);
    text += QStringLiteral("\nbldcfg-cli --help lists the common options, the settings and the exit codes.\n");
    return text;
}

}  // namespace bldcfg
