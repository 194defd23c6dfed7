// Prints bldcfg-cli's bash completion; run by the build to make the installed file.

#include <cstdio>

#include "cli/BashCompletion.h"

int main() {
    const std::string script = bldcfg::BashCompletionScript();
    return std::fwrite(script.data(), 1, script.size(), stdout) == script.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
