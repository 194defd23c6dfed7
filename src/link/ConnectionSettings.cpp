/*
 * Moves the connection settings between an IniFile and a ConnectionSettings: three keys over two
 * sections, written back under the same names they are read from.
 */
#include "link/ConnectionSettings.h"

namespace bldcfg {
namespace {

const char* const CommSection = "通信参数";
const char* const TerminalSection = "终端地址";

}  // namespace

ConnectionSettings ReadConnectionSettings(const IniFile& ini) {
    // A default-constructed instance supplies the value for each key the file lacks.
    const ConnectionSettings defaults;
    ConnectionSettings s;
    s.comnuber = ini.ReadInteger(CommSection, "comnuber", defaults.comnuber);
    s.bps = ini.ReadInteger(CommSection, "bps", defaults.bps);
    s.rtuno = ini.ReadString(TerminalSection, "rtuno", defaults.rtuno);
    return s;
}

void WriteConnectionSettings(IniFile& ini, const ConnectionSettings& settings) {
    ini.WriteInteger(CommSection, "comnuber", settings.comnuber);
    ini.WriteInteger(CommSection, "bps", settings.bps);
    ini.WriteString(TerminalSection, "rtuno", settings.rtuno);
}

}  // namespace bldcfg
