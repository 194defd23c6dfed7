#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <algorithm>
#include <memory>
#include <optional>

#include "sim/VirtualDriver.h"
#include "ui/Application.h"
#include "ui/FirstPaintReport.h"
#include "ui/MainWindow.h"
#include "ui/MessageBox.h"

namespace {

// A virtual driver in this process, its settings kept in the user's configuration folder so
// that "保存EEPROM" survives a restart of the program.
std::unique_ptr<bldcfg::VirtualDriver> StartVirtualDriver() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(folder);
    bldcfg::VirtualDriverOptions options;
    options.driver.stateFile = QDir(folder).filePath(QStringLiteral("virtual-driver.state")).toStdString();
    return std::make_unique<bldcfg::VirtualDriver>(options);
}

// --help and --version are answered on the terminal before the window's application object
// exists, so that they work where no display can be opened. Qt's own options (-platform, -style)
// are unknown to the parser until that object has taken them out, and do not count.
bool AsksForHelpOrVersion(QCommandLineParser& parser, int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    parser.parse(arguments);
    const QStringList textOptions = {QStringLiteral("help"), QStringLiteral("help-all"), QStringLiteral("version")};
    return std::any_of(textOptions.begin(), textOptions.end(),
                       [&parser](const QString& option) { return parser.isSet(option); });
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationVersion(QStringLiteral(BLDCFG_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Configures and watches a brushless DC motor driver."));
    // "-platform" is one of Qt's options, not -p -l -a -t -f -o -r -m.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption simulate(QStringLiteral("simulate"),
                                      QStringLiteral("Start a virtual driver and offer its port."));
    parser.addOption(simulate);
    if (AsksForHelpOrVersion(parser, argc, argv)) {
        QCoreApplication terminalOnly(argc, argv);
        parser.process(terminalOnly);  // prints the text and ends the program
    }

    bldcfg::Application app(argc, argv);
    parser.process(app);

    std::unique_ptr<bldcfg::VirtualDriver> driver;
    if (parser.isSet(simulate)) {
        try {
            driver = StartVirtualDriver();
        } catch (const std::exception& error) {
            bldcfg::ShowMessageBox(nullptr, QMessageBox::Critical,
                                   QStringLiteral("虚拟驱动器无法启动: %1").arg(QString::fromStdString(error.what())));
            return 1;
        }
    }

    bldcfg::MainWindow window;
    if (driver) window.portList->OfferPort(QString::fromStdString(driver->DevicePath()));
    bldcfg::ReportFirstPaintIfAsked(window);
    window.show();
    return app.exec();
}
