// The whole window against the virtual driver over a pseudo-terminal: what the operator does
// reaches the driver, and what the driver holds reaches every control. The port is a symbolic
// link to the terminal, so that the driver can go away and come back under the same name.

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "UiTestSupport.h"
#include "ops/ParameterFile.h"
#include "ops/ParameterUpload.h"
#include "params/Display.h"
#include "sim/DriverSettings.h"
#include "sim/FaultInjector.h"
#include "sim/VirtualDriver.h"
#include "ui/DriverScanDialog.h"
#include "ui/Lamp.h"
#include "ui/MainWindow.h"

namespace bldcfg {
namespace {

constexpr int Deadline = 5000;
const QString EditionTitle = QStringLiteral(" 直流无刷驱动器配置软件 TORVA--Zorvel_A");
const QString SearchQuestion = QStringLiteral("通信超时\n未收到驱动器应答。是否自动搜索波特率和终端号?");
const QString NoneFound = QStringLiteral("未找到驱动器。波特率和终端号未改变。");

// What the search dialog showed while it ran, sampled by a timer inside its event loop.
struct ScanDialogWatch {
    QStringList probes;  // each text of the probe label, once
    QStringList found;   // the found list when last seen
    std::function<void(DriverScanDialog&)> act;  // runs once, on the first look

    void Start(const MainWindow& window) {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this, &window] {
            auto* dialog = window.findChild<DriverScanDialog*>();
            if (!dialog || !dialog->isVisible()) return;
            if (probes.isEmpty() || probes.last() != dialog->probeLabel->text()) probes << dialog->probeLabel->text();
            found.clear();
            for (int i = 0; i < dialog->foundList->count(); ++i) found << dialog->foundList->item(i)->text();
            if (act) std::exchange(act, nullptr)(*dialog);
        });
        timer.start();
    }
    QTimer timer;
};

class DriverSessionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    VirtualDriverOptions options;
    std::unique_ptr<VirtualDriver> driver;
    std::unique_ptr<MainWindow> window;
    std::unique_ptr<testing::MessageCapture> messages;
    QStringList monitoring;  // what the monitoring page was told: "pause", "resume"

    // Monitoring that samples until it is paused.
    void Monitor() {
        window->pauseMonitoring = [this] {
            monitoring << QStringLiteral("pause");
            return true;
        };
        window->resumeMonitoring = [this] { monitoring << QStringLiteral("resume"); };
    }

    QString Text(const char* name) const {
        return window->findChild<QWidget*>(QLatin1String(name))->property("text").toString();
    }

    // Opens the port and reads the block, as the operator does first.
    void OpenAndRead() {
        window->portList->setCurrentText(QString::fromStdString(driver->PortName()));
        QTest::mouseClick(window->connectionButton, Qt::LeftButton);
        QCOMPARE(window->connectionButton->text(), MainWindow::PortOpenCaption);
        ReadBlock();
    }
    void ReadBlock() {
        window->progressGauge->setValue(0);
        QTest::mouseClick(window->readDriverButton, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return window->progressGauge->value() == 100; }, Deadline));
    }
    void Unplug() {
        driver->Server().Close();
        QVERIFY(QTest::qWaitFor([&] { return window->recovery.Waiting(); }, Deadline));
    }
    // A driver at the rate and address given, the window at 9600 baud and terminal number 1 on
    // it, and a read-all at its last repetition, which gets no reply and asks whether to search.
    void ReadAllWithoutReply(unsigned baud, std::uint8_t address, const ScanPlan& plan, const QStringList& answers) {
        driver.reset();
        options.line.baud = baud;
        options.driver.address = address;
        driver = std::make_unique<VirtualDriver>(options);
        window->portList->setCurrentText(QString::fromStdString(driver->PortName()));
        QTest::mouseClick(window->connectionButton, Qt::LeftButton);
        QCOMPARE(window->serialPort.baudRate, 9600);
        window->searchPlan = plan;
        window->commands.retryCount = 50;
        messages->answers = answers;
        QTest::mouseClick(window->readDriverButton, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !messages->shown.empty(); }, Deadline));
        QCOMPARE(messages->shown[0].text, SearchQuestion);
        QCOMPARE(messages->shown[0].buttons, (QStringList{QStringLiteral("搜索"), QStringLiteral("取消")}));
    }
    // Nothing the operator set has changed, and the port is back at its rate.
    void SettingsUnchanged() {
        QCOMPARE(window->baudRateList->currentText(), QStringLiteral("9600"));
        QCOMPARE(window->terminalNumberEdit->text(), QStringLiteral("1"));
        QCOMPARE(window->serialPort.baudRate, 9600);
        QCOMPARE(window->master.slaveAddress, 1);
        QCOMPARE(window->progressGauge->value(), 0);
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        options = {};
        options.line.linkPath = dir->filePath("ttyDriver").toStdString();
        driver = std::make_unique<VirtualDriver>(options);
        window = std::make_unique<MainWindow>(dir->filePath("isp.ini"), [] { return QStringList(); });
        messages = std::make_unique<testing::MessageCapture>();
        monitoring.clear();
    }
    void cleanup() {
        messages.reset();
        window.reset();
        driver.reset();
    }

    void ReadFillsEveryControlFromTheDriver() {
        OpenAndRead();
        const ImageDisplay expected = DisplayImage(window->image);
        QCOMPARE(window->image[SpeedKp], driver->Model().Register(SpeedKp));
        QCOMPARE(window->windowTitle(), EditionTitle);
        const std::pair<const char*, std::string> shown[] = {
            {"currentLimitGainEdit", expected.settings.currentLimitGain},
            {"currentLimitEdit", expected.settings.currentLimit},
            {"overCurrentTimeEdit", expected.settings.overCurrentTime},
            {"speedKpEdit", expected.settings.speedKp},
            {"speedKiEdit", expected.settings.speedKi},
            {"speedLimitEdit", expected.settings.speedLimit},
            {"accelTimeEdit", expected.settings.accelTime},
            {"decelTimeEdit", expected.settings.decelTime},
            {"thresholdSpeedEdit", expected.settings.thresholdSpeed},
            {"adcOffsetValue", expected.adcOffset},
            {"analogInputVoltageValue", expected.analogInputVoltage},
            {"supplyVoltageValue", expected.supplyVoltage},
            {"commandSpeedValue", expected.commandSpeed},
            {"feedbackSpeedValue", expected.feedbackSpeed},
            {"feedbackCurrentValue", expected.feedbackCurrent},
            {"enableInputValue", expected.enableInput},
            {"brakeInputValue", expected.brakeInput},
            {"directionInputValue", expected.directionInput},
            {"multiSpeedInputsValue", expected.multiSpeedInputs},
            {"hallSignalsValue", expected.hallSignals},
            {"shortCircuitText", "否"},
            {"softwareDisableText", "否"},
        };
        for (const auto& [name, text] : shown) {
            QVERIFY2(!Text(name).isEmpty(), name);
            QCOMPARE(Text(name), QString::fromStdString(text));
        }
        QCOMPARE(window->shortCircuitLamp->Color(), QColor(0, 128, 0));
        QCOMPARE(window->inputModeList->currentIndex(), expected.settings.inputMode);
        QCOMPARE(window->hallSpacingList->currentIndex(), expected.settings.hallSpacing);
        QVERIFY(expected.settings.polePairs.has_value());
        QCOMPARE(window->polePairsList->currentIndex(), *expected.settings.polePairs);
        QVERIFY(messages->shown.empty());
    }

    void EntryReachesTheDriverAndTheImageOnTheEcho() {
        OpenAndRead();
        window->speedKpEdit->clear();
        QTest::keyClicks(window->speedKpEdit, "2a5-0.");  // refused characters never reach the field
        QCOMPARE(window->speedKpEdit->text(), QStringLiteral("250"));
        QTest::keyClick(window->speedKpEdit, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return window->image[SpeedKp] == 250; }, Deadline));
        QCOMPARE(driver->Model().Register(SpeedKp), std::uint16_t{250});

        window->speedKpEdit->clear();
        QTest::keyClick(window->speedKpEdit, Qt::Key_Return);  // an empty field is no number
        QCOMPARE(messages->shown.size(), std::size_t{1});
        QCOMPARE(messages->shown.back().text, QStringLiteral("'' is not a valid integer value"));
    }

    // Every entry field (typed over, then Enter) and every list (an operator's pick) against the
    // register it writes: a wire crossed between a control and a register fails its row. Each
    // value differs from what the driver holds, and no other setting may change.
    void EachControlWritesItsRegister_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("pick");
        QTest::addColumn<int>("word");
        QTest::addColumn<int>("raw");
        const auto field = [](const char* name, const char* typed, Register word, int raw) {
            QTest::newRow(name) << name << typed << -1 << static_cast<int>(word) << raw;
        };
        const auto list = [](const char* name, int pick, Register word, int raw) {
            QTest::newRow(name) << name << QString() << pick << static_cast<int>(word) << raw;
        };
        field("speedKpEdit", "321", SpeedKp, 321);
        field("speedKiEdit", "45", SpeedKi, 45);
        field("speedLimitEdit", "1000", SpeedLimit, 1667);
        field("currentLimitEdit", "7.5", CurrentLimit, 750);
        field("overCurrentTimeEdit", "80", OverCurrentTime, 40);
        field("currentLimitGainEdit", "120", CurrentLimitGain, 120);
        field("accelTimeEdit", "2.5", AccelTime, 25);
        field("decelTimeEdit", "0.7", DecelTime, 7);
        field("thresholdSpeedEdit", "300", ThresholdSpeed, 500);
        list("hallSpacingList", 2, MotorConfig, 0x0204);  // Deg_300 with the driver's 4 pole pairs
        list("polePairsList", 4, MotorConfig, 0x0108);    // 8 pole pairs with its 120 degree halls
        list("inputModeList", 3, InputMode, 3);
        list("enablePolarityList", 0, SignalPolarity, 0x0000);
        list("directionPolarityList", 1, SignalPolarity, 0x0005);
        list("brakePolarityList", 1, SignalPolarity, 0x0003);
    }
    void EachControlWritesItsRegister() {
        QFETCH(QString, control);
        QFETCH(QString, typed);
        QFETCH(int, pick);
        QFETCH(int, word);
        QFETCH(int, raw);
        OpenAndRead();
        const ParameterImage before = driver->Model().Registers();
        QVERIFY(before[word] != raw);

        QWidget* widget = window->findChild<QWidget*>(control);
        QVERIFY(widget);
        if (auto* list = dynamic_cast<DropDownList*>(widget)) {
            list->setCurrentIndex(pick);
            emit list->activated(pick);
        } else {
            testing::TypeOver(widget, typed);
            QCOMPARE(qobject_cast<QLineEdit*>(widget)->text(), typed);
        }
        QVERIFY(QTest::qWaitFor([&] { return driver->Model().Register(word) == raw; }, Deadline));
        QVERIFY(QTest::qWaitFor([&] { return window->image[word] == raw; }, Deadline));
        const ParameterImage after = driver->Model().Registers();
        for (std::size_t other = 0; other < BlockWords; ++other)
            if (IsSetting(other) && other != static_cast<std::size_t>(word))
                QVERIFY2(after[other] == before[other], qPrintable(QString::number(RegisterAddress(other), 16)));
        QVERIFY(messages->shown.empty());
    }

    void CommandsShowTheDriversNewStateAndGuardTheSave() {
        OpenAndRead();
        QTest::mouseClick(window->saveEepromButton, Qt::LeftButton);  // running: the save is refused
        QVERIFY(QTest::qWaitFor([&] { return !messages->shown.empty(); }, Deadline));
        QCOMPARE(messages->shown.back().text, QStringLiteral("请按\"软件禁能\"停机后再保存EEPROM"));

        QTest::mouseClick(window->disableButton, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return Text("softwareDisableText") == QStringLiteral("是"); }, Deadline));
        QCOMPARE(window->softwareDisableLamp->Color(), QColor(255, 0, 0));

        QTest::mouseClick(window->enableButton, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return Text("softwareDisableText") == QStringLiteral("否"); }, Deadline));
        QCOMPARE(messages->shown.size(), std::size_t{1});
    }

    void SavedFileLoadsBackAndUploadsIntoTheDriver() {
        OpenAndRead();
        const QString file = dir->filePath("drive.esp");
        window->chooseFileToSave = [&] { return file; };
        window->image[SpeedKi] = 77;
        window->image[SegmentSpeed + 7] = 1234;
        QTest::mouseClick(window->saveFileButton, Qt::LeftButton);
        const ParameterImage saved = window->image;

        window->image = {};
        window->chooseFileToLoad = [&] { return file; };
        QTest::mouseClick(window->loadFileButton, Qt::LeftButton);
        QCOMPARE(window->image, saved);
        QCOMPARE(window->speedKiEdit->text(), QStringLiteral("77"));
        QVERIFY(QTest::qWaitFor(
            [&] { return window->upload.uploadIndex == 24 && window->progressGauge->value() == 100; }, Deadline));
        QVERIFY(QTest::qWaitFor([&] { return driver->Model().Register(ThresholdSpeed) == saved[ThresholdSpeed]; }, Deadline));
        QCOMPARE(driver->Model().Register(SpeedKi), std::uint16_t{77});
        QCOMPARE(driver->Model().Register(SegmentSpeed + 7), std::uint16_t{1234});
        QVERIFY(messages->shown.empty());
    }

    // The driver keeps less than it was told while echoing: the report names the setting with
    // both values, and the window then shows what the driver holds.
    void UploadThatDidNotStickIsReportedAndTheDriversValueShown() {
        OpenAndRead();
        ParameterImage words = window->image;
        words[AnalogPwmMaxSpeed] = 1000;
        words[InternalSpeed] = 1000;
        for (std::size_t n = 0; n < SegmentCount; ++n) words[SegmentSpeed + n] = static_cast<std::uint16_t>(100 * (n + 1));
        words[SpeedLimit] = 5000;  // 3000 RPM
        const QString file = dir->filePath("drive.esp");
        QVERIFY(SaveParameterFile(file.toStdString(), words).ok);
        driver->Model().SetFault(FaultMode::Clamp);
        window->chooseFileToLoad = [&] { return file; };
        QTest::mouseClick(window->loadFileButton, Qt::LeftButton);
        QCOMPARE(window->speedLimitEdit->text(), QStringLiteral("3000"));
        QVERIFY(QTest::qWaitFor([&] { return !messages->shown.empty(); }, Deadline));
        QCOMPARE(messages->shown[0].text, QStringLiteral("上传校验失败:\n速度限制: 写入 3000 RPM, 读回 600 RPM"));
        QCOMPARE(window->speedLimitEdit->text(), QStringLiteral("600"));
        QCOMPARE(window->progressGauge->value(), 100);
        QCOMPARE(messages->shown.size(), std::size_t{1});
    }

    // The driver answers at 4800 baud and address 37 only: the search finds it, shows it, and
    // the window takes its rate and address and reads it.
    void SearchFindsADriverAtAnOddRateAndAddress() {
        ScanDialogWatch watch;
        watch.Start(*window);
        Monitor();
        ReadAllWithoutReply(4800, 37, ScanPlan(ScanBaudRates, {33, 40}), {QStringLiteral("搜索")});
        QVERIFY(QTest::qWaitFor([&] { return window->progressGauge->value() == 100; }, 4 * Deadline));
        QCOMPARE(monitoring, (QStringList{QStringLiteral("pause"), QStringLiteral("resume")}));
        QVERIFY(!watch.probes.isEmpty());
        QCOMPARE(watch.probes.first(), QStringLiteral("正在尝试: 波特率 9600, 终端号 33"));
        QVERIFY(watch.probes.contains(QStringLiteral("正在尝试: 波特率 4800, 终端号 37")));
        QCOMPARE(watch.found, QStringList{QStringLiteral("波特率 4800, 终端号 37, 型号码 0x0100")});
        QCOMPARE(window->baudRateList->currentText(), QStringLiteral("4800"));
        QCOMPARE(window->terminalNumberEdit->text(), QStringLiteral("37"));
        QCOMPARE(window->serialPort.baudRate, 4800);
        QCOMPARE(window->master.slaveAddress, 37);
        QCOMPARE(window->image, driver->Model().Registers());
        QCOMPARE(window->windowTitle(), EditionTitle);
        QCOMPARE(messages->shown.size(), std::size_t{1});
        QVERIFY(!window->findChild<DriverScanDialog*>());
    }

    void CancelLeavesEverythingAsTheTimeoutDid() {
        ReadAllWithoutReply(4800, 37, ScanPlan(ScanBaudRates, {33, 40}), {QStringLiteral("取消")});
        QTest::qWait(100);
        QVERIFY(!window->search.Running());
        SettingsUnchanged();
        QCOMPARE(messages->shown.size(), std::size_t{1});
    }

    void SearchWithoutADriverSaysSoAndChangesNothing() {
        ReadAllWithoutReply(4800, 37, ScanPlan(ScanBaudRates, {1, 2}), {QStringLiteral("搜索")});
        QVERIFY(QTest::qWaitFor([&] { return messages->shown.size() == 2; }, 4 * Deadline));
        QCOMPARE(messages->shown[1].text, NoneFound);
        SettingsUnchanged();
    }

    // Stopping a search that has found nothing is the operator's own choice: nothing is said.
    void StopEndsTheSearchAndChangesNothing() {
        ScanDialogWatch watch;
        watch.act = [](DriverScanDialog& dialog) { QTest::mouseClick(dialog.stopButton, Qt::LeftButton); };
        watch.Start(*window);
        ReadAllWithoutReply(4800, 37, ScanPlan(), {QStringLiteral("搜索")});
        QVERIFY(QTest::qWaitFor([&] { return !watch.act && !window->search.Running(); }, Deadline));
        QTest::qWait(100);
        SettingsUnchanged();
        QCOMPARE(messages->shown.size(), std::size_t{1});
    }

    // A driver that answers at every rate is found once a rate: the operator picks one, or none.
    void SeveralDriversOfferAPick_data() {
        QTest::addColumn<int>("pick");
        QTest::newRow("the second") << 1;
        QTest::newRow("none") << -1;
    }
    void SeveralDriversOfferAPick() {
        QFETCH(int, pick);
        QStringList offered;
        window->chooseDriver = [&](const QStringList& drivers) {
            offered = drivers;
            return pick;
        };
        ReadAllWithoutReply(0, 5, ScanPlan({9600, 19200}, {5, 5}), {QStringLiteral("搜索")});
        QVERIFY(QTest::qWaitFor([&] { return !offered.isEmpty(); }, 4 * Deadline));
        QCOMPARE(offered, (QStringList{QStringLiteral("波特率 9600, 终端号 5, 型号码 0x0100"),
                                       QStringLiteral("波特率 19200, 终端号 5, 型号码 0x0100")}));
        if (pick == 1) {
            QVERIFY(QTest::qWaitFor([&] { return window->progressGauge->value() == 100; }, Deadline));
            QCOMPARE(window->baudRateList->currentText(), QStringLiteral("19200"));
            QCOMPARE(window->serialPort.baudRate, 19200);
            QCOMPARE(window->master.slaveAddress, 5);
        } else {
            QTest::qWait(100);
            SettingsUnchanged();
        }
        QCOMPARE(messages->shown.size(), std::size_t{1});
    }

    // The device goes away and comes back under the same name: the caption and the title say so
    // without a box, and the port reopens by itself with the rate and address it had.
    void LossAndReturnShowInTheCaptionAndTitle() {
        OpenAndRead();
        Monitor();
        window->terminalNumberEdit->setText("9");  // taken only by the operator's next press
        window->baudRateList->setCurrentText("4800");
        Unplug();
        QCOMPARE(monitoring, QStringList{QStringLiteral("pause")});
        QCOMPARE(window->connectionButton->text(), MainWindow::PortClosedCaption);
        QCOMPARE(window->windowTitle(), EditionTitle + QStringLiteral(" - 串口已断开, 等待重新连接"));
        QVERIFY(messages->shown.empty());

        driver = std::make_unique<VirtualDriver>(options);
        QVERIFY(QTest::qWaitFor([&] { return window->connectionButton->text() == MainWindow::PortOpenCaption; }, Deadline));
        QCOMPARE(window->windowTitle(), EditionTitle);
        QCOMPARE(monitoring, (QStringList{QStringLiteral("pause"), QStringLiteral("resume")}));
        QCOMPARE(window->serialPort.baudRate, 9600);
        QCOMPARE(window->master.slaveAddress, 1);
        ReadBlock();
        QVERIFY(messages->shown.empty());
    }

    // Pressing "打开串口" while waiting ends the waiting and opens at once, as any press does:
    // with the device still gone that fails, and the window no longer waits.
    void OpeningWhileWaitingEndsTheWaiting() {
        OpenAndRead();
        Unplug();
        QTest::mouseClick(window->connectionButton, Qt::LeftButton);
        QCOMPARE(messages->shown.size(), std::size_t{1});
        QVERIFY2(messages->shown[0].text.contains("does not exist"), qPrintable(messages->shown[0].text));
        QVERIFY(!window->recovery.Waiting());
        QCOMPARE(window->connectionButton->text(), MainWindow::PortClosedCaption);
        QCOMPARE(window->windowTitle(), EditionTitle);

        driver = std::make_unique<VirtualDriver>(options);
        QTest::qWait(3 * PortReopener::CheckIntervalMs);
        QVERIFY(!window->serialPort.IsOpen());
        QTest::mouseClick(window->connectionButton, Qt::LeftButton);
        QVERIFY(window->serialPort.IsOpen());
        QCOMPARE(window->connectionButton->text(), MainWindow::PortOpenCaption);
    }
};

}  // namespace
}  // namespace bldcfg

BLDCFG_UI_TEST_MAIN(bldcfg::DriverSessionTest)
#include "DriverSessionTest.moc"
