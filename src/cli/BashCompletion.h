#pragma once
// The bash completion of bldcfg-cli, made from its command table, its common options and the
// parameter table, so that a new command, option or parameter completes without a second list.

#include <string>

namespace bldcfg {

// The script, for /usr/share/bash-completion/completions/bldcfg-cli.
std::string BashCompletionScript();

}  // namespace bldcfg
