#pragma once
// The command line of bldcfg-cli, parsed with QCommandLineParser: the common options, one command
// and its arguments, and the options that belong to that command.

#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include <optional>

#include "cli/Commands.h"
#include "cli/CliDriver.h"

namespace bldcfg {

class CommandLine {
public:
    // `arguments` starts with the program's name. Throws CliError(Usage) naming what is wrong.
    explicit CommandLine(const QStringList& arguments);

    bool helpAsked = false;  // with `command` set: that command's help
    bool versionAsked = false;
    const Command* command = nullptr;
    QStringList arguments;  // after the command's name
    LinkSettings link;
    bool json = false;
    bool quiet = false;

    // The command's own options.
    bool IsSet(const char* option) const { return parser_.isSet(QString::fromLatin1(option)); }
    QString Value(const char* option) const { return parser_.value(QString::fromLatin1(option)); }
    // The option's whole number from `low` to `high`; `fallback` when it is not given.
    int Integer(const char* option, int low, int high, int fallback) const;
    // The option's number of seconds, above 0 and at most `high`; empty when it is not given.
    std::optional<double> Seconds(const char* option, double high) const;

private:
    QCommandLineParser parser_;
};

// The whole --help: commands, options, parameters with unit, range and caption, exit codes.
QString HelpText();
// One command's help: its arguments and options.
QString CommandHelpText(const Command& command);

}  // namespace bldcfg
