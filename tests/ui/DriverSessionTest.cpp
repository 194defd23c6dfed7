// The whole window against the virtual driver over a pseudo-terminal: what the operator does
// reaches the driver, and what the driver holds reaches every control.

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "DriverWindow.h"
#include "ops/files/ParameterFile.h"
#include "ops/files/ParameterUpload.h"
#include "sim/DriverSettings.h"
#include "sim/FaultInjector.h"
#include "sim/VirtualDriver.h"
#include "ui/Lamp.h"
#include "ui/MainWindow.h"

namespace bldcfg {
using testing::Find;
using testing::Click;
namespace {

constexpr int Deadline = 5000;

class DriverSessionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::DriverWindow> session;
    VirtualDriver* driver = nullptr;
    MainWindow* window = nullptr;
    testing::MessageCapture* messages = nullptr;

    QString Text(const char* name) const { return session->Shown(name); }

    // Opens the port and reads the block, as the operator does first.
    void OpenAndRead() {
        QVERIFY(session->OpenPort());
        ReadBlock();
    }
    void ReadBlock() {
        Find<QProgressBar>(window, "progressGauge")->setValue(0);
        Click(window, "readDriverButton");
        QVERIFY(QTest::qWaitFor([&] { return Find<QProgressBar>(window, "progressGauge")->value() == 100; }, Deadline));
    }

private slots:
    void init() {
        session = std::make_unique<testing::DriverWindow>();
        driver = session->driver.get();
        window = session->window.get();
        messages = &session->messages;
    }
    void cleanup() { session.reset(); }

    // The factory settings, and live values that hold still: the inputs set, and the motor kept
    // at rest by an alarm raised before the driver's first request could move it.
    void ReadFillsEveryControlFromTheDriver() {
        driver->Model().SetInputState(0x2D);     // bits 5..0: 101101
        driver->Model().SetAnalogInput(16384);   // 16384 x 5 / 65536 = 1.25 V
        driver->Model().RaiseAlarm(0);           // short circuit
        OpenAndRead();
        QCOMPARE(window->core.image, driver->Model().Registers());
        QCOMPARE(window->windowTitle(), QStringLiteral(" 直流无刷驱动器配置软件 TORVA--Zorvel_A"));
        const std::pair<const char*, const char*> shown[] = {
            {"currentLimitGainEdit", "100"},
            {"currentLimitEdit", "10.00"},           // 1000 x 0.01 A
            {"overCurrentTimeEdit", "100"},          // 50 x 2 ms
            {"speedKpEdit", "100"},
            {"speedKiEdit", "20"},
            {"speedLimitEdit", "3000"},              // 5000 x 60 / 100 RPM
            {"accelTimeEdit", "1"},                  // 10 x 0.1 s
            {"decelTimeEdit", "1"},
            {"thresholdSpeedEdit", "100"},           // 167 x 0.6 = 100.2 RPM
            {"adcOffsetValue", "2.50 V"},            // 32768 x 5 / 65536
            {"analogInputVoltageValue", "1.25 V"},
            {"supplyVoltageValue", "23.99 V"},       // 2400 and the first draw of the noise, -1
            {"commandSpeedValue", "1000 RPM"},       // the internal speed, 1667 x 0.6 = 1000.2
            {"feedbackSpeedValue", "0 RPM"},
            {"feedbackCurrentValue", "0.00 A"},
            {"enableInputValue", "Hi-1"},            // bit 0
            {"brakeInputValue", "Low-0"},            // bit 1
            {"directionInputValue", "Hi-1"},         // bit 2
            {"multiSpeedInputsValue", "101"},        // bits 5 4 3
            {"hallSignalsValue", "001"},             // the first hall pattern
            {"shortCircuitText", "是"},
            {"softwareDisableText", "否"},
        };
        for (const auto& [name, text] : shown) QCOMPARE(Text(name), QString::fromUtf8(text));
        QCOMPARE(Find<Lamp>(window, "shortCircuitLamp")->Color(), QColor(255, 0, 0));
        QCOMPARE(Find<DropDownList>(window, "inputModeList")->currentIndex(), 2);    // internal setpoint
        QCOMPARE(Find<DropDownList>(window, "hallSpacingList")->currentIndex(), 1);  // 120 degrees
        QCOMPARE(Find<DropDownList>(window, "polePairsList")->currentIndex(), 2);    // 4 pole pairs
        QVERIFY(messages->shown.empty());
    }

    void EntryReachesTheDriverAndTheImageOnTheEcho() {
        OpenAndRead();
        QLineEdit* speedKp = Find<QLineEdit>(window, "speedKpEdit");
        speedKp->clear();
        QTest::keyClicks(speedKp, "2a5-0.");  // refused characters never reach the field
        QCOMPARE(speedKp->text(), QStringLiteral("250"));
        QTest::keyClick(speedKp, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return window->core.image[SpeedKp] == 250; }, Deadline));
        QCOMPARE(driver->Model().Register(SpeedKp), std::uint16_t{250});

