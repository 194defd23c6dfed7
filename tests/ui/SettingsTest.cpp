#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "UiTestSupport.h"
#include "settings/SettingsFile.h"
#include "ui/MainWindow.h"

namespace bldcfg {
using testing::Find;
using testing::ReadAll;
using testing::WriteAll;

// The connection settings in "isp.ini": restored when the window is made, the port once the ports
// have been scanned after the window's first paint, and saved when it closes.
class SettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    int scans = 0;  // by the windows of MakeWindow
    QString Path() const { return dir.filePath("isp.ini"); }
    std::unique_ptr<MainWindow> MakeWindow(QStringList ports = {"COM1", "COM3"}) {
        return std::make_unique<MainWindow>(Path(), [this, ports] {
            ++scans;
            return ports;
        });
    }
    // Shows the window as the program does; true once it has scanned the ports after its first paint.
    bool Started(MainWindow& window) {
        const int before = scans;
        window.show();
        return QTest::qWaitFor([&] { return scans > before; });
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }  // a scratch configuration folder
    void init() {
        QFile::remove(Path());
        scans = 0;
    }

    void MissingFileGivesFirstPortAnd9600() {
        auto window = MakeWindow();
        QVERIFY(Started(*window));
        const PortBox* ports = Find<PortBox>(window.get(), "portList");
        QCOMPARE(ports->count(), 2);
        QCOMPARE(ports->itemText(1), QStringLiteral("COM3"));
        QCOMPARE(ports->currentText(), QStringLiteral("COM1"));
        QCOMPARE(Find<DropDownList>(window.get(), "baudRateList")->currentText(), QStringLiteral("9600"));
        QCOMPARE(Find<QLineEdit>(window.get(), "terminalNumberEdit")->text(), QStringLiteral("1"));
        QVERIFY(!QFile::exists(Path()));  // reading never writes
    }

    void ClosingWritesTheChoices() {
        auto window = MakeWindow();
        QVERIFY(Started(*window));
        Find<PortBox>(window.get(), "portList")->setCurrentIndex(1);
        Find<DropDownList>(window.get(), "baudRateList")->setCurrentIndex(4);
        Find<QLineEdit>(window.get(), "terminalNumberEdit")->setText("5");
        window->close();
        QCOMPARE(ReadAll(Path()), QByteArray("[通信参数]\ncomnuber=1\nbps=4\n[终端地址]\nrtuno=5\n"));

        auto next = MakeWindow();
        QVERIFY(Started(*next));
        QCOMPARE(Find<PortBox>(next.get(), "portList")->currentText(), QStringLiteral("COM3"));
        QCOMPARE(Find<DropDownList>(next.get(), "baudRateList")->currentText(), QStringLiteral("19200"));
        QCOMPARE(Find<QLineEdit>(next.get(), "terminalNumberEdit")->text(), QStringLiteral("5"));
    }

    // The scan waits for the first paint. The port kept is selected once the scan is done, unless
    // the operator or --simulate chose one before; a window closed before the scan keeps it.
    void KeptPortWaitsForTheScan_data() {
        QTest::addColumn<QString>("chosenBeforeScan");  // typed; empty: none
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("nothing chosen") << QString() << QStringLiteral("COM3") << QByteArray("comnuber=1\n");
        QTest::newRow("a path typed") << QStringLiteral("/dev/pts/4") << QStringLiteral("/dev/pts/4")
                                      << QByteArray("comnuber=-1\n");
    }
    void KeptPortWaitsForTheScan() {
        QFETCH(QString, chosenBeforeScan);
        QFETCH(QString, shown);
        QFETCH(QByteArray, saved);
        WriteAll(Path(), "[通信参数]\ncomnuber=1\n");
        auto window = MakeWindow();
        PortBox* ports = Find<PortBox>(window.get(), "portList");
        QCOMPARE(scans, 0);
        QCOMPARE(ports->count(), 0);
        if (!chosenBeforeScan.isEmpty()) ports->ShowUnselectedText(chosenBeforeScan);
        QVERIFY(Started(*window));
        QCOMPARE(scans, 1);
        QCOMPARE(ports->count(), 2);
        QCOMPARE(ports->currentText(), shown);
        window->close();
        QVERIFY(ReadAll(Path()).contains(saved));
    }

