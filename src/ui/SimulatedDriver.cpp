/*
 * Starts the in-process virtual driver for simulated runs and offers its device path in the
 * window's port list.
 */
#include "ui/SimulatedDriver.h"

#include <QDir>

#include "ui/MainWindow.h"

namespace bldcfg {

std::unique_ptr<VirtualDriver> StartVirtualDriver(const QString& stateFolder) {
    // The folder is made first so the state file can live inside it; mkpath succeeds if the folder
    // already exists.
    QDir().mkpath(stateFolder);
    VirtualDriverOptions options;
    options.line.baud = 9600;
    options.driver.stateFile = QDir(stateFolder).filePath(QStringLiteral("virtual-driver.state")).toStdString();
    return std::make_unique<VirtualDriver>(options);
}

void OfferVirtualDriver(MainWindow& window, const VirtualDriver& driver) {
    window.OfferPort(QString::fromStdString(driver.DevicePath()));
}

}  // namespace bldcfg
