#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>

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

}  // namespace

int main(int argc, char** argv) {
    bldcfg::Application app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Configures and watches a brushless DC motor driver."));
    parser.addHelpOption();
    const QCommandLineOption simulate(QStringLiteral("simulate"),
                                      QStringLiteral("Start a virtual driver and offer its port."));
    parser.addOption(simulate);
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
