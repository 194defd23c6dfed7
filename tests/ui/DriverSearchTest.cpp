// The search for a driver that does not answer at the window's rate and terminal number, against
// the virtual driver, which answers only at its own rate and address: the question after the
// read-all, the scan dialog, and what the window takes from the driver found.

#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include "DriverWindow.h"
#include "ops/search/ScanPlan.h"
#include "ui/DriverScanDialog.h"
#include "ui/MainWindow.h"

namespace bldcfg {
using testing::Find;
using testing::Click;
namespace {

constexpr int Deadline = 20000;
const QString Search = QStringLiteral("搜索");
const QString SearchAll = QStringLiteral("全部搜索");

// What the search dialog showed while it ran, sampled by a timer inside its event loop.
struct ScanDialogWatch {
    QStringList probes;  // each text of the probe label, once
    std::function<void(DriverScanDialog&)> act;  // runs once, on the first look

    explicit ScanDialogWatch(const MainWindow& window) {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this, &window] {
            auto* dialog = window.findChild<DriverScanDialog*>();
            if (!dialog || !dialog->isVisible()) return;
            if (probes.isEmpty() || probes.last() != dialog->probeLabel->text()) probes << dialog->probeLabel->text();
            if (act) std::exchange(act, nullptr)(*dialog);
        });
        timer.start();
    }
    QTimer timer;
};

class DriverSearchTest : public QObject {
    Q_OBJECT

    std::unique_ptr<testing::DriverWindow> session;
    MainWindow* window = nullptr;
    testing::MessageCapture* messages = nullptr;

    // A driver at the rate and address given, and the window at 9600 baud and terminal number 1
    // on it.
    void OpenOnDriverAt(unsigned baud, std::uint8_t address) {
        VirtualDriverOptions options;
        options.line.baud = baud;
        options.driver.address = address;
        session = std::make_unique<testing::DriverWindow>(options);
        window = session->window.get();
        messages = &session->messages;
        QVERIFY(session->OpenPort());
        QCOMPARE(window->serialPort.baudRate, 9600);
    }
    // A read-all at its last repetition, which gets no reply and asks whether to search.
    // The question tells how long the search of the whole plan may take, in whole seconds.
    void ReadAllWithoutReply(const ScanPlan& plan, const QStringList& answers) {
        window->core.search.plan = plan;
        window->core.commands.retryCount = 50;
        messages->answers = answers;
        Click(window, "readDriverButton");
        QVERIFY(QTest::qWaitFor([&] { return !messages->shown.empty(); }, Deadline));
        const auto seconds = std::chrono::ceil<std::chrono::seconds>(plan.SilentLineTime()).count();
        QCOMPARE(messages->shown[0].text,
                 QStringLiteral("通信超时\n未收到驱动器应答。是否自动搜索波特率和终端号?\n"
                                "搜索在找到第一个驱动器时停止；全部搜索最长约需 %1 秒。")
                     .arg(seconds));
        QCOMPARE(messages->shown[0].buttons, (QStringList{Search, SearchAll, QStringLiteral("取消")}));
    }
    // Nothing the operator set has changed, and the port is back at its rate.
    void SettingsUnchanged() {
        QCOMPARE(Find<DropDownList>(window, "baudRateList")->currentText(), QStringLiteral("9600"));
        QCOMPARE(Find<QLineEdit>(window, "terminalNumberEdit")->text(), QStringLiteral("1"));
        QCOMPARE(window->serialPort.baudRate, 9600);
        QCOMPARE(window->core.master.SlaveAddress(), 1);
        QCOMPARE(Find<QProgressBar>(window, "progressGauge")->value(), 0);
    }

private slots:
    void cleanup() { session.reset(); }

    // The search finds the driver at 4800 baud and address 37, shows it, and the window takes
    // its rate and address and reads it. Monitoring waits while the scan has the line.
    void SearchFindsADriverAtAnOddRateAndAddress() {
        OpenOnDriverAt(4800, 37);
        ScanDialogWatch watch(*window);
        QTest::mouseClick(Find<MonitorPage>(window, "monitorPage")->monitorButton, Qt::LeftButton);
        ReadAllWithoutReply(ScanPlan(ScanBaudRates, {33, 40}), {Search});
        QVERIFY(QTest::qWaitFor([&] { return Find<QProgressBar>(window, "progressGauge")->value() == 100; }, Deadline));
        QVERIFY(!watch.probes.isEmpty());
        QCOMPARE(watch.probes.first(), QStringLiteral("正在尝试: 波特率 9600, 终端号 33"));
        QVERIFY(watch.probes.contains(QStringLiteral("正在尝试: 波特率 4800, 终端号 37")));
        // The dialog closes as soon as the driver answers: the list's text is the one it had.
        QCOMPARE(window->core.search.scan.Found().size(), std::size_t{1});
        QCOMPARE(FoundDriverText(window->core.search.scan.Found()[0]),
                 QStringLiteral("波特率 4800, 终端号 37, 型号码 0x0100 (Zorvel_A)"));
        QCOMPARE(Find<DropDownList>(window, "baudRateList")->currentText(), QStringLiteral("4800"));
        QCOMPARE(Find<QLineEdit>(window, "terminalNumberEdit")->text(), QStringLiteral("37"));
        QCOMPARE(window->serialPort.baudRate, 4800);
        QCOMPARE(window->core.master.SlaveAddress(), 37);
        QCOMPARE(window->core.image, session->driver->Model().Registers());
        QCOMPARE(messages->shown.size(), std::size_t{1});
        QVERIFY(!window->findChild<DriverScanDialog*>());
        QVERIFY2(window->core.monitor.IsRunning(), "monitoring goes on at the driver's rate");
        QVERIFY(QTest::qWaitFor([&] { return window->core.samples.Size() >= 3; }, Deadline));
    }

