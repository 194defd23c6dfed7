// The window against an independent Modbus slave, libmodbus, on a null-modem line: values the
// operator types over the ones read reach the slave.

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "UiTestSupport.h"
#include "e2e/LibmodbusSlave.h"
#include "e2e/NullModem.h"
#include "ui/MainWindow.h"

namespace bldcfg {

class IndependentSlaveTest : public QObject {
    Q_OBJECT

private slots:
    void TypedOverValuesReachTheSlave() {
        testing::NullModem line;
        QVERIFY(line.IsValid());
        testing::LibmodbusSlave slave(line.PathB());
        QVERIFY(slave.IsServing());
        ParameterImage held{};
        held[ModelCode] = 0x0100;
        held[SpeedLimit] = 5000;  // 3000 RPM
        held[CurrentLimit] = 1000;
        slave.SetRegisters(held);

        testing::MessageCapture messages;
        QTemporaryDir dir;
        MainWindow window(dir.filePath("isp.ini"), [] { return QStringList(); });
        testing::Find<PortBox>(&window, "portList")->ShowUnselectedText(QString::fromStdString(line.PathA()));
        testing::Click(&window, "connectionButton");
        testing::Click(&window, "readDriverButton");
        QVERIFY(QTest::qWaitFor([&] { return testing::Find<QProgressBar>(&window, "progressGauge")->value() == 100; }));
        QCOMPARE(testing::Find<QLineEdit>(&window, "speedLimitEdit")->text(), QStringLiteral("3000"));

        // Each entry waits for the echo of the one before: a new write replaces the pending one.
        testing::TypeOver(testing::Find<QLineEdit>(&window, "speedLimitEdit"), "1000");
        QVERIFY(QTest::qWaitFor([&] { return window.core.image[SpeedLimit] == 1667; }));
        QCOMPARE(slave.Registers()[SpeedLimit], 1667);
        testing::TypeOver(testing::Find<QLineEdit>(&window, "currentLimitEdit"), "7.5");
        QVERIFY(QTest::qWaitFor([&] { return window.core.image[CurrentLimit] == 750; }));
        QCOMPARE(slave.Registers()[CurrentLimit], 750);
        QVERIFY(messages.shown.empty());
    }
};

}  // namespace bldcfg

BLDCFG_UI_TEST_MAIN(bldcfg::IndependentSlaveTest)
#include "IndependentSlaveTest.moc"
