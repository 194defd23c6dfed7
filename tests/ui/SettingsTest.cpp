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
using testing::ReadAll;
using testing::WriteAll;

// The connection settings in "isp.ini": restored when the window is made, saved when it closes.
class SettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString Path() const { return dir.filePath("isp.ini"); }
    std::unique_ptr<MainWindow> MakeWindow(QStringList ports = {"COM1", "COM3"}) const {
        return std::make_unique<MainWindow>(Path(), [ports] { return ports; });
    }

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }  // a scratch configuration folder
    void init() { QFile::remove(Path()); }

    void MissingFileGivesFirstPortAnd9600() {
        auto window = MakeWindow();
        QCOMPARE(window->portList->count(), 2);
        QCOMPARE(window->portList->itemText(1), QStringLiteral("COM3"));
        QCOMPARE(window->portList->currentText(), QStringLiteral("COM1"));
        QCOMPARE(window->baudRateList->currentText(), QStringLiteral("9600"));
        QCOMPARE(window->terminalNumberEdit->text(), QStringLiteral("1"));
        QVERIFY(!QFile::exists(Path()));  // reading never writes
    }

    void ClosingWritesTheChoices() {
        auto window = MakeWindow();
        window->show();
        window->portList->setCurrentIndex(1);
        window->baudRateList->setCurrentIndex(4);
        window->terminalNumberEdit->setText("5");
        window->close();
        QCOMPARE(ReadAll(Path()), QByteArray("[通信参数]\ncomnuber=1\nbps=4\n[终端地址]\nrtuno=5\n"));

        auto next = MakeWindow();
        QCOMPARE(next->portList->currentText(), QStringLiteral("COM3"));
        QCOMPARE(next->baudRateList->currentText(), QStringLiteral("19200"));
        QCOMPARE(next->terminalNumberEdit->text(), QStringLiteral("5"));
    }

    void NothingSelectedIsSavedAsMinusOneAndRestoredAsNoSelection() {
        auto window = MakeWindow();
        window->show();
        window->baudRateList->ShowUnselectedText("4321");
        window->portList->ShowUnselectedText("/dev/pts/7");
        window->close();
        QVERIFY(ReadAll(Path()).contains("comnuber=-1\nbps=-1\n"));

        auto next = MakeWindow();
        QCOMPARE(next->baudRateList->currentIndex(), -1);
        QCOMPARE(next->baudRateList->currentText(), QStringLiteral("1200"));
        QCOMPARE(next->portList->currentIndex(), -1);
        QCOMPARE(next->portList->currentText(), QString());
    }

    void LongTerminalNumberIsRestoredAndSavedWhole() {
        WriteAll(Path(), "[终端地址]\nrtuno=1000\n");
        auto window = MakeWindow();
        QCOMPARE(window->terminalNumberEdit->text(), QStringLiteral("1000"));
        window->show();
        window->close();
        QVERIFY(ReadAll(Path()).contains("rtuno=1000\n"));
    }

    // The virtual driver's pseudo-terminal, which no scan reports, becomes an item: selected, kept
    // through a rescan, and saved by its position like any port.
    void OfferedPortIsAnItemOfTheList() {
        auto window = MakeWindow();
        PortBox* ports = window->portList;
        ports->OfferPort("/dev/pts/17");
        QCOMPARE(ports->count(), 3);
        QCOMPARE(ports->currentIndex(), 2);
        QCOMPARE(ports->currentText(), QStringLiteral("/dev/pts/17"));
        QCOMPARE(ports->lineEdit()->cursorPosition(), 0);  // the start of the path shows
        ports->showPopup();
        ports->hidePopup();
        QCOMPARE(ports->count(), 3);
        QCOMPARE(ports->currentIndex(), 2);
        window->show();
        window->close();
        QVERIFY(ReadAll(Path()).contains("comnuber=2\n"));
    }

    // The box is too narrow for a device path: each item and the box show the whole name.
    void PortNamesShowWholeAsTooltips() {
        auto window = MakeWindow();
        PortBox* ports = window->portList;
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
        QCOMPARE(window->portList->currentIndex(), -1);
        QCOMPARE(window->portList->currentText(), QString());
        QCOMPARE(window->baudRateList->currentIndex(), -1);
        QCOMPARE(window->baudRateList->currentText(), QStringLiteral("1200"));
    }

    void ExistingFileKeepsItsOtherLines() {
        WriteAll(Path(), "; bench 3\n[通信参数]\nbps=3\n[other]\nx=1\n");
        auto window = MakeWindow();
        window->show();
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
        window->portList->setCurrentIndex(1);
        ports = {"ttyACM0", "ttyS0", "ttyUSB0"};
        window->portList->showPopup();
        window->portList->hidePopup();
        QCOMPARE(window->portList->count(), 3);
        QCOMPARE(window->portList->currentIndex(), 2);
        QCOMPARE(window->portList->currentText(), QStringLiteral("ttyUSB0"));

        window->portList->ShowUnselectedText("/dev/pts/4");
        ports = {"ttyS0"};
        window->portList->showPopup();
        window->portList->hidePopup();
        QCOMPARE(window->portList->count(), 1);
        QCOMPARE(window->portList->currentIndex(), -1);
        QCOMPARE(window->portList->currentText(), QStringLiteral("/dev/pts/4"));
    }
};

}  // namespace bldcfg

BLDCFG_UI_TEST_MAIN(bldcfg::SettingsTest)
#include "SettingsTest.moc"
