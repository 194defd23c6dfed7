#pragma once
// The program's core over the serial component and the master's line timer, wired as the main
// window wires them, with a view that only counts what the operator would have been shown.

#include <QEventLoop>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <string>

#include "modbus/ModbusMaster.h"
#include "serial/QtLineTimer.h"
#include "serial/SerialPort.h"
#include "ops/commands/DriveCommands.h"
#include "ops/OperatorLink.h"
#include "ops/files/ParameterUpload.h"
#include "params/Registers.h"

namespace bldcfg::bench {

// Runs `loop` until something quits it with 0; false when `progress` stood still for 5 s, which
// means the exchange broke down.
inline bool RunWhileProgressing(QEventLoop& loop, const std::function<int()>& progress) {
    int seen = -1;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        if (progress() == seen) loop.exit(1);
        seen = progress();
    });
    watch.start(5000);
    return loop.exec() == 0;
}

// Runs the event loop for `milliseconds` without a pause: QTest::qWait sleeps 10 ms whenever no
// event is waiting, which would hold back every read the line has not answered yet.
inline void RunFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

struct CountingView : OperatorView {
    int messages = 0;  // a time-out, a damaged echo or a failed verification: the measurement is void
    std::string lastMessage;
    int displays = 0;  // block reads processed
    void ShowMessage(const OperatorText& text) override {
        ++messages;
        lastMessage = text.Chinese();
    }
    void SetProgress(int) override {}
    void ShowImage() override { ++displays; }
    void ShowSettings() override {}
    void AppendTransmitLog(const std::string&) override {}
};

// The serial component as the master sees it, telling each frame as it goes to the device.
class WatchedPort : public SerialLine {
public:
    explicit WatchedPort(SerialPort& port, std::function<void(const std::uint8_t*)>& onWritten)
        : port_(port), onWritten_(onWritten) {}
    bool WriteFrame(const std::uint8_t* data, std::uint16_t length) override {
        const bool taken = port_.WriteFrame(data, length);
        if (taken && onWritten_) onWritten_(data);
        return taken;
    }
    void DeliverReceived() override { port_.DeliverReceived(); }

private:
    SerialPort& port_;
    std::function<void(const std::uint8_t*)>& onWritten_;
};

struct CoreOnPort {
    ParameterImage image{};
    CountingView view;
    SerialPort serialPort;
    // Each frame the port took, as it goes to the device.
    std::function<void(const std::uint8_t* frame)> onFrameWritten;
    WatchedPort line{serialPort, onFrameWritten};
    QtLineTimer lineTimer;
    ModbusMaster master{line, lineTimer};
    OperatorLink link{master, image, view};
    DriveCommands commands{link, image, view};
    ParameterUpload upload{link, image, view};

    // Run around each received chunk's pass through the assembler.
    std::function<void()> beforeChunk;
    std::function<void()> afterChunk;

    CoreOnPort() {
        master.SetSlaveAddress(1);
        serialPort.onReceived = [this](const std::uint8_t* buffer, std::uint16_t length) {
            if (beforeChunk) beforeChunk();
            master.ReceiveBytes(buffer, length);
            if (afterChunk) afterChunk();
        };
        lineTimer.onExpired = [this] { master.TimerExpired(); };
    }

    void Open(const std::string& port, unsigned baud = 115200) {
        serialPort.portName = QString::fromStdString(port);
        serialPort.baudRate = static_cast<int>(baud);
        serialPort.Open();
        master.SetBaudRate(baud);
    }
};

}  // namespace bldcfg::bench
