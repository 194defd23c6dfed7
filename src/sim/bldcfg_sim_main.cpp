// bldcfg-sim: the virtual driver as a program of its own. Prints the device path, then serves
// until SIGINT, SIGTERM or SIGHUP; tells each collision on the line on standard error.

#include <signal.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "sim/SimCommandLine.h"
#include "sim/VirtualDriver.h"

int main(int argc, char** argv) {
    using namespace bldcfg;
    SimCommandLine commandLine;
    try {
        commandLine = ParseSimCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& error) {
        std::cerr << "bldcfg-sim: " << error.what() << "\nTry 'bldcfg-sim --help'.\n";
        return 2;
    }
    if (commandLine.help) {
        std::cout << SimUsage();
        return 0;
    }
    if (commandLine.version) {
        std::cout << "bldcfg-sim " BLDCFG_VERSION "\n";
        return 0;
    }

    // Blocked before the server thread exists, so that only sigwait below receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    commandLine.options.line.log = [](const std::string& collision) {
        std::cerr << "bldcfg-sim: " << collision << std::endl;
    };
    try {
        VirtualDriver driver(commandLine.options);
        std::cout << driver.DevicePath() << std::endl;
        if (!driver.Server().LinkPath().empty())
            std::cerr << "bldcfg-sim: " << driver.Server().LinkPath() << " -> " << driver.DevicePath() << '\n';
        int received = 0;
        sigwait(&stopSignals, &received);
    } catch (const std::exception& error) {
        std::cerr << "bldcfg-sim: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
