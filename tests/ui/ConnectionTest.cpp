#include <QLineEdit>
#include <QPushButton>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include <vector>

#include "UiTestSupport.h"
#include "serial/SerialPort.h"
#include "ui/MainWindow.h"

namespace bldcfg {
using testing::Find;
using testing::Click;

// The serial component on a pseudo-terminal, and the open/close toggle of the main window.
class ConnectionTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<MainWindow> MakeWindow(const QString& port) const {
        auto window = std::make_unique<MainWindow>(dir.filePath("isp.ini"), [] { return QStringList(); });
        Find<PortBox>(window.get(), "portList")->ShowUnselectedText(port);
        return window;
    }

private slots:
    void PortSendsAndReceivesWholeFrames() {
        testing::PseudoTerminal pty;
        QVERIFY(pty.IsValid());
        SerialPort port;
        const std::uint8_t frame[] = {0x01, 0x06, 0x80, 0x02, 0x00, 0x00, 0x00, 0x0A};
        QVERIFY(!port.WriteFrame(frame, sizeof frame));  // closed: nothing sent
        port.Close();                                    // closed: quiet

        QByteArray received;
        port.onReceived = [&](const std::uint8_t* buffer, std::uint16_t length) {
            received.append(reinterpret_cast<const char*>(buffer), length);
        };
        port.portName = pty.SlavePath();
        port.baudRate = 19200;
        port.Open();  // DTR and RTS, which a pseudo-terminal refuses, do not fail the open
        QVERIFY(port.IsOpen());
        QVERIFY(port.WriteFrame(frame, sizeof frame));
        QCOMPARE(pty.Read(sizeof frame), QByteArray(reinterpret_cast<const char*>(frame), sizeof frame));

        const QByteArray reply("\x01\x00\x03\xFF", 4);  // a zero byte passes like any other
        QVERIFY(pty.Write(reply));
        QTRY_COMPARE(received, reply);
        port.Close();
        QVERIFY(!port.IsOpen());
    }

    // Frames handed over faster than the device takes them still leave whole and in order: the
    // part the device refuses waits in the port's queue, and later frames queue behind it even
    // when the device has room again before the queue has been sent.
    void FramesLeaveWholeAndInOrderWhenTheDeviceIsFull() {
        testing::PseudoTerminal pty;
        QVERIFY(pty.IsValid());
        SerialPort port;
        port.portName = pty.SlavePath();
        port.Open();
        QByteArray expected;
        const auto send = [&](int frames) {
            for (int n = 0; n < frames; ++n) {
                std::uint8_t frame[200];
                for (std::size_t i = 0; i < sizeof frame; ++i) frame[i] = static_cast<std::uint8_t>(expected.size() / 200 + i);
                QVERIFY(port.WriteFrame(frame, sizeof frame));
                expected.append(reinterpret_cast<const char*>(frame), sizeof frame);
            }
        };
        send(400);  // 80 kB, more than the pseudo-terminal holds unread
        QByteArray received = pty.ReadWaiting(32 * 1024);
        send(10);
        received += pty.Read(static_cast<int>(expected.size() - received.size()));
        QCOMPARE(received, expected);
    }

