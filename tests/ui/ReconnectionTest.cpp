// The window when the port's device goes away and comes back under the same name, a symbolic
// link to the virtual driver's pseudo-terminal: the caption and the title say so without a box,
// monitoring pauses with its plot and its record kept, and the port reopens by itself unless the
// operator acts; then monitoring goes on in the same run and file, or the record ends with a box.

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "DriverWindow.h"
#include "serial/PortReopener.h"
#include "ops/monitoring/CsvRecorder.h"
#include "sim/VirtualDriver.h"
#include "ui/MainWindow.h"

namespace bldcfg {
using testing::Find;
using testing::Click;
namespace {

constexpr int Deadline = 5000;
constexpr int ReadAllLimit = 50 * 200 + Deadline;  // its 50 attempts of 200 ms, and then some
const QString EditionTitle = QStringLiteral(" 直流无刷驱动器配置软件 TORVA--Zorvel_A");

class ReconnectionTest : public QObject {
    Q_OBJECT

    QTemporaryDir links;
    VirtualDriverOptions options;
    std::unique_ptr<testing::DriverWindow> session;
    MainWindow* window = nullptr;
    testing::MessageCapture* messages = nullptr;

    void OpenAndRead() {
        QVERIFY(session->OpenPort());
        Click(window, "readDriverButton");
        QVERIFY(QTest::qWaitFor([&] { return Find<QProgressBar>(window, "progressGauge")->value() == 100; }, Deadline));
        QCOMPARE(window->windowTitle(), EditionTitle);
    }
    void Unplug() {
        session->driver->Server().Close();
        QVERIFY(QTest::qWaitFor([&] { return window->core.recovery.Waiting(); }, Deadline));
    }
    void PlugBackIn() { session->driver = std::make_unique<VirtualDriver>(options); }
    bool MoreSamples(long count) {
        const long until = window->core.monitor.Status().samples + count;
        return QTest::qWaitFor([&] { return window->core.monitor.Status().samples >= until; }, Deadline);
    }

private slots:
    void init() {
        options = VirtualDriverOptions{};
        options.line.linkPath = links.filePath("ttyDriver").toStdString();
        session = std::make_unique<testing::DriverWindow>(options);
        window = session->window.get();
        messages = &session->messages;
    }
    void cleanup() { session.reset(); }

    // The port comes back with what the operator set while it was gone: the returned driver, on
    // its paced line, answers only at its own rate and address.
    void LossAndReturnShowInTheCaptionAndTitle_data() {
        QTest::addColumn<int>("baud");
        QTest::addColumn<int>("address");
        QTest::newRow("nothing changed") << 9600 << 1;
        QTest::newRow("rate changed") << 19200 << 1;
        QTest::newRow("address changed") << 9600 << 7;
        QTest::newRow("both") << 4800 << 9;
    }
    void LossAndReturnShowInTheCaptionAndTitle() {
        QFETCH(int, baud);
        QFETCH(int, address);
        OpenAndRead();
        Unplug();
        QCOMPARE(Find<QPushButton>(window, "connectionButton")->text(), MainWindow::PortClosedCaption);
        QCOMPARE(window->windowTitle(), EditionTitle + QStringLiteral(" - 串口已断开, 等待重新连接"));
        QVERIFY(messages->shown.empty());
        Find<QLineEdit>(window, "terminalNumberEdit")->setText(QString::number(address));
        Find<DropDownList>(window, "baudRateList")->setCurrentText(QString::number(baud));

        options.line.baud = static_cast<unsigned>(baud);
        options.driver.address = static_cast<std::uint8_t>(address);
        PlugBackIn();
        QVERIFY(QTest::qWaitFor([&] { return Find<QPushButton>(window, "connectionButton")->text() == MainWindow::PortOpenCaption; }, Deadline));
        QCOMPARE(window->windowTitle(), EditionTitle);
        QCOMPARE(window->serialPort.baudRate, baud);
        QCOMPARE(window->core.master.BaudRate(), static_cast<unsigned>(baud));
        QCOMPARE(window->core.master.SlaveAddress(), address);
        Find<QProgressBar>(window, "progressGauge")->setValue(0);
        Click(window, "readDriverButton");
        // The read-all may repeat for as long as its own limit allows before the reply is good.
        QVERIFY(QTest::qWaitFor([&] { return Find<QProgressBar>(window, "progressGauge")->value() == 100; }, ReadAllLimit));
        QVERIFY(messages->shown.empty());
    }

