#pragma once
// The connection settings that "isp.ini" remembers from one run to the next: list positions of
// the port and the baud rate (-1 when nothing is selected), the port name typed in place of a
// selection, and the terminal number's text.

#include <string>

#include "settings/IniFile.h"

namespace bldcfg {

struct ConnectionSettings {
    int portIndex = 0;                 // position in this run's port list ("comnuber")
    // The name or device path typed when no port is selected ("comport"). Written only with
    // portIndex -1, where it stands in for the position that older readers take as none.
    std::string portName;
    int baudIndex = 3;                 // position in the baud-rate list, "9600" ("bps")
    std::string terminalNumber = "1";  // text of the terminal-number field ("rtuno")
};

// Missing keys and values that are no number give the defaults above.
ConnectionSettings ReadConnectionSettings(const IniFile& ini);
void WriteConnectionSettings(IniFile& ini, const ConnectionSettings& settings);

}  // namespace bldcfg
