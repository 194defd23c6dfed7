// The whole window against the virtual driver over a pseudo-terminal: what the operator does
// reaches the driver, and what the driver holds reaches every control.

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "UiTestSupport.h"
#include "ops/ParameterUpload.h"
#include "params/Display.h"
#include "sim/VirtualDriver.h"
#include "ui/Lamp.h"
#include "ui/main.h"

namespace bldcfg {
namespace {

constexpr int Deadline = 5000;

class DriverSessionTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<VirtualDriver> driver;
    std::unique_ptr<TForm1> form;
    std::unique_ptr<testing::MessageCapture> messages;

    QString Text(const char* name) const { return form->findChild<QWidget*>(QLatin1String(name))->property("text").toString(); }

    // Opens the port and reads the block, as the operator does first.
    void OpenAndRead() {
        form->ComSelBox->setCurrentText(QString::fromStdString(driver->DevicePath()));
        QTest::mouseClick(form->Button13, Qt::LeftButton);
        QCOMPARE(form->Button13->text(), TForm1::PortOpenCaption);
        ReadBlock();
    }
    void ReadBlock() {
        form->Gauge1->setValue(0);
        QTest::mouseClick(form->Button12, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return form->Gauge1->value() == 100; }, Deadline));
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        driver = std::make_unique<VirtualDriver>();
        form = std::make_unique<TForm1>(dir->filePath("isp.ini"), [] { return QStringList(); });
        messages = std::make_unique<testing::MessageCapture>();
    }
    void cleanup() {
        messages.reset();
        form.reset();
        driver.reset();
    }

    void ReadFillsEveryControlFromTheDriver() {
        OpenAndRead();
        const ImageDisplay expected = DisplayImage(form->ServoPra);
        QCOMPARE(form->ServoPra[SpeedKp], driver->Model().Register(SpeedKp));
        QCOMPARE(form->windowTitle(), QStringLiteral(" 直流无刷驱动器配置软件 TORVA--Zorvel_A"));
        const std::pair<const char*, std::string> shown[] = {
            {"Edit7", expected.settings.currentLimitGain}, {"Edit5", expected.settings.currentLimit}, {"Edit6", expected.settings.overCurrentTime},
            {"Edit2", expected.settings.speedKp}, {"Edit3", expected.settings.speedKi}, {"Edit4", expected.settings.speedLimit},
            {"Edit8", expected.settings.accelTime}, {"Edit9", expected.settings.decelTime}, {"Edit10", expected.settings.thresholdSpeed},
            {"Label23", expected.adcOffset},      {"Label22", expected.analogInputVoltage},      {"Label21", expected.supplyVoltage},
            {"Label13", expected.commandSpeed},      {"Label14", expected.feedbackSpeed},      {"Label56", expected.feedbackCurrent},
            {"Label12", expected.enableInput},      {"Label26", expected.brakeInput},      {"Label25", expected.directionInput},
            {"Label28", expected.multiSpeedInputs},      {"Label27", expected.hallSignals},      {"Label37", "否"},
            {"Label54", "否"},
        };
        for (const auto& [name, text] : shown) {
            QVERIFY2(!Text(name).isEmpty(), name);
            QCOMPARE(Text(name), QString::fromStdString(text));
        }
        QCOMPARE(form->Shape1->Color(), QColor(0, 128, 0));
        QCOMPARE(form->ComboBox4->currentIndex(), expected.settings.inputMode);
        QCOMPARE(form->ComboBox1->currentIndex(), expected.settings.hallSpacing);
        QVERIFY(expected.settings.polePairs.has_value());
        QCOMPARE(form->ComboBox3->currentIndex(), *expected.settings.polePairs);
        QVERIFY(messages->shown.empty());
    }

    void EntryReachesTheDriverAndTheImageOnTheEcho() {
        OpenAndRead();
        form->Edit2->clear();
        QTest::keyClicks(form->Edit2, "2a5-0.");  // refused characters never reach the field
        QCOMPARE(form->Edit2->text(), QStringLiteral("250"));
        QTest::keyClick(form->Edit2, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] { return form->ServoPra[SpeedKp] == 250; }, Deadline));
        QCOMPARE(driver->Model().Register(SpeedKp), std::uint16_t{250});

        form->Edit2->clear();
        QTest::keyClick(form->Edit2, Qt::Key_Return);  // an empty field is no number
        QCOMPARE(messages->shown.size(), std::size_t{1});
        QCOMPARE(messages->shown.back().text, QStringLiteral("'' is not a valid integer value"));
    }

    void CommandsShowTheDriversNewStateAndGuardTheSave() {
        OpenAndRead();
        QTest::mouseClick(form->Button17, Qt::LeftButton);  // running: the save is refused
        QVERIFY(QTest::qWaitFor([&] { return !messages->shown.empty(); }, Deadline));
        QCOMPARE(messages->shown.back().text, QStringLiteral("请按\"软件禁能\"停机后再保存EEPROM"));

        QTest::mouseClick(form->Button4, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return Text("Label54") == QStringLiteral("是"); }, Deadline));
        QCOMPARE(form->Shape8->Color(), QColor(255, 0, 0));

        QTest::mouseClick(form->Button5, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return Text("Label54") == QStringLiteral("否"); }, Deadline));
        QCOMPARE(messages->shown.size(), std::size_t{1});
    }

    void SavedFileLoadsBackAndUploadsIntoTheDriver() {
        OpenAndRead();
        const QString file = dir->filePath("drive.esp");
        form->SaveDialog1 = [&] { return file; };
        form->ServoPra[SpeedKi] = 77;
        form->ServoPra[SegmentSpeed + 7] = 1234;
        QTest::mouseClick(form->Button15, Qt::LeftButton);
        const ParameterImage saved = form->ServoPra;

        form->ServoPra = {};
        form->OpenDialog1 = [&] { return file; };
        QTest::mouseClick(form->Button11, Qt::LeftButton);
        QCOMPARE(form->ServoPra, saved);
        QCOMPARE(form->Edit3->text(), QStringLiteral("77"));
        QVERIFY(QTest::qWaitFor([&] { return form->Upload.uploadIndex == 24 && form->Gauge1->value() == 100; }, Deadline));
        QVERIFY(QTest::qWaitFor([&] { return driver->Model().Register(ThresholdSpeed) == saved[ThresholdSpeed]; }, Deadline));
        QCOMPARE(driver->Model().Register(SpeedKi), std::uint16_t{77});
        QCOMPARE(driver->Model().Register(SegmentSpeed + 7), std::uint16_t{1234});
        QVERIFY(messages->shown.empty());
    }
};

}  // namespace
}  // namespace bldcfg

BLDCFG_UI_TEST_MAIN(bldcfg::DriverSessionTest)
#include "DriverSessionTest.moc"
