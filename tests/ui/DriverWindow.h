#pragma once
// The whole window against the virtual driver over a pseudo-terminal: its settings file in a
// folder of its own, its message boxes captured. Members go in reverse order: the capture, the
// window, then the driver.

#include <QLatin1String>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "UiTestSupport.h"
#include "sim/VirtualDriver.h"
#include "ui/MainWindow.h"

namespace bldcfg::testing {

struct DriverWindow {
    explicit DriverWindow(const VirtualDriverOptions& options = {})
        : driver(std::make_unique<VirtualDriver>(options)),
          window(std::make_unique<MainWindow>(dir.filePath("isp.ini"), [] { return QStringList(); })) {}

    // Opens the port on the driver's device, or on its link when it has one, as the operator does
    // first; false when it stays closed.
    bool OpenPort() {
        Find<PortBox>(window.get(), "portList")->setCurrentText(QString::fromStdString(driver->PortName()));
        Click(window.get(), "connectionButton");
        return Find<QPushButton>(window.get(), "connectionButton")->text() == MainWindow::PortOpenCaption;
    }
    // The text a control of the window shows, by its name.
    QString Shown(const char* name) const {
        return Find<QWidget>(window.get(), name)->property("text").toString();
    }

    QTemporaryDir dir;
    std::unique_ptr<VirtualDriver> driver;  // reset it to make the device vanish
    std::unique_ptr<MainWindow> window;
    MessageCapture messages;
};

}  // namespace bldcfg::testing
