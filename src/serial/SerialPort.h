#pragma once
// The serial component: one port over QSerialPort with the driver's fixed line settings
// (8 data bits, no parity, 1 stop bit, no flow control, DTR and RTS on). Received bytes are
// delivered from the event loop of the thread that owns the component as soon as they are read,
// one chunk per call of onReceived, and also inside nested event loops such as a modal box's.

#include <QByteArray>
#include <QSerialPort>
#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <utility>

#include "modbus/Seams.h"

namespace bldcfg {

// A port that would not open or take a rate. The message is the command line's, in English; the
// window words it in its own language from the reason, the port, the rate and the system's detail.
class SerialPortError : public std::runtime_error {
public:
    enum class Reason { NotFound, Busy, PermissionDenied, InvalidBaudRate, Other };
    SerialPortError(Reason reason, const std::string& message, QString port = {}, int baud = 0, QString detail = {})
        : std::runtime_error(message), reason_(reason), port_(std::move(port)), baud_(baud), detail_(std::move(detail)) {}
    Reason reason() const { return reason_; }
    const QString& port() const { return port_; }
    int baud() const { return baud_; }  // of a rate the open port refused; 0 for an open
    const QString& detail() const { return detail_; }

private:
    Reason reason_;
    QString port_;
    int baud_;
    QString detail_;
};

class SerialPort : public SerialLine {
public:
    SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    QString portName;    // "ttyUSB0", "/dev/ttyUSB0", "/dev/pts/3", "COM3"
    int baudRate = 9600;
    // Where the system keeps the links that name each adapter (ReturningDevice).
    QString byIdFolder = QStringLiteral("/dev/serial/by-id");
    // Received bytes, valid only during the call.
    std::function<void(const std::uint8_t* buffer, std::uint16_t length)> onReceived;
    // The device went away while the port was open (an adapter pulled out); the port has closed.
    std::function<void()> onDeviceLost;

    // Opens portName at baudRate; throws SerialPortError and leaves the port closed on failure.
    void Open();
    // Sets baudRate; an open port goes over to it at once and stays open. Throws SerialPortError,
    // and keeps baudRate, when the rate is refused.
    void SwitchBaudRate(int baud);
    // Closes the port; nothing happens when it is closed.
    void Close();
    bool IsOpen() const;
    // Whether the device file of portName is there; true where ports have no device file.
    bool DeviceExists() const;
    // The /dev/serial/by-id link of the device last opened; empty when it has none.
    const QString& ByIdLink() const { return byIdLink_; }

    bool WriteFrame(const std::uint8_t* data, std::uint16_t length) override;
    void DeliverReceived() override;

private:
    void WatchEventLoop();
    void DeliverWaiting();  // hands over what QSerialPort has read and not yet handed over
    void Deliver(const QByteArray& bytes);
    [[noreturn]] void ThrowOpenError();
    bool HungUp() const;  // the terminal was hung up: its device went away

    QSerialPort port_;
    bool watchingEventLoop_ = false;
    bool deviceGone_ = false;  // until the next opening
    QString byIdLink_;
};

}  // namespace bldcfg
