/*
 * Builds the bash completion script for bldcfg-cli as one string from the command table, the
 * common options, the parameter table, the monitor channels and the scan baud rates, so
 * completions follow those tables. The helpers turn word lists into space-separated candidate
 * lists or "|"-joined case patterns, and Branch wraps each pattern in a case arm. The script takes
 * the command to be the first earlier word that names one. It then completes the value after a
 * value-taking option, offers options when the word begins with "-", and otherwise offers
 * arguments chosen by command.
 */
#include "cli/BashCompletion.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "cli/Commands.h"
#include "cli/ValueReport.h"
#include "ops/search/ScanPlan.h"
#include "params/ParameterTable.h"

namespace bldcfg {
namespace {

std::string Joined(const std::vector<std::string>& words, const char* separator = " ") {
    std::string text;
    // No separator comes before the first word, and an empty first word leaves text empty, so the
    // word after it also gets none.
    for (const std::string& word : words) text += (text.empty() ? "" : separator) + word;
    return text;
}

std::vector<std::string> OptionWords(const std::vector<OptionSpec>& options) {
    std::vector<std::string> words;
    for (const OptionSpec& option : options) words.push_back(std::string("--") + option.name);
    return words;
}

// The options of all tables that `pick` picks, once each, as a case pattern: "--csv|--port".
std::string OptionPattern(const std::function<bool(const OptionSpec&)>& pick) {
    std::vector<std::string> names;
    auto add = [&](const OptionSpec& option) {
        const std::string name = std::string("--") + option.name;
        // An option shared by several commands enters the pattern once, in first-seen order, with
        // the common options first.
        if (pick(option) && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    };
    for (const OptionSpec& option : CommonOptions()) add(option);
    for (const Command& command : Commands())
        for (const OptionSpec& option : command.options) add(option);
    return Joined(names, "|");
}

// The commands whose arguments read `arguments` in the help, as a case pattern.
std::string CommandPattern(const std::string& arguments) {
    std::vector<std::string> names;
    for (const Command& command : Commands())
        if (command.arguments == arguments) names.push_back(command.name);
    return Joined(names, "|");
}

// A case branch, left out when no word matches it.
std::string Branch(const std::string& pattern, const std::string& action) {
    // An empty pattern would give an arm starting with ")", which bash rejects as a syntax error.
    return pattern.empty() ? std::string() : "        " + pattern + ") " + action + " ;;\n";
}

std::string Candidates(const std::string& words) { return "COMPREPLY=($(compgen -W \"" + words + "\" -- \"$cur\"))"; }

}  // namespace

std::string BashCompletionScript() {
    std::vector<std::string> commands, names, settings;
    for (const Command& command : Commands()) commands.push_back(command.name);
    const std::string commandWords = Joined(commands);
    // Added after commandWords is taken, so the command scan recognises help, but "help" then
    // offers only the real command names.
    commands.push_back("help");  // help COMMAND
    for (const ParameterInfo& parameter : ParameterTable()) {
        names.push_back(parameter.name);
        if (parameter.kind == ParameterKind::Setting) settings.push_back(std::string(parameter.name) + "=");
    }
    std::vector<std::string> channels;
    for (const ParameterInfo* channel : MonitorChannels()) channels.push_back(channel->name);
    // A sorted copy, so --baud offers rates in ascending order whatever order the scan list has.
    std::vector<unsigned> ascending = ScanBaudRates;
    std::sort(ascending.begin(), ascending.end());
    std::vector<std::string> rates;
    for (unsigned baud : ascending) rates.push_back(std::to_string(baud));

    std::string commandOptions;
    for (const Command& command : Commands())
        if (!command.options.empty())
            commandOptions += Branch(command.name, "options+=\" " + Joined(OptionWords(command.options)) + "\"");

    const std::string fileOptions = OptionPattern([](const OptionSpec& o) { return std::string(o.valueName) == "FILE"; });
    // Every option that takes a value, FILE ones included. Its arm returns with no candidates, so
    // option names are not offered where a value is expected.
    const std::string valueOptions = OptionPattern([](const OptionSpec& o) { return *o.valueName != '\0'; });
    // Bash takes the first matching case arm, so the --port, --baud, --channels and file arms win
    // over the general value arm for options in both. For --channels with cur "a,b,c", last is "c"
    // and the prefix "a,b," is put back before each completed channel. NAME=VALUE completions use
    // nospace so the value can follow "=" directly.
    return "# bash completion for bldcfg-cli: commands, options, parameter names and serial ports.\n"
           "_bldcfg_cli() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    local command='' word\n"
           "    for word in \"${COMP_WORDS[@]:1:COMP_CWORD-1}\"; do\n"
           "        case \" " + Joined(commands) + " \" in *\" $word \"*) command=$word; break ;; esac\n"
           "    done\n"
           "    case $prev in\n" +
           Branch("--port", Candidates("$(\"${COMP_WORDS[0]}\" ports 2>/dev/null)") + "; return") +
           Branch("--baud", Candidates(Joined(rates)) + "; return") +
           // A list: the name after the last comma is completed.
           Branch("--channels", "local last=${cur##*,}; COMPREPLY=($(compgen -P \"${cur%\"$last\"}\" -W \"" +
                                    Joined(channels) + "\" -- \"$last\")); return") +
           Branch(fileOptions, "compopt -o filenames 2>/dev/null; COMPREPLY=($(compgen -f -- \"$cur\")); return") +
           Branch(valueOptions, "return") +
           "    esac\n"
           "    local options=\"" + Joined(OptionWords(CommonOptions())) + "\"\n"
           "    case $command in\n" + commandOptions +
           "    esac\n"
           "    if [[ $cur == -* ]]; then\n"
           "        " + Candidates("$options") + "\n"
           "        return\n"
           "    fi\n"
           "    case $command in\n" +
           Branch("''", Candidates(Joined(commands))) +
           Branch("help", Candidates(commandWords)) +
           Branch(CommandPattern("NAME..."), Candidates(Joined(names))) +
           Branch(CommandPattern("NAME=VALUE..."), "compopt -o nospace 2>/dev/null; " + Candidates(Joined(settings))) +
           Branch(CommandPattern("FILE.esp"),
                  "compopt -o filenames 2>/dev/null; "
                  "COMPREPLY=($(compgen -f -X '!*.esp' -- \"$cur\") $(compgen -d -- \"$cur\"))") +
           "    esac\n"
           "}\n"
           "complete -F _bldcfg_cli bldcfg-cli\n";
}

}  // namespace bldcfg
