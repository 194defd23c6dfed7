#pragma once
// The serial component Comm1: one port over QSerialPort with the driver's fixed line settings
// (8 data bits, no parity, 1 stop bit, no flow control, DTR and RTS on). Received bytes are
// delivered from the event loop of the thread that owns the component as soon as they are read,
// one chunk per call of OnReceiveData, and also inside nested event loops such as a modal box's.

#include <QByteArray>
#include <QSerialPort>
#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>

#include "link/Seams.h"

namespace bldcfg {

class ECommsError : public std::runtime_error {
public:
    enum class Reason { NotFound, Busy, PermissionDenied, Other };
    ECommsError(Reason reason, const std::string& message) : std::runtime_error(message), reason_(reason) {}
    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

class TComm : public SerialLine {
public:
    TComm();
    TComm(const TComm&) = delete;
    TComm& operator=(const TComm&) = delete;

    QString CommName;    // "ttyUSB0", "/dev/ttyUSB0", "/dev/pts/3", "COM3"
    int BaudRate = 9600;
    // Received bytes, valid only during the call.
    std::function<void(const std::uint8_t* buffer, std::uint16_t length)> OnReceiveData;

    // Opens CommName at BaudRate; throws ECommsError and leaves the port closed on failure.
    void StartComm();
    // Closes the port; nothing happens when it is closed.
    void StopComm();
    bool IsOpen() const;

    bool WriteCommData(const std::uint8_t* data, std::uint16_t length) override;

private:
    void WatchEventLoop();
    void DeliverWaiting();  // hands over what QSerialPort has read and not yet handed over
    void Deliver(const QByteArray& bytes);
    [[noreturn]] void ThrowOpenError();

    QSerialPort port_;
    bool watchingEventLoop_ = false;
};

}  // namespace bldcfg