        speedKp->clear();
        QTest::keyClick(speedKp, Qt::Key_Return);  // an empty field is no number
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
        QVERIFY(QTest::qWaitFor([&] { return window->core.image[word] == raw; }, Deadline));
        const ParameterImage after = driver->Model().Registers();
        for (std::size_t other = 0; other < BlockWords; ++other)
            if (IsSetting(other) && other != static_cast<std::size_t>(word))
                QVERIFY2(after[other] == before[other], qPrintable(QString::number(RegisterAddress(other), 16)));
        QVERIFY(messages->shown.empty());
    }

    void CommandsShowTheDriversNewStateAndGuardTheSave() {
        OpenAndRead();
        Click(window, "saveEepromButton");  // running: the save is refused
        QVERIFY(QTest::qWaitFor([&] { return !messages->shown.empty(); }, Deadline));
        QCOMPARE(messages->shown.back().text, QStringLiteral("请按\"软件禁能\"停机后再保存EEPROM"));

        Click(window, "disableButton");
        QVERIFY(QTest::qWaitFor([&] { return Text("softwareDisableText") == QStringLiteral("是"); }, Deadline));
        QCOMPARE(Find<Lamp>(window, "softwareDisableLamp")->Color(), QColor(255, 0, 0));

        Click(window, "enableButton");
        QVERIFY(QTest::qWaitFor([&] { return Text("softwareDisableText") == QStringLiteral("否"); }, Deadline));
        QCOMPARE(messages->shown.size(), std::size_t{1});
    }

    void SavedFileLoadsBackAndUploadsIntoTheDriver() {
        OpenAndRead();
        const QString file = session->dir.filePath("drive.esp");
        window->chooseFileToSave = [&] { return file; };
        window->core.image[SpeedKi] = 77;
        window->core.image[SegmentSpeed + 7] = 1234;
        Click(window, "saveFileButton");
        const ParameterImage saved = window->core.image;

        window->core.image = {};
        window->chooseFileToLoad = [&] { return file; };
        Click(window, "loadFileButton");
        QCOMPARE(window->core.image, saved);
        QCOMPARE(Find<QLineEdit>(window, "speedKiEdit")->text(), QStringLiteral("77"));
        QVERIFY(QTest::qWaitFor(
            [&] { return window->core.upload.uploadIndex == 24 && Find<QProgressBar>(window, "progressGauge")->value() == 100; }, Deadline));
        QVERIFY(QTest::qWaitFor([&] { return driver->Model().Register(ThresholdSpeed) == saved[ThresholdSpeed]; }, Deadline));
        QCOMPARE(driver->Model().Register(SpeedKi), std::uint16_t{77});
        QCOMPARE(driver->Model().Register(SegmentSpeed + 7), std::uint16_t{1234});
        QVERIFY(messages->shown.empty());
    }

    // The driver keeps less than it was told while echoing: the report names the setting with
    // both values, and the window then shows what the driver holds.
    void UploadThatDidNotStickIsReportedAndTheDriversValueShown() {
        OpenAndRead();
        ParameterImage words = window->core.image;
        words[AnalogPwmMaxSpeed] = 1000;
        words[InternalSpeed] = 1000;
        for (std::size_t n = 0; n < SegmentCount; ++n) words[SegmentSpeed + n] = static_cast<std::uint16_t>(100 * (n + 1));
        words[SpeedLimit] = 5000;  // 3000 RPM
        const QString file = session->dir.filePath("drive.esp");
        QVERIFY(SaveParameterFile(file.toStdString(), words).ok);
        driver->Model().SetFault(FaultMode::Clamp);
        window->chooseFileToLoad = [&] { return file; };
        Click(window, "loadFileButton");
        QCOMPARE(Find<QLineEdit>(window, "speedLimitEdit")->text(), QStringLiteral("3000"));
        QVERIFY(QTest::qWaitFor([&] { return !messages->shown.empty(); }, Deadline));
        QCOMPARE(messages->shown[0].text, QStringLiteral("上传校验失败:\n速度限制: 写入 3000 RPM, 读回 600 RPM"));
        QCOMPARE(Find<QLineEdit>(window, "speedLimitEdit")->text(), QStringLiteral("600"));
        QCOMPARE(Find<QProgressBar>(window, "progressGauge")->value(), 100);
        QCOMPARE(messages->shown.size(), std::size_t{1});
    }
};

}  // namespace
}  // namespace bldcfg

BLDCFG_UI_TEST_MAIN(bldcfg::DriverSessionTest)
#include "DriverSessionTest.moc"
