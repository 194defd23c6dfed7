#include "serial/SerialPort.h"

#include "serial/ReturningDevice.h"

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QFileInfo>

#include <algorithm>
#include <limits>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <unistd.h>
#endif

namespace bldcfg {
namespace {

// The device file behind a port name, as QSerialPort resolves it: a bare name lives in /dev.
QString DeviceFile(const QString& portName) {
#ifdef Q_OS_UNIX
    if (!portName.startsWith(QLatin1Char('/')) && !portName.startsWith(QLatin1String("./")) &&
        !portName.startsWith(QLatin1String("../")))
        return QLatin1String("/dev/") + portName;
#endif
    return portName;
}

}  // namespace

SerialPort::SerialPort() {
    QObject::connect(&port_, &QSerialPort::readyRead, &port_, [this] { DeliverWaiting(); });
    // A device that goes away while open (an adapter pulled out) fails every write with a
    // resource error, and QSerialPort retries the unsent bytes at every turn of the event loop,
    // taking a whole core. Its terminal, hung up, also reads as end of file, which QSerialPort
    // reports as a read error, again at every turn. The port is closed instead, outside
    // QSerialPort's own handler; requests then go nowhere, as on a closed port, and onDeviceLost
    // tells the owner.
    QObject::connect(&port_, &QSerialPort::errorOccurred, &port_, [this](QSerialPort::SerialPortError error) {
        const bool gone = error == QSerialPort::ResourceError || (error == QSerialPort::ReadError && HungUp());
        if (!gone || deviceGone_) return;
        deviceGone_ = true;
        QMetaObject::invokeMethod(
            &port_, [this] {
                if (!deviceGone_ || !port_.isOpen()) return;  // reopened or closed meanwhile
                port_.close();
                if (onDeviceLost) onDeviceLost();
            },
            Qt::QueuedConnection);
    });
}

void SerialPort::Open() {
    Close();
    if (portName.trimmed().isEmpty())
        throw SerialPortError(SerialPortError::Reason::NotFound, "Error opening serial port: no port selected");
    if (baudRate <= 0)
        throw SerialPortError(SerialPortError::Reason::InvalidBaudRate,
                              "Error opening serial port " + portName.toStdString() + ": invalid baud rate " +
                                  std::to_string(baudRate),
                              portName);
    port_.setPortName(portName);
    port_.setBaudRate(baudRate);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::NoParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    if (!port_.open(QIODevice::ReadWrite)) ThrowOpenError();
    // A pseudo-terminal has no modem lines and refuses them with "Inappropriate ioctl for
    // device"; the port works all the same.
    port_.setDataTerminalReady(true);
    port_.setRequestToSend(true);
    // Bytes the system kept from before the opening (a reply to the last request of the previous
    // session, which a pseudo-terminal holds until the next open) would be taken for the reply
    // to the first request.
    port_.clear(QSerialPort::Input);
    port_.clearError();
    deviceGone_ = false;
#ifdef Q_OS_UNIX
    byIdLink_ = ByIdLinkOf(DeviceFile(portName), byIdFolder);
#endif
    WatchEventLoop();
}

// QSerialPort does not emit readyRead again while a slot of it runs. When the receiver opens a
// modal box, bytes that come while its nested loop runs stay in QSerialPort's buffer
// unannounced; they are handed over at the next turn of whichever loop runs, which the event
// dispatcher announces. Outside such a loop the buffer is always empty and the check is all.
void SerialPort::WatchEventLoop() {
    if (watchingEventLoop_) return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(port_.thread());
    if (!dispatcher) return;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &port_, [this] { DeliverWaiting(); });
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &port_, [this] { DeliverWaiting(); });
    watchingEventLoop_ = true;
}