    // A receiver that shows a modal box runs a nested event loop; bytes arriving meanwhile are
    // delivered inside it, after the chunk being handled.
    // Both kinds of nested loop: events processed in turn, and a loop of its own as a modal
    // box runs it.
    void BytesArriveInsideANestedEventLoop_data() {
        QTest::addColumn<bool>("modalLoop");
        QTest::newRow("processEvents") << false;
        QTest::newRow("QEventLoop::exec") << true;
    }
    void BytesArriveInsideANestedEventLoop() {
        QFETCH(bool, modalLoop);
        testing::PseudoTerminal pty;
        QVERIFY(pty.IsValid());
        SerialPort port;
        QByteArrayList chunks;
        int chunksSeenInsideFirst = 0;
        QEventLoop nested;
        port.onReceived = [&](const std::uint8_t* buffer, std::uint16_t length) {
            chunks << QByteArray(reinterpret_cast<const char*>(buffer), length);
            if (chunks.size() == 2) nested.quit();
            if (chunks.size() != 1) return;
            pty.Write("B");
            if (modalLoop) {
                QTimer::singleShot(5000, &nested, &QEventLoop::quit);
                nested.exec();
            } else {
                const QDeadlineTimer deadline(5000);
                while (chunks.size() < 2 && !deadline.hasExpired())
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            }
            chunksSeenInsideFirst = static_cast<int>(chunks.size());
        };
        port.portName = pty.SlavePath();
        port.Open();
        QVERIFY(pty.Write("A"));
        QTRY_COMPARE(chunksSeenInsideFirst, 2);
        QCOMPARE(chunks, (QByteArrayList{"A", "B"}));
    }

    // A receiver that throws is reported by the application's error handler, and the port goes
    // on delivering what comes next.
    void ReceiverExceptionIsReportedAndLaterBytesStillArrive() {
        testing::PseudoTerminal pty;
        QVERIFY(pty.IsValid());
        testing::MessageCapture messages;
        SerialPort port;
        QByteArrayList chunks;
        port.onReceived = [&](const std::uint8_t* buffer, std::uint16_t length) {
            chunks << QByteArray(reinterpret_cast<const char*>(buffer), length);
            if (chunks.size() == 1) throw std::runtime_error("receiver failed");
        };
        port.portName = pty.SlavePath();
        port.Open();
        QVERIFY(pty.Write("A"));
        QTRY_COMPARE(messages.shown.size(), std::size_t(1));
        QCOMPARE(messages.shown[0].text, QStringLiteral("receiver failed"));
        QVERIFY(pty.Write("B"));
        QTRY_COMPARE(chunks, (QByteArrayList{"A", "B"}));
    }

    // A hung-up terminal reads as end of file, and a write to it fails: either way the port
    // closes itself once and says so, instead of QSerialPort retrying at every turn of the loop.
    void HungUpTerminalClosesThePortOnce_data() {
        QTest::addColumn<bool>("writing");
        QTest::newRow("idle") << false;
        QTest::newRow("writing") << true;
    }
    void HungUpTerminalClosesThePortOnce() {
        QFETCH(bool, writing);
        testing::PseudoTerminal pty;
        QVERIFY(pty.IsValid());
        SerialPort port;
        int losses = 0;
        port.onDeviceLost = [&] { ++losses; };
        port.portName = pty.SlavePath();
        port.Open();
        pty.HangUp();
        const std::uint8_t frame[] = {0x01, 0x03, 0x80, 0x00, 0x00, 0x20, 0x6D, 0xD2};
        if (writing) port.WriteFrame(frame, sizeof frame);
        QTRY_COMPARE(losses, 1);
        QVERIFY(!port.IsOpen());
        QTest::qWait(50);
        QCOMPARE(losses, 1);
    }

    void OpenErrorsTellMissingFromBusy() {
        testing::PseudoTerminal pty;
        QVERIFY(pty.IsValid());
        SerialPort holder;
        holder.portName = pty.SlavePath();
        holder.Open();

        struct Case {
            QString name;
            SerialPortError::Reason reason;
            const char* words;
        };
        const std::vector<Case> cases = {
            {"/dev/bldcfg-no-such-port", SerialPortError::Reason::NotFound, "does not exist"},
            {"bldcfg-no-such-port", SerialPortError::Reason::NotFound, "does not exist"},  // a short name lives in /dev
            {pty.SlavePath(), SerialPortError::Reason::Busy, "busy"},
            {"", SerialPortError::Reason::NotFound, "no port selected"},
        };
        for (const Case& c : cases) {
            SerialPort port;
            port.portName = c.name;
            try {
                port.Open();
                QFAIL(qPrintable("opened " + c.name));
            } catch (const SerialPortError& e) {
                QCOMPARE(e.reason(), c.reason);
                QVERIFY2(QString::fromUtf8(e.what()).contains(c.words), e.what());
            }
            QVERIFY(!port.IsOpen());
        }
    }

