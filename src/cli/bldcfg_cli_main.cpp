// bldcfg-cli: the driver's configuration from the command line, for production lines and test
// benches. QtCore and QtSerialPort only: it starts without a display.

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

#include "cli/CommandContext.h"
#include "cli/CommandLine.h"

int main(int argc, char** argv) {
    using namespace bldcfg;
    // Qt's own event dispatcher: nothing here shares a glib loop, and it starts and wakes faster.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB")) qputenv("QT_NO_GLIB", "1");
    // A closed pipe is told as a failed write, exit 5, not by a signal that kills the program.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bldcfg-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BLDCFG_VERSION));
    try {
        const CommandLine line(QCoreApplication::arguments());
        if (line.helpAsked || line.versionAsked) {
            const QString text = !line.helpAsked ? QStringLiteral("bldcfg-cli " BLDCFG_VERSION "\n")
                                 : line.command   ? CommandHelpText(*line.command)
                                                  : HelpText();
            std::fputs(text.toUtf8().constData(), stdout);
            return 0;
        }
        const Output output(line.json, line.quiet);
        CommandContext context(line, output);
        return static_cast<int>(line.command->run(context));
    } catch (const CliError& error) {
        Output::Warn(QString::fromStdString(error.what()));
        if (error.code() == ExitCode::Usage) Output::Warn(QStringLiteral("try 'bldcfg-cli --help'"));
        return static_cast<int>(error.code());
    }
}
