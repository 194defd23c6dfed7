/*
 * Maps ConnectionSettings to and from two sections of an IniFile, reading each field with its
 * default when absent and writing every field back through the same section and key names.
 */
#include "settings/ConnectionSettings.h"

namespace bldcfg {
namespace {

const char* const CommSection = "通信参数";
const char* const TerminalSection = "终端地址";

}  // namespace

ConnectionSettings ReadConnectionSettings(const IniFile& ini) {
    const ConnectionSettings defaults;
    ConnectionSettings s;
    s.portIndex = ini.ReadInteger(CommSection, "comnuber", defaults.portIndex);
    // The typed name is read only when portIndex is negative, matching the write below; with a
    // stored list position it stays empty.
    if (s.portIndex < 0) s.portName = ini.ReadString(CommSection, "comport", "");
    s.baudIndex = ini.ReadInteger(CommSection, "bps", defaults.baudIndex);
    s.terminalNumber = ini.ReadString(TerminalSection, "rtuno", defaults.terminalNumber);
    return s;
}

void WriteConnectionSettings(IniFile& ini, const ConnectionSettings& settings) {
    ini.WriteInteger(CommSection, "comnuber", settings.portIndex);
    if (settings.portIndex < 0) ini.WriteString(CommSection, "comport", settings.portName);
    ini.WriteInteger(CommSection, "bps", settings.baudIndex);
    ini.WriteString(TerminalSection, "rtuno", settings.terminalNumber);
}

}  // namespace bldcfg
