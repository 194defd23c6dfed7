// The step-response page in the whole window against the virtual driver over a pseudo-terminal:
// the confirmation before the motor turns, the runs overlaid and tabled, a run saved as a
// recording, and the operator's stop and the port's closing, each ending with the driver's
// settings as they were found.

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <qcustomplot.h>

#include <memory>

#include "DriverWindow.h"
#include "modbus/RequestFrames.h"
#include "ops/monitoring/CsvRecorder.h"
#include "params/Conversions.h"
#include "ui/MainWindow.h"
#include "ui/StepResponsePage.h"

namespace bldcfg {
using testing::Click;
using testing::Find;

// Timeout in milliseconds for every qWaitFor here. It bounds how long a run may take to end or the
// driver may take to reach a state.
constexpr int Deadline = 10000;
// The answer queued in the message capture to accept the confirmation box before the motor turns;
// "取消" in its place cancels it.
const QString Confirm = QStringLiteral("确定");

class StepResponsePageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::DriverWindow> session;
    MainWindow* window = nullptr;
    StepResponsePage* page = nullptr;

    // Writes one register by handing a write-register frame for unit 1 straight to the driver
    // model's Handle, bypassing the window and its port, so the state is in place whether or not
    // the port is open.
    void DriverHolds(Register word, std::uint16_t value) {
        const Frame write = WriteRegisterFrame(1, RegisterAddress(word), value);
        session->driver->Model().Handle(write.bytes.data(), write.length);
    }
    // Reads the model's register directly, so checks see what the driver holds rather than what
    // the window last read.
    std::uint16_t Driver(Register word) { return session->driver->Model().Register(word); }
    // The driver as the test finds it: disabled, on the analog input, with its own setpoint.
    void FoundDriver() {
        // Each test starts from this state, and a run must restore it. StatusWord is written last
        // so the driver ends up software-disabled.
        DriverHolds(InputMode, 0);
        DriverHolds(InternalSpeed, 600);
        DriverHolds(AccelTime, 1);
        DriverHolds(StatusWord, SoftwareDisableCommand);
    }
    // Only the disable bit of StatusWord is tested, as the word may carry other bits. AccelTime is
    // set by FoundDriver but is not checked here.
    void ExpectFoundDriver() {
        QCOMPARE(Driver(InputMode), 0);
        QCOMPARE(Driver(InternalSpeed), 600);
        QVERIFY(Driver(StatusWord) & SoftwareDisableBit);
    }
    // The start button is enabled again when a run completes, is stopped or is cut off by a closed
    // port. This returns false if that takes longer than Deadline.
    bool TestEnds() { return QTest::qWaitFor([&] { return page->startButton->isEnabled(); }, Deadline); }
    // A confirmed test from 0 to `to` RPM.
    void RunTest(int to, double seconds) {
        page->toEdit->setValue(to);
        page->durationEdit->setValue(seconds);
        // One Confirm is queued before the click; without it the confirmation box would have no
        // answer to give.
        session->messages.answers = {Confirm};
        Click(page, "startButton");
        QVERIFY(!page->startButton->isEnabled());
        QVERIFY(TestEnds());
    }

private slots:
    // A fresh DriverWindow for each test, so no port, table or plot carries over. The window must
    // be active before the tab is switched to the page.
    void init() {
        session = std::make_unique<testing::DriverWindow>();
        window = session->window.get();
        page = Find<StepResponsePage>(window, "stepPage");
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window));
        Find<QTabWidget>(window, "pages")->setCurrentWidget(page);
        FoundDriver();
    }
    void cleanup() { session.reset(); }

    void PageSitsBeforeHelpWithItsDefaults() {
        const QTabWidget* pages = Find<QTabWidget>(window, "pages");
        QStringList tabs;
        for (int i = 0; i < pages->count(); ++i) tabs << pages->tabText(i);
        QCOMPARE(tabs, QStringList({"参数设置", "实时监视", "阶跃响应", "帮助"}));
        QCOMPARE(page->fromEdit->value(), 0);
        QCOMPARE(page->durationEdit->value(), 2.0);
        QVERIFY(!page->stepBackBox->isChecked());
        QVERIFY(!page->stopButton->isEnabled());
        QVERIFY(!page->saveButton->isEnabled());
    }

    // With the port closed, the click only shows one message. After opening the port, a cancelled
    // confirmation leaves start enabled. The 200 ms wait gives a wrongly started run time to add a
    // row or touch the driver.
    void NothingTurnsWithoutThePortOrTheConfirmation() {
        Click(page, "startButton");
        QCOMPARE(session->messages.shown.size(), std::size_t(1));
        QCOMPARE(session->messages.shown[0].text, QStringLiteral("请连接伺服驱动器，并选择与之相连的串口打开!"));

        QVERIFY(session->OpenPort());
        page->toEdit->setValue(1500);
        session->messages.answers = {QStringLiteral("取消")};
        Click(page, "startButton");
        QCOMPARE(session->messages.shown.back().text, QStringLiteral("电机将转动到 1500 RPM，请确认电机可以安全运行。"));
        QVERIFY(page->startButton->isEnabled());
        QTest::qWait(200);
        QCOMPARE(page->runTable->rowCount(), 0);
        ExpectFoundDriver();
    }

    // The first run's graph name and first column carry the driver's speed gains, 100 and 20.
    // Eight more runs with Kp 101 to 108 exceed the eight-row limit, so the first run is dropped
    // and row 0 becomes Kp 101.
    void RunsAreOverlaidAndTabledUpToEight() {
        QVERIFY(session->OpenPort());
        RunTest(1000, 0.3);
        QCOMPARE(page->statusLine->text(), QStringLiteral("测量完成"));
        QCOMPARE(page->runTable->rowCount(), 1);
        QCOMPARE(page->runTable->item(0, 0)->text(), QStringLiteral("100"));
        QVERIFY(page->runTable->item(0, 4)->text() != QStringLiteral("-"));  // a rise time
        QCOMPARE(page->plot->graphCount(), 1);
        QCOMPARE(page->plot->graph(0)->name(), QStringLiteral("速度比例 100 速度积分 20"));
        QVERIFY(page->plot->graph(0)->dataCount() > 10);
        ExpectFoundDriver();

        for (int kp = 1; kp <= 8; ++kp) {
            DriverHolds(SpeedKp, static_cast<std::uint16_t>(100 + kp));
            RunTest(500, 0.1);
        }
        QCOMPARE(page->runTable->rowCount(), 8);
        QCOMPARE(page->plot->graphCount(), 8);
        QCOMPARE(page->runTable->item(0, 0)->text(), QStringLiteral("101"));  // the oldest went
        QCOMPARE(page->plot->graph(7)->name(), QStringLiteral("速度比例 108 速度积分 20"));
    }

    void ARunIsSavedAsARecording() {
        QVERIFY(session->OpenPort());
        RunTest(1000, 0.3);
        const QString path = session->dir.filePath(QStringLiteral("step.csv"));
        page->chooseCsvFile = [&] { return path; };
        Click(page, "saveButton");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines[0], QByteArray::fromStdString(CsvHeader()));
        // Two lines besides the samples: the header and the empty piece after the final newline.
        // Column 9 of the table holds the run's sample count.
        QCOMPARE(lines.size() - 2, page->runTable->item(0, 9)->text().toInt());  // a row a sample, a last line end
    }

    void TheOperatorsStopDisablesAndPutsTheSettingsBack() {
        QVERIFY(session->OpenPort());
        page->durationEdit->setValue(10);
        session->messages.answers = {Confirm};
        Click(page, "startButton");
        // StatusWord 0 and a feedback speed above 100 RPM show the driver enabled and turning
        // partway through the 10 s run, so the stop interrupts a live run.
        QVERIFY(QTest::qWaitFor([&] { return Driver(StatusWord) == 0 && Driver(FeedbackSpeed) > 100; }, Deadline));
        // No other act may take the line meanwhile; the port toggle stays.
        QVERIFY(!Find<QWidget>(window, "readDriverButton")->isEnabled());
        QVERIFY(Find<QWidget>(window, "connectionButton")->isEnabled());
        Click(page, "stopButton");
        QVERIFY(TestEnds());
        QCOMPARE(page->statusLine->text(), QStringLiteral("中止"));
        QVERIFY(Find<QWidget>(window, "readDriverButton")->isEnabled());
        QCOMPARE(page->runTable->rowCount(), 0);
        ExpectFoundDriver();
    }

    // Closing the port mid-run still ends with the found settings in the driver, so they are
    // written back before the port closes.
    void ClosingThePortPutsTheSettingsBackFirst() {
        QVERIFY(session->OpenPort());
        page->durationEdit->setValue(10);
        session->messages.answers = {Confirm};
        Click(page, "startButton");
        QVERIFY(QTest::qWaitFor([&] { return Driver(StatusWord) == 0; }, Deadline));
        Click(window, "connectionButton");
        QVERIFY(TestEnds());
        QCOMPARE(Find<QPushButton>(window, "connectionButton")->text(), MainWindow::PortClosedCaption);
        ExpectFoundDriver();
    }
};

}  // namespace bldcfg

BLDCFG_UI_TEST_MAIN(bldcfg::StepResponsePageTest)
#include "StepResponsePageTest.moc"
