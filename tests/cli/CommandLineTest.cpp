// The command line itself: usage errors, the help, the port list.
#include <QJsonArray>

#include "CliTestSupport.h"
#include "params/ParameterTable.h"

namespace bldcfg {
namespace {

using testing::CliOnDriver;
using testing::CliResult;
using testing::Contains;
using testing::RunCli;

// The arguments after the program name, and a piece of the message expected on stderr.
struct UsageCase {
    std::vector<std::string> args;
    const char* reason;  // part of the message on stderr
};

// /dev/null as the port gets a case past the "needs --port" check, so the error under test is the
// one reported. No case reaches a driver.
TEST(CommandLine, UsageErrorsExitWith1AndSayWhatIsWrong) {
    const UsageCase cases[] = {
        {{}, "no command given"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"read"}, "read needs --port"},
        {{"--port", "/dev/null", "read", "--verify"}, "--verify does not go with read"},
        {{"--port", "/dev/null", "get"}, "get needs NAME..."},
        {{"--port", "/dev/null", "download", "a.esp", "b.esp"}, "unexpected argument 'b.esp'"},
        {{"--port", "/dev/null", "--baud", "fast", "read"}, "--baud takes one of 1200, 2400, 4800, 9600, 19200, 38400, 56000, 57600, 115200, not 'fast'"},
        {{"--port", "/dev/null", "--baud", "1", "get", "model-code"}, "--baud takes one of"},
        {{"--port", "/dev/null", "monitor", "--duration", "nan"}, "--duration takes a number of seconds"},
        {{"--port", "/dev/null", "monitor", "--duration", "inf"}, "--duration takes a number of seconds"},
        {{"--port", "/dev/null", "--address", "0", "read"}, "--address takes a whole number from 1 to 247"},
        {{"--port", "/dev/null", "--retries", "-1", "read"}, "--retries takes"},
        {{"--port", "/dev/null", "--colour", "read"}, "Unknown option 'colour'"},
        {{"--port", "/dev/null", "get", "speed_limit"}, "unknown name 'speed_limit'"},
        {{"--port", "/dev/null", "set", "speed-limit"}, "'speed-limit' is not NAME=VALUE"},
        {{"--port", "/dev/null", "set", "feedback-speed=3"}, "feedback-speed is a monitored value"},
        {{"--port", "/dev/null", "monitor", "--duration", "0"}, "--duration takes a number of seconds"},
        {{"--port", "/dev/null", "monitor", "--channels", "feedback-speed,speed"}, "--channels: no channel 'speed'; the channels are adc-offset,"},
        {{"--port", "/dev/null", "monitor", "--channels", ""}, "--channels: no channel ''"},
        {{"--port", "/dev/null", "step", "--yes"}, "step needs --to RPM"},
        {{"--port", "/dev/null", "step", "--to", "500", "--from", "500", "--yes"}, "there is no step"},
        {{"--port", "/dev/null", "step", "--to", "39322", "--yes"}, "--to takes a whole number from 0 to 39321"},
        {{"--port", "/dev/null", "step", "--to", "500", "--duration", "61", "--yes"},
         "--duration takes a number of seconds above 0, at most 60, not '61'"},
    };
    // Each case runs in its own process. It must exit with 1, name the problem, and leave stdout
    // empty.
    for (const UsageCase& c : cases) {
        const CliResult result = RunCli(c.args);
        // The whole stderr text is attached to any failure of the three checks below.
        SCOPED_TRACE(result.err);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_TRUE(Contains(result.err, c.reason));
        EXPECT_TRUE(result.out.empty());
    }
}

// Help text goes to stdout and exits with 0.
TEST(CommandLine, HelpListsEveryParameterWithUnitRangeAndCaptionAndTheExitCodes) {
    const CliResult help = RunCli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const ParameterInfo& p : ParameterTable()) {
        SCOPED_TRACE(p.name);
        // A row starts with the name indented by two spaces and ends with a following space. A
        // name that only begins another name therefore does not match the longer one's row.
        const std::string name = std::string("  ") + p.name + " ";
        const std::size_t row = help.out.find(name);
        ASSERT_NE(row, std::string::npos);
        // Without a newline after the row, find gives npos and substr takes the rest of the text.
        const std::string line = help.out.substr(row, help.out.find('\n', row) - row);
        EXPECT_TRUE(Contains(line, p.unit));
        // The window's caption without its colon, and the English window's beside it.
        std::string chinese = p.caption;
        // Strips one trailing colon, ASCII or the three-byte full-width one. The size test keeps a
        // caption that is nothing but a colon.
        for (const std::string colon : {":", "："})
            if (chinese.size() > colon.size() && chinese.compare(chinese.size() - colon.size(), colon.size(), colon) == 0)
                chinese.resize(chinese.size() - colon.size());
        // The Chinese caption must be followed by " / ", with the English caption after it.
        EXPECT_TRUE(Contains(line, chinese + " / ")) << line;
        // Only settings show a range; monitored values have none.
        if (p.kind == ParameterKind::Setting) {
            EXPECT_TRUE(Contains(line, RangeText(p)));
        }
    }
    // Each exit code is listed with its meaning.
    for (const char* exitCode : {"0  success", "1  usage error", "2  no good reply", "3  verify or diff", "4  refused", "5  file error", "6  step ran"})
        EXPECT_TRUE(Contains(help.out, exitCode)) << exitCode;
    EXPECT_TRUE(Contains(help.out, "save-eeprom"));
}

// The fixture's virtual driver exists during the run. The test does not require its port to
// appear, only that both forms agree.
TEST_F(CliOnDriver, PortsNeedsNoPortAndListsWhatTheSystemReports) {
    const CliResult text = RunCli({"ports"});
    EXPECT_EQ(text.exitCode, 0);
    const CliResult json = RunCli({"ports", "--json"});
    ASSERT_EQ(json.exitCode, 0);
    const QJsonArray ports = testing::Json(json.out).value("ports").toArray();
    // Text form prints one line per port, so its newline count equals the number of JSON entries.
    EXPECT_EQ(static_cast<std::size_t>(ports.size()), static_cast<std::size_t>(std::count(text.out.begin(), text.out.end(), '\n')));
    // The trailing newline requires each name to end a line of the text form.
    for (const QJsonValue& port : ports) EXPECT_TRUE(Contains(text.out, port.toObject().value("name").toString().toStdString() + "\n"));
}

}  // namespace
}  // namespace bldcfg
