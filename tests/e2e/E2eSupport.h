#pragma once
// What the end-to-end tests share: the program's core wired to SerialPort, the master's line timer
// and the reopening of a vanished port as the main window wires them, an operator view that records instead of showing, and waits on the Qt
// event loop. Waits have generous deadlines and only guard against a hanging test; what a test
// asserts is the outcome, never how long it took.

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QString>
#include <QTest>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "fakes/Fakes.h"
#include "modbus/ModbusMaster.h"
#include "serial/PortReopener.h"
#include "serial/QtLineTimer.h"
#include "serial/SerialPort.h"
#include "ops/ConnectionRecovery.h"
#include "ops/commands/DriveCommands.h"
#include "ops/OperatorLink.h"
#include "ops/entry/ParameterEntry.h"
#include "ops/files/ParameterUpload.h"
#include "params/Registers.h"

namespace bldcfg::testing {

using namespace std::chrono_literals;

// The caption of the port toggle while the port is open.

// Runs the event loop until `done` holds; false when it did not within `deadline`.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = 5s) {
    return QTest::qWaitFor(done, static_cast<int>(deadline.count()));
}

// SerialPort as the core sees it, with every frame the core hands over recorded, and a hook that runs
// just before a frame leaves: a test can change the line or the driver at a chosen request.
class TappedLine : public SerialLine {
public:
    explicit TappedLine(SerialPort& port) : port_(port) {}

    std::vector<Bytes> sent;
    std::function<void(std::size_t number, const Bytes& frame)> beforeSend;  // number counts from 1

    bool WriteFrame(const std::uint8_t* data, std::uint16_t length) override {
        sent.emplace_back(data, data + length);
        if (beforeSend) beforeSend(sent.size(), sent.back());
        return port_.WriteFrame(data, length);
    }
    void DeliverReceived() override { port_.DeliverReceived(); }

private:
    SerialPort& port_;
};

// The core, its operations and the serial component, with slave address 1.
struct CoreOnPort {
    ParameterImage image{};
    FakeView view;  // records messages without a nested loop: a shown message never blocks
    SerialPort serialPort;
    TappedLine line{serialPort};
    QtLineTimer lineTimer;
    ModbusMaster master{line, lineTimer};
    OperatorLink link{master, image, view};
    DriveCommands commands{link, image, view};
    ParameterEntry entry{link, image, view};
    ParameterUpload upload{link, image, view};
    ConnectionRecovery recovery{master};
    PortReopener reopener{serialPort};

    CoreOnPort() {
        master.SetSlaveAddress(1);
        serialPort.onReceived = [this](const std::uint8_t* buffer, std::uint16_t length) {
            master.ReceiveBytes(buffer, length);
        };
        lineTimer.onExpired = [this] { master.TimerExpired(); };
        serialPort.onDeviceLost = [this] { recovery.DeviceLost(); };
        recovery.onLost = [this] { reopener.StartWaiting(); };
        reopener.onReopened = [this] {
            recovery.Reconnected(master.SlaveAddress(), static_cast<unsigned>(serialPort.baudRate));
        };
    }

    void Open(const std::string& port, unsigned baud = 115200) {
        serialPort.portName = QString::fromStdString(port);
        serialPort.baudRate = static_cast<int>(baud);
        serialPort.Open();
        master.SetBaudRate(baud);
    }

    void ReadAll() { commands.ReadDriver(false); }

    // Runs the event loop until the master is idle and nothing has been sent or shown for
    // `quiet`: from then on nothing happens unless the other side speaks unasked. False when the
    // core never came to rest within `deadline`.
    bool Settle(std::chrono::milliseconds quiet = 400ms, std::chrono::milliseconds deadline = 20s) {
        const auto activity = [this] {
            return line.sent.size() + view.messages.size() + view.gauge.size() + static_cast<std::size_t>(view.displays);
        };
        const QDeadlineTimer giveUp(static_cast<qint64>(deadline.count()));
        std::size_t seen = activity();
        QElapsedTimer still;
        still.start();
        while (!giveUp.hasExpired()) {
            QTest::qWait(20);
            if (activity() != seen || master.Busy()) {
                seen = activity();
                still.restart();
            } else if (still.elapsed() >= quiet.count()) {
                return true;
            }
        }
        return false;
    }
};

// A parameter file as the program saves it: the 32 words, each least significant byte first.
inline void WriteParameterFile(const std::filesystem::path& path, const ParameterImage& words) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    for (const std::uint16_t word : words) {
        const char bytes[2] = {static_cast<char>(word & 0xFF), static_cast<char>(word >> 8)};
        file.write(bytes, 2);
    }
}

// A file whose every uploaded setting differs from the driver's factory block, and whose
// skipped words (model code, status, live values) carry values the upload must not send.
inline ParameterImage UploadFileImage() {
    ParameterImage words{};
    words[ModelCode] = 0x0200;
    words[CurrentLimitGain] = 120;
    words[CurrentLimit] = 850;       // 8.5 A
    words[OverCurrentTime] = 75;
    words[AdcOffset] = 30000;
    words[SupplyVoltage] = 4800;
    words[SpeedKp] = 140;
    words[SpeedKi] = 35;
    words[CommandSpeed] = 999;
    words[FeedbackSpeed] = 998;
    words[HallState] = 5;
    words[InputState] = 0x3F;
    words[StatusWord] = SoftwareDisableBit;
    words[AnalogPwmMaxSpeed] = 4000;
    words[InternalSpeed] = 2500;
    words[MotorConfig] = 0x0208;
    words[InputMode] = 3;
    words[SpeedLimit] = 4500;
    words[AccelTime] = 25;
    words[DecelTime] = 15;
    for (std::size_t n = 0; n < SegmentCount; ++n) words[SegmentSpeed + n] = static_cast<std::uint16_t>(300 * (n + 1) + 7);
    words[AnalogInputVoltage] = 1234;
    words[FeedbackCurrent] = 321;
    words[SignalPolarity] = 0x0006;
    words[ThresholdSpeed] = 250;
    return words;
}

}  // namespace bldcfg::testing