void SerialPort::ThrowOpenError() {
    const QSerialPort::SerialPortError error = port_.error();
    const std::string prefix = "Error opening serial port " + portName.toStdString() + ": ";
    const QString systemDetail = port_.errorString();
    const std::string detail = systemDetail.toStdString();
    port_.clearError();
    SerialPortError::Reason reason = SerialPortError::Reason::Other;
    std::string message = detail;
    if (error == QSerialPort::DeviceNotFoundError) {
        reason = SerialPortError::Reason::NotFound;
        message = "the port does not exist";
    } else if (error == QSerialPort::PermissionError) {
        // Qt reports a port held by another program and a device we may not open alike; a
        // device file that we may read and write must be held by someone else. Serial devices
        // belong to the group dialout, whose members may open them.
        const QFileInfo device(DeviceFile(portName));
        if (device.exists() && !(device.isReadable() && device.isWritable())) {
            reason = SerialPortError::Reason::PermissionDenied;
            message = "permission denied (" + detail +
                      "); add the user to the group dialout (sudo usermod -aG dialout $USER) and log in again";
        } else {
            reason = SerialPortError::Reason::Busy;
            message = "the port is busy, another program holds it (" + detail + ")";
        }
    }
    throw SerialPortError(reason, prefix + message, portName, 0, systemDetail);
}

void SerialPort::SwitchBaudRate(int baud) {
    const std::string failure = "Error setting serial port " + portName.toStdString() + " to " + std::to_string(baud) + " baud: ";
    if (baud <= 0)
        throw SerialPortError(SerialPortError::Reason::InvalidBaudRate, failure + "invalid baud rate", portName, baud);
    if (port_.isOpen() && !port_.setBaudRate(baud)) {
        const QString detail = port_.errorString();
        port_.clearError();
        throw SerialPortError(SerialPortError::Reason::Other, failure + detail.toStdString(), portName, baud, detail);
    }
    baudRate = baud;
}

void SerialPort::Close() {
    if (port_.isOpen()) port_.close();
}

bool SerialPort::IsOpen() const { return port_.isOpen(); }

bool SerialPort::HungUp() const {
#ifdef Q_OS_UNIX
    pollfd device{static_cast<int>(port_.handle()), POLLIN, 0};
    return ::poll(&device, 1, 0) > 0 && (device.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
    return false;
#endif
}

bool SerialPort::DeviceExists() const {
#ifdef Q_OS_UNIX
    return QFileInfo::exists(DeviceFile(portName));  // a link to a removed device counts as gone
#else
    return true;
#endif
}

bool SerialPort::WriteFrame(const std::uint8_t* data, std::uint16_t length) {
    if (!port_.isOpen()) return false;
    const char* bytes = reinterpret_cast<const char*>(data);
    qint64 sent = 0;
#ifdef Q_OS_UNIX
    // QSerialPort would only queue the frame and write it at the next turn of the event loop, a
    // wake-up later. With nothing queued before it, the frame goes to the device at once; what
    // the device does not take, and a device that fails, is left to QSerialPort as before.
    if (port_.bytesToWrite() == 0) {
        const ssize_t n = ::write(port_.handle(), bytes, length);
        if (n > 0) sent = n;
    }
#endif
    if (sent == length) return true;
    return port_.write(bytes + sent, length - sent) == length - sent;
}

// The device is asked only when it has bytes: QSerialPort reports a wait that finds none as an
// error of the port.
void SerialPort::DeliverReceived() {
    if (!port_.isOpen()) return;
#ifdef Q_OS_UNIX
    pollfd device{static_cast<int>(port_.handle()), POLLIN, 0};
    if (::poll(&device, 1, 0) > 0 && (device.revents & POLLIN) != 0) port_.waitForReadyRead(0);
#endif
    DeliverWaiting();
}

void SerialPort::DeliverWaiting() {
    if (port_.bytesAvailable() > 0) Deliver(port_.readAll());
}

void SerialPort::Deliver(const QByteArray& bytes) {
    constexpr qsizetype largestChunk = std::numeric_limits<std::uint16_t>::max();
    for (qsizetype offset = 0; offset < bytes.size(); offset += largestChunk) {
        const auto length = static_cast<std::uint16_t>(std::min(largestChunk, bytes.size() - offset));
        if (onReceived) onReceived(reinterpret_cast<const std::uint8_t*>(bytes.constData()) + offset, length);
    }
}

}  // namespace bldcfg
