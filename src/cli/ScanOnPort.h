#pragma once
// The driver scan over the serial component and the Qt reply timer, wired as a program wires it:
// the port's received bytes and the timer's expiries go to the scan, and the scan switches the
// open port from rate to rate. The scan command, the end-to-end tests and the scan benchmark run it.

#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "cli/StopSignals.h"
#include "serial/QtReplyTimer.h"
#include "serial/SerialPort.h"
#include "ops/search/DriverScan.h"
#include "ops/search/ScanPlan.h"

namespace bldcfg {

struct ScanOnPort {
    SerialPort serialPort;
    QtReplyTimer replyTimer;
    DriverScan scan{serialPort, replyTimer};
    std::string portError;  // why the port refused a rate
    std::size_t bytesReceived = 0;

    ScanOnPort() {
        serialPort.onReceived = [this](const std::uint8_t* bytes, std::uint16_t length) {
            bytesReceived += length;
            scan.ReceiveBytes(bytes, length);
        };
        replyTimer.onExpired = [this] { scan.ReplyTimerExpired(); };
        scan.setBaudRate = [this](unsigned baud) {
            try {
                serialPort.SwitchBaudRate(static_cast<int>(baud));
                return true;
            } catch (const SerialPortError& error) {
                portError = error.what();
                return false;
            }
        };
    }

    // At any rate: the scan sets the rate of each probe.
    void Open(const std::string& port) {
        serialPort.portName = QString::fromStdString(port);
        serialPort.Open();
    }

    // Runs the event loop until the scan of `plan` has ended. A stop request (StopSignals) stops
    // the scan, and so does `deadline`: a guard against a hanging run, not a measurement.
    ScanEnd Run(const ScanPlan& plan, std::optional<std::chrono::milliseconds> deadline = std::nullopt) {
        QEventLoop loop;
        std::optional<ScanEnd> end;
        scan.onFinished = [&](ScanEnd how) {
            end = how;
            loop.quit();
        };
        QuitOnStop(loop);
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
        if (deadline) guard.start(*deadline);
        scan.Start(plan);
        // A scan may end inside Start; the loop quits early only to stop it.
        while (!end) {
            if (!StopRequested()) loop.exec();
            scan.Stop();
        }
        scan.onFinished = nullptr;
        return *end;
    }
};

}  // namespace bldcfg