    void ToggleOpensClosesAndTakesTheTerminalNumber() {
        testing::PseudoTerminal pty;
        QVERIFY(pty.IsValid());
        auto window = MakeWindow(pty.SlavePath());
        Find<QLineEdit>(window.get(), "terminalNumberEdit")->setText("300");
        Click(window.get(), "connectionButton");
        QVERIFY(window->serialPort.IsOpen());
        QCOMPARE(Find<QPushButton>(window.get(), "connectionButton")->text(), MainWindow::PortOpenCaption);
        QCOMPARE(window->core.master.SlaveAddress(), 44);

        Find<QLineEdit>(window.get(), "terminalNumberEdit")->setText("0");
        Click(window.get(), "connectionButton");
        QVERIFY(!window->serialPort.IsOpen());
        QCOMPARE(Find<QPushButton>(window.get(), "connectionButton")->text(), MainWindow::PortClosedCaption);
        QCOMPARE(window->core.master.SlaveAddress(), 0);
    }

    void FailedOpenIsReportedAndTheCaptionStaysClosed() {
        testing::PseudoTerminal pty;
        QVERIFY(pty.IsValid());
        SerialPort holder;
        holder.portName = pty.SlavePath();
        holder.Open();

        struct Case {
            QString port;
            QString baud;
            const char* words;
        };
        const std::vector<Case> cases = {
            {"/dev/bldcfg-no-such-port", "9600", "无法打开串口 /dev/bldcfg-no-such-port: 串口不存在"},
            {pty.SlavePath(), "9600", "串口正被另一个程序使用"},
            {pty.SlavePath(), "", "'' is not a valid integer value"},
        };
        for (const Case& c : cases) {
            testing::MessageCapture messages;
            auto window = MakeWindow(c.port);
            Find<DropDownList>(window.get(), "baudRateList")->ShowUnselectedText(c.baud);
            Find<QLineEdit>(window.get(), "terminalNumberEdit")->setText("7");
            Click(window.get(), "connectionButton");
            QCOMPARE(messages.shown.size(), 1u);
            QCOMPARE(messages.shown[0].icon, QMessageBox::Critical);
            QVERIFY2(messages.shown[0].text.contains(c.words), qPrintable(messages.shown[0].text));
            QVERIFY(!window->serialPort.IsOpen());
            QCOMPARE(Find<QPushButton>(window.get(), "connectionButton")->text(), MainWindow::PortClosedCaption);
            QCOMPARE(window->core.master.SlaveAddress(), 0);  // kept its value
            QVERIFY(window->isEnabled());                // and the window goes on
        }
    }

    void BadTerminalNumberIsReportedAfterThePortOpened() {
        testing::PseudoTerminal pty;
        QVERIFY(pty.IsValid());
        testing::MessageCapture messages;
        auto window = MakeWindow(pty.SlavePath());
        window->core.master.SetSlaveAddress(9);
        Find<QLineEdit>(window.get(), "terminalNumberEdit")->setText("");
        Click(window.get(), "connectionButton");
        QVERIFY(window->serialPort.IsOpen());
        QCOMPARE(Find<QPushButton>(window.get(), "connectionButton")->text(), MainWindow::PortOpenCaption);
        QCOMPARE(messages.shown.size(), 1u);
        QCOMPARE(messages.shown[0].text, QStringLiteral("'' is not a valid integer value"));
        QCOMPARE(window->core.master.SlaveAddress(), 9);
    }
};

}  // namespace bldcfg

BLDCFG_UI_TEST_MAIN(bldcfg::ConnectionTest)
#include "ConnectionTest.moc"
