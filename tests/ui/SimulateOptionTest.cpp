// The window as `bldcfg --simulate` starts it: a virtual driver in the program's own process, its
// port offered in the window's list. The operator opens the port and reads the driver.

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "UiTestSupport.h"
#include "ui/MainWindow.h"
#include "ui/SimulatedDriver.h"

namespace bldcfg {

class SimulateOptionTest : public QObject {
    Q_OBJECT

private slots:
    void TheReadButtonShowsTheVirtualDriversValues() {
        QTemporaryDir dir;
        testing::MessageCapture messages;
        const std::unique_ptr<VirtualDriver> driver = StartVirtualDriver(dir.filePath(QStringLiteral("config")));
        MainWindow window(dir.filePath(QStringLiteral("isp.ini")), [] { return QStringList(); });
        OfferVirtualDriver(window, *driver);
        window.show();
        QCOMPARE(testing::Find<PortBox>(&window, "portList")->currentText(), QString::fromStdString(driver->DevicePath()));

        testing::Click(&window, "connectionButton");
        QCOMPARE(testing::Find<QPushButton>(&window, "connectionButton")->text(), MainWindow::PortOpenCaption);
        testing::Click(&window, "readDriverButton");
        QVERIFY(QTest::qWaitFor([&] { return testing::Find<QProgressBar>(&window, "progressGauge")->value() == 100; }, 5000));

        // The driver as it comes from the factory.
        QCOMPARE(window.windowTitle(), QStringLiteral(" 直流无刷驱动器配置软件 TORVA--Zorvel_A"));
        QCOMPARE(testing::Find<QLineEdit>(&window, "currentLimitEdit")->text(), QStringLiteral("10.00"));     // 1000 x 0.01 A
        QCOMPARE(testing::Find<QLineEdit>(&window, "speedKpEdit")->text(), QStringLiteral("100"));
        QCOMPARE(testing::Find<QLineEdit>(&window, "speedLimitEdit")->text(), QStringLiteral("3000"));        // 5000 x 60 / 100 RPM
        QCOMPARE(testing::Find<QLabel>(&window, "adcOffsetValue")->text(), QStringLiteral("2.50 V"));      // 32768 x 5 / 65536
        QCOMPARE(testing::Find<QLabel>(&window, "supplyVoltageValue")->text(), QStringLiteral("23.99 V"));  // 24 V and the first draw of the noise
        QCOMPARE(window.core.image, driver->Model().Registers());
        QVERIFY(messages.shown.empty());
    }
};

}  // namespace bldcfg

BLDCFG_UI_TEST_MAIN(bldcfg::SimulateOptionTest)
#include "SimulateOptionTest.moc"
