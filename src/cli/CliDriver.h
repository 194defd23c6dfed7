#pragma once
// One driver on one port for the command line: the core over SerialPort and the Qt timers, and a
// runner that starts an operation of the core and waits on a local event loop for its end. The
// commands send no request of their own: every exchange is an operation's.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

#include "cli/ExitCode.h"
#include "serial/QtLineTimer.h"
#include "serial/QtReplyTimer.h"
#include "serial/PortReopener.h"
#include "serial/QtSingleShotTimer.h"
#include "serial/SerialPort.h"
#include "ops/DriverCore.h"

namespace bldcfg {

struct LinkSettings {
    QString port;
    int baud = 9600;
    std::uint8_t address = 1;
    // The wait for each reply, unless the exchange's bytes alone take longer. Empty: the
    // master's own, which allows for the driver's turnaround too.
    std::optional<int> timeoutMs;
    int retries = 3;
};

class CliDriver : private OperatorView {
public:
    explicit CliDriver(const LinkSettings& settings);
    CliDriver(const CliDriver&) = delete;
    CliDriver& operator=(const CliDriver&) = delete;

    // Throws CliError(NoReply) with the system's reason when the port cannot be opened.
    void Open();

    DriverCore& Core() { return core_; }
    const ParameterImage& Image() const { return core_.image; }
    // How often a request without a good reply is sent again.
    Repetitions Retries() const { return {settings_.retries, nullptr}; }

    // Starts `operation`, handing it the end to report to, and waits for that end.
    OperationResult Run(const std::function<void(OperationEnd end)>& operation);
    // The same; an operation that got no good reply throws CliError(NoReply) naming what happened.
    OperationResult RunAnswered(const std::function<void(OperationEnd end)>& operation);
    // What happened to an operation that got no good reply, as RunAnswered says it.
    std::string FailureOf(const OperationResult& result) const;
    // That failure as the error that ends the command: exit code 2.
    CliError NoReplyError(const OperationResult& result) const;
    // The block read into the image.
    const ParameterImage& ReadBlock();

    // From now on, when the port's device goes away, the core's recovery is told, and the port
    // is reopened with its name and rate as soon as the device is back, as the window does; the
    // recovery's handlers follow it.
    void FollowLostDevice();

    // The gauge moved: the upload's progress.
    std::function<void()> onProgress;

private:
    // The command line has no boxes: each command tells its result itself.
    void ShowMessage(const OperatorText&) override {}
    void SetProgress(int) override {
        if (onProgress) onProgress();
    }
    void ShowImage() override {}
    void ShowSettings() override {}
    void AppendTransmitLog(const std::string&) override {}

    const LinkSettings settings_;
    SerialPort port_;
    QtLineTimer lineTimer_;
    QtReplyTimer searchTimer_;
    QtSingleShotTimer monitorWaitTimer_;
    QtSingleShotTimer recordFlushTimer_;
    DriverCore core_;
    PortReopener reopener_{port_};
};

}  // namespace bldcfg