    // The adapter named by its by-id link is the one taken back: another device at the port's
    // path is left alone, and the title says so, until the adapter is there again.
    void AnotherDeviceAtThePathIsNotTaken() {
        QTemporaryDir byId;
        window->serialPort.byIdFolder = byId.path();
        const QString adapter = byId.filePath("usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
        QVERIFY(QFile::link(QString::fromStdString(session->driver->DevicePath()), adapter));
        OpenAndRead();
        QCOMPARE(window->serialPort.ByIdLink(), adapter);
        Unplug();
        QFile::remove(adapter);  // the system takes the adapter's link away with it
        PlugBackIn();
        const QString other = EditionTitle + QStringLiteral(" - 串口已断开, %1 上是另一个设备, 等待原来的设备")
                                                 .arg(QString::fromStdString(session->driver->PortName()));
        QVERIFY(QTest::qWaitFor([&] { return window->windowTitle() == other; }, Deadline));
        QTest::qWait(2 * PortReopener::CheckIntervalMs);
        QVERIFY(!window->serialPort.IsOpen());
        QVERIFY(messages->shown.empty());

        QVERIFY(QFile::link(QString::fromStdString(session->driver->DevicePath()), adapter));  // the adapter is back
        QVERIFY(QTest::qWaitFor([&] { return window->serialPort.IsOpen(); }, Deadline));
        QCOMPARE(window->windowTitle(), EditionTitle);
        QCOMPARE(Find<PortBox>(window, "portList")->currentText(), QString::fromStdString(session->driver->DevicePath()));
        Find<QProgressBar>(window, "progressGauge")->setValue(0);
        Click(window, "readDriverButton");
        QVERIFY(QTest::qWaitFor([&] { return Find<QProgressBar>(window, "progressGauge")->value() == 100; }, Deadline));
    }

    // Pressing "打开串口" while waiting ends the waiting and opens at once, as any press does:
    // with the device still gone that fails, and the window no longer waits.
    void OpeningWhileWaitingEndsTheWaiting() {
        OpenAndRead();
        Unplug();
        Click(window, "connectionButton");
        QCOMPARE(messages->shown.size(), std::size_t{1});
        QVERIFY2(messages->shown[0].text.contains("串口不存在"), qPrintable(messages->shown[0].text));
        QVERIFY(!window->core.recovery.Waiting());
        QCOMPARE(Find<QPushButton>(window, "connectionButton")->text(), MainWindow::PortClosedCaption);
        QCOMPARE(window->windowTitle(), EditionTitle);

        PlugBackIn();
        QTest::qWait(3 * PortReopener::CheckIntervalMs);
        QVERIFY(!window->serialPort.IsOpen());
        QVERIFY(session->OpenPort());
    }

    // Monitoring stops sampling while the device is gone, keeping its plot and its record; back,
    // it samples on in the same run, so the plot goes on where it stopped, and the record goes
    // on in the same file after a row that says so.
    void MonitoringPausesWithItsPlotAndResumesWithTheDevice() {
        OpenAndRead();
        MonitorPage* page = Find<MonitorPage>(window, "monitorPage");
        QTest::mouseClick(page->monitorButton, Qt::LeftButton);
        const QString path = session->dir.filePath("run.csv");
        page->chooseRecordFile = [&] { return path; };
        QTest::mouseClick(page->recordButton, Qt::LeftButton);
        QVERIFY(MoreSamples(10));

        Unplug();
        QVERIFY(!window->core.monitor.IsRunning());
        const std::size_t kept = window->core.samples.Size();
        const double lastSeconds = window->core.samples[kept - 1].seconds;
        QCOMPARE(page->monitorButton->text(), QStringLiteral("开始监视"));
        QVERIFY(!page->monitorButton->isEnabled());
        QVERIFY(window->core.recorder.IsOpen());
        QCOMPARE(page->recordButton->text(), QStringLiteral("停止记录"));
        QVERIFY2(page->statusLine->text().startsWith(QStringLiteral("串口已断开，等待重新连接，监视将继续")), qPrintable(page->statusLine->text()));

        PlugBackIn();
        QVERIFY(QTest::qWaitFor([&] { return window->core.monitor.IsRunning(); }, Deadline));
        QCOMPARE(page->monitorButton->text(), QStringLiteral("停止监视"));
        QVERIFY(page->monitorButton->isEnabled());
        QVERIFY(page->recordButton->isEnabled());
        QVERIFY2(page->recordFileLabel->text().startsWith(QStringLiteral("run.csv（")) &&
                     page->recordFileLabel->text().endsWith(QStringLiteral("串口恢复，记录继续）")),
                 qPrintable(page->recordFileLabel->text()));
        QVERIFY(QTest::qWaitFor([&] { return window->core.samples.Size() >= kept + 5; }, Deadline));
        QVERIFY(window->core.samples[kept].seconds > lastSeconds);
        QTest::mouseClick(page->recordButton, Qt::LeftButton);  // "停止记录"
        QVERIFY(!window->core.recorder.IsOpen());

        QFile record(path);
        QVERIFY(record.open(QIODevice::ReadOnly));
        const QList<QByteArray> rows = record.readAll().split('\n');
        int reconnected = -1;
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].endsWith(",reconnected")) reconnected = i;
        QVERIFY2(reconnected > 10, "the reconnected row follows the rows before the loss");
        QVERIFY(rows[reconnected - 1].endsWith(",ok") || rows[reconnected - 1].endsWith(",no-reply"));
        QVERIFY2(rows[reconnected + 1].endsWith(",ok"), rows[reconnected + 1].constData());
        QVERIFY(messages->shown.empty());
    }

    // The operator opens the port himself while the recording waits for the device: the
    // recording ends, and a box says why.
    void OpeningWhileWaitingEndsTheRecording() {
        OpenAndRead();
        MonitorPage* page = Find<MonitorPage>(window, "monitorPage");
        QTest::mouseClick(page->monitorButton, Qt::LeftButton);
        page->chooseRecordFile = [&] { return session->dir.filePath("run.csv"); };
        QTest::mouseClick(page->recordButton, Qt::LeftButton);
        QVERIFY(MoreSamples(3));
        Unplug();
        Click(window, "connectionButton");
        QVERIFY(!window->core.recorder.IsOpen());
        QCOMPARE(page->recordButton->text(), QStringLiteral("开始记录"));
        QVERIFY(QTest::qWaitFor([&] { return messages->shown.size() == 2; }, Deadline));
        QVERIFY2(messages->shown[1].text.startsWith(QStringLiteral("记录已结束，文件 ")) &&
                     messages->shown[1].text.endsWith(QStringLiteral("：串口断开后没有重新连接")),
                 qPrintable(messages->shown[1].text));
    }
};

}  // namespace
}  // namespace bldcfg

BLDCFG_UI_TEST_MAIN(bldcfg::ReconnectionTest)
#include "ReconnectionTest.moc"