    void CancelLeavesEverythingAsTheTimeoutDid() {
        OpenOnDriverAt(4800, 37);
        ReadAllWithoutReply(ScanPlan(ScanBaudRates, {33, 40}), {QStringLiteral("取消")});
        QTest::qWait(100);
        QVERIFY(!window->core.search.Running());
        SettingsUnchanged();
        QCOMPARE(messages->shown.size(), std::size_t{1});
    }

    void SearchWithoutADriverSaysSoAndChangesNothing() {
        OpenOnDriverAt(4800, 37);
        ReadAllWithoutReply(ScanPlan(ScanBaudRates, {1, 2}), {Search});
        QVERIFY(QTest::qWaitFor([&] { return messages->shown.size() == 2; }, Deadline));
        QCOMPARE(messages->shown[1].text, QStringLiteral("未找到驱动器。波特率和终端号未改变。"));
        SettingsUnchanged();
    }

    // Stopping a search that has found nothing is the operator's own choice: nothing is said.
    void StopEndsTheSearchAndChangesNothing() {
        OpenOnDriverAt(4800, 37);
        ScanDialogWatch watch(*window);
        watch.act = [](DriverScanDialog& dialog) { QTest::mouseClick(dialog.stopButton, Qt::LeftButton); };
        ReadAllWithoutReply(ScanPlan(), {Search});
        QVERIFY(QTest::qWaitFor([&] { return !watch.act && !window->core.search.Running(); }, Deadline));
        QTest::qWait(100);
        SettingsUnchanged();
        QCOMPARE(messages->shown.size(), std::size_t{1});
    }

    // A driver that answers at every rate is found once a rate. "搜索" takes the first; "全部搜索"
    // goes on and the operator picks one, or none.
    void SeveralDriversOfferAPick_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("pick");
        QTest::addColumn<QString>("rate");  // the one the window takes, empty for none
        QTest::newRow("up to the first") << Search << 0 << QStringLiteral("9600");
        QTest::newRow("all, the second") << SearchAll << 1 << QStringLiteral("19200");
        QTest::newRow("all, none") << SearchAll << -1 << QString();
    }
    void SeveralDriversOfferAPick() {
        QFETCH(QString, answer);
        QFETCH(int, pick);
        QFETCH(QString, rate);
        QStringList offered;
        OpenOnDriverAt(0, 5);
        window->chooseDriver = [&](const QStringList& drivers) {
            offered = drivers;
            return pick;
        };
        ReadAllWithoutReply(ScanPlan({9600, 19200}, {5, 5}), {answer});
        if (answer == SearchAll) {
            QVERIFY(QTest::qWaitFor([&] { return !offered.isEmpty(); }, Deadline));
            QCOMPARE(offered, (QStringList{QStringLiteral("波特率 9600, 终端号 5, 型号码 0x0100 (Zorvel_A)"),
                                           QStringLiteral("波特率 19200, 终端号 5, 型号码 0x0100 (Zorvel_A)")}));
        }
        if (!rate.isEmpty()) {
            QVERIFY(QTest::qWaitFor([&] { return Find<QProgressBar>(window, "progressGauge")->value() == 100; }, Deadline));
            QCOMPARE(Find<DropDownList>(window, "baudRateList")->currentText(), rate);
            QCOMPARE(window->serialPort.baudRate, rate.toInt());
            QCOMPARE(window->core.master.SlaveAddress(), 5);
            QCOMPARE(window->core.search.scan.Found().size(), answer == SearchAll ? std::size_t{2} : std::size_t{1});
        } else {
            QTest::qWait(100);
            SettingsUnchanged();
        }
        QVERIFY(offered.isEmpty() == (answer == Search));
        QCOMPARE(messages->shown.size(), std::size_t{1});
    }

    // While the whole range is searched, a driver in the list is taken at once with "使用".
    void ADriverFoundIsTakenWhileTheSearchGoesOn() {
        OpenOnDriverAt(0, 5);
        ScanDialogWatch watch(*window);
        bool used = false;
        watch.act = [&](DriverScanDialog& dialog) {
            QVERIFY(QTest::qWaitFor([&] { return dialog.foundList->count() > 0; }, Deadline));
            QVERIFY(window->core.search.Running());
            dialog.foundList->setCurrentRow(0);
            QTest::mouseClick(dialog.useButton, Qt::LeftButton);
            used = true;
        };
        ReadAllWithoutReply(ScanPlan({9600, 19200}, {5, 247}), {SearchAll});
        QVERIFY(QTest::qWaitFor([&] { return used && Find<QProgressBar>(window, "progressGauge")->value() == 100; },
                                Deadline));
        QCOMPARE(window->serialPort.baudRate, 9600);
        QCOMPARE(window->core.master.SlaveAddress(), 5);
        QCOMPARE(window->core.search.scan.Found().size(), std::size_t{1});
        QCOMPARE(messages->shown.size(), std::size_t{1});
    }
};

}  // namespace
}  // namespace bldcfg

BLDCFG_UI_TEST_MAIN(bldcfg::DriverSearchTest)
#include "DriverSearchTest.moc"