    void WindowClosedBeforeTheScanKeepsThePort() {
        WriteAll(Path(), "[通信参数]\ncomnuber=1\n");
        auto window = MakeWindow();
        window->show();
        window->close();  // before any event, so before the first paint
        QCOMPARE(scans, 0);
        QVERIFY(ReadAll(Path()).contains("comnuber=1\n"));
    }

    // The virtual driver's port offered before the first paint stays selected after the scan.
    void OfferedPortOutlivesTheKeptOne() {
        WriteAll(Path(), "[通信参数]\ncomnuber=0\n");
        auto window = MakeWindow();
        window->OfferPort("/dev/pts/17");
        QVERIFY(Started(*window));
        const PortBox* ports = Find<PortBox>(window.get(), "portList");
        QCOMPARE(ports->count(), 3);
        QCOMPARE(ports->currentText(), QStringLiteral("/dev/pts/17"));
        QCOMPARE(ports->lineEdit()->cursorPosition(), 0);  // the narrow box shows the path's start
    }

    // A typed port path is kept by name beside "comnuber=-1" and shown again at the next start,
    // selected when the scan lists it; with nothing typed nothing is selected.
    void TypedPortIsSavedByNameAndRestored_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("nextScan");
        QTest::addColumn<int>("nextIndex");
        QTest::newRow("a path no scan lists") << QStringLiteral("/dev/pts/7") << QStringList{"COM1", "COM3"} << -1;
        QTest::newRow("a name the next scan lists") << QStringLiteral("ttyUSB0") << QStringList{"COM1", "ttyUSB0"} << 1;
        QTest::newRow("nothing") << QString() << QStringList{"COM1", "COM3"} << -1;
    }
    void TypedPortIsSavedByNameAndRestored() {
        QFETCH(QString, typed);
        QFETCH(QStringList, nextScan);
        QFETCH(int, nextIndex);
        auto window = MakeWindow();
        QVERIFY(Started(*window));
        Find<DropDownList>(window.get(), "baudRateList")->ShowUnselectedText("4321");
        Find<PortBox>(window.get(), "portList")->ShowUnselectedText(typed);
        window->close();
        QVERIFY(ReadAll(Path()).contains("comnuber=-1\ncomport=" + typed.toUtf8() + "\nbps=-1\n"));

        auto next = MakeWindow(nextScan);
        QVERIFY(Started(*next));
        const DropDownList* baudRates = Find<DropDownList>(next.get(), "baudRateList");
        QCOMPARE(baudRates->currentIndex(), -1);
        QCOMPARE(baudRates->currentText(), QStringLiteral("1200"));
        const PortBox* ports = Find<PortBox>(next.get(), "portList");
        QCOMPARE(ports->currentIndex(), nextIndex);
        QCOMPARE(ports->currentText(), typed);
        next->close();
        QVERIFY(ReadAll(Path()).contains(nextIndex < 0 ? "comnuber=-1\ncomport=" + typed.toUtf8() + "\n" : "comnuber=1\n"));
    }

    void LongTerminalNumberIsRestoredAndSavedWhole() {
        WriteAll(Path(), "[终端地址]\nrtuno=1000\n");
        auto window = MakeWindow();
        QCOMPARE(Find<QLineEdit>(window.get(), "terminalNumberEdit")->text(), QStringLiteral("1000"));
        window->show();
        window->close();
        QVERIFY(ReadAll(Path()).contains("rtuno=1000\n"));
    }

    // The virtual driver's pseudo-terminal, which no scan reports, becomes an item: selected, kept
    // through a rescan, and saved by its position like any port.
    void OfferedPortIsAnItemOfTheList() {
        auto window = MakeWindow();
        QVERIFY(Started(*window));
        PortBox* ports = Find<PortBox>(window.get(), "portList");
        ports->OfferPort("/dev/pts/17");
        QCOMPARE(ports->count(), 3);
        QCOMPARE(ports->currentIndex(), 2);
        QCOMPARE(ports->currentText(), QStringLiteral("/dev/pts/17"));
        QCOMPARE(ports->lineEdit()->cursorPosition(), 0);  // the start of the path shows
        ports->showPopup();
        ports->hidePopup();
        QCOMPARE(ports->count(), 3);
        QCOMPARE(ports->currentIndex(), 2);
        window->close();
        QVERIFY(ReadAll(Path()).contains("comnuber=2\n"));
    }

    // The box is too narrow for a device path: each item and the box show the whole name.
    void PortNamesShowWholeAsTooltips() {
        auto window = MakeWindow();
        QVERIFY(Started(*window));
        PortBox* ports = Find<PortBox>(window.get(), "portList");
        ports->OfferPort("/dev/pts/17");
        for (int i = 0; i < ports->count(); ++i)
            QCOMPARE(ports->itemData(i, Qt::ToolTipRole).toString(), ports->itemText(i));
        QCOMPARE(ports->toolTip(), QStringLiteral("/dev/pts/17"));
        ports->setCurrentIndex(0);
        QCOMPARE(ports->toolTip(), QStringLiteral("COM1"));
        ports->ShowUnselectedText("/dev/ttyUSB0");
        QCOMPARE(ports->toolTip(), QStringLiteral("/dev/ttyUSB0"));
    }

    void IndexesPastTheEndSelectNothing() {
        WriteAll(Path(), "[通信参数]\ncomnuber=2\nbps=9\n");
        auto window = MakeWindow();
        QVERIFY(Started(*window));
        const PortBox* ports = Find<PortBox>(window.get(), "portList");
        QCOMPARE(ports->currentIndex(), -1);
        QCOMPARE(ports->currentText(), QString());
        const DropDownList* baudRates = Find<DropDownList>(window.get(), "baudRateList");
        QCOMPARE(baudRates->currentIndex(), -1);
        QCOMPARE(baudRates->currentText(), QStringLiteral("1200"));
    }

    void ExistingFileKeepsItsOtherLines() {
        WriteAll(Path(), "; bench 3\n[通信参数]\nbps=3\n[other]\nx=1\n");
        auto window = MakeWindow();
        QVERIFY(Started(*window));
        window->close();
        QCOMPARE(ReadAll(Path()), QByteArray("; bench 3\n[通信参数]\nbps=3\ncomnuber=0\n[other]\nx=1\n[终端地址]\nrtuno=1\n"));
    }

    void FailedSaveIsReportedAndTheWindowStillCloses() {
        testing::MessageCapture messages;
        auto window =
            std::make_unique<MainWindow>(dir.filePath("missing-folder/isp.ini"), [] { return QStringList(); });
        window->show();
        QVERIFY(window->close());
        QVERIFY(!window->isVisible());
        QCOMPARE(messages.shown.size(), 1u);
        QCOMPARE(messages.shown[0].icon, QMessageBox::Warning);
        QVERIFY(messages.shown[0].text.contains("missing-folder/isp.ini"));
    }

    void FileLivesBesideAWritableProgram() {
        QCOMPARE(SettingsFilePath(), QDir(QCoreApplication::applicationDirPath()).filePath("isp.ini"));
    }

    // Also for root, who may write to /usr/bin, and also when an earlier run left a file there.
    void InstalledProgramKeepsTheFileInTheConfigurationFolder() {
        const QString configFile =
            QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath("isp.ini");
        const QString bin = dir.filePath("usr/bin");
        QVERIFY(QDir().mkpath(bin));
        QCOMPARE(SettingsFilePath(bin), configFile);
        WriteAll(QDir(bin).filePath("isp.ini"), "[通信参数]\n");
        QCOMPARE(SettingsFilePath(bin), configFile);
        QVERIFY(QFileInfo(configFile).dir().exists());

        const QString portable = dir.filePath("bldcfg-portable");
        QVERIFY(QDir().mkpath(portable));
        QCOMPARE(SettingsFilePath(portable), QDir(portable).filePath("isp.ini"));
    }

    void OpeningTheDropDownScansAgainAndKeepsTheText() {
        QStringList ports = {"ttyS0", "ttyUSB0"};
        auto window = std::make_unique<MainWindow>(Path(), [&ports] { return ports; });
        window->show();
        PortBox* list = Find<PortBox>(window.get(), "portList");
        QTRY_COMPARE(list->count(), 2);  // the scan after the first paint
        list->setCurrentIndex(1);
        ports = {"ttyACM0", "ttyS0", "ttyUSB0"};
        list->showPopup();
        list->hidePopup();
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->currentIndex(), 2);
        QCOMPARE(list->currentText(), QStringLiteral("ttyUSB0"));

        list->ShowUnselectedText("/dev/pts/4");
        ports = {"ttyS0"};
        list->showPopup();
        list->hidePopup();
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->currentIndex(), -1);
        QCOMPARE(list->currentText(), QStringLiteral("/dev/pts/4"));
    }
};

}  // namespace bldcfg

BLDCFG_UI_TEST_MAIN(bldcfg::SettingsTest)
#include "SettingsTest.moc"
