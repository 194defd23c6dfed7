#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "UiTestSupport.h"
#include "link/SettingsFile.h"
#include "ui/main.h"

namespace bldcfg {
namespace {

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& text) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

}  // namespace

// The connection settings in "isp.ini": restored when the window is made, saved when it closes.
class SettingsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString Path() const { return dir.filePath("isp.ini"); }
    std::unique_ptr<TForm1> MakeForm(QStringList ports = {"COM1", "COM3"}) const {
        return std::make_unique<TForm1>(Path(), [ports] { return ports; });
    }

private slots:
    void init() { QFile::remove(Path()); }

    void MissingFileGivesFirstPortAnd9600() {
        auto form = MakeForm();
        QCOMPARE(form->ComSelBox->count(), 2);
        QCOMPARE(form->ComSelBox->itemText(1), QStringLiteral("COM3"));
        QCOMPARE(form->ComSelBox->currentText(), QStringLiteral("COM1"));
        QCOMPARE(form->ComboBox2->currentText(), QStringLiteral("9600"));
        QCOMPARE(form->Edit1->text(), QStringLiteral("1"));
        QVERIFY(!QFile::exists(Path()));  // reading never writes
    }

    void ClosingWritesTheChoices() {
        auto form = MakeForm();
        form->show();
        form->ComSelBox->setCurrentIndex(1);
        form->ComboBox2->setCurrentIndex(4);
        form->Edit1->setText("5");
        form->close();
        QCOMPARE(ReadAll(Path()), QByteArray("[通信参数]\ncomnuber=1\nbps=4\n[终端地址]\nrtuno=5\n"));

        auto next = MakeForm();
        QCOMPARE(next->ComSelBox->currentText(), QStringLiteral("COM3"));
        QCOMPARE(next->ComboBox2->currentText(), QStringLiteral("19200"));
        QCOMPARE(next->Edit1->text(), QStringLiteral("5"));
    }

    void NothingSelectedIsSavedAsMinusOneAndRestoredAsNoSelection() {
        auto form = MakeForm();
        form->show();
        form->ComboBox2->ShowUnselectedText("4321");
        form->ComSelBox->ShowUnselectedText("/dev/pts/7");
        form->close();
        QVERIFY(ReadAll(Path()).contains("comnuber=-1\nbps=-1\n"));

        auto next = MakeForm();
        QCOMPARE(next->ComboBox2->currentIndex(), -1);
        QCOMPARE(next->ComboBox2->currentText(), QStringLiteral("1200"));
        QCOMPARE(next->ComSelBox->currentIndex(), -1);
        QCOMPARE(next->ComSelBox->currentText(), QString());
    }

    void IndexesPastTheEndSelectNothing() {
        WriteAll(Path(), "[通信参数]\ncomnuber=2\nbps=9\n");
        auto form = MakeForm();
        QCOMPARE(form->ComSelBox->currentIndex(), -1);
        QCOMPARE(form->ComSelBox->currentText(), QString());
        QCOMPARE(form->ComboBox2->currentIndex(), -1);
        QCOMPARE(form->ComboBox2->currentText(), QStringLiteral("1200"));
    }

    void ExistingFileKeepsItsOtherLines() {
        WriteAll(Path(), "; bench 3\n[通信参数]\nbps=3\n[other]\nx=1\n");
        auto form = MakeForm();
        form->show();
        form->close();
        QCOMPARE(ReadAll(Path()), QByteArray("; bench 3\n[通信参数]\nbps=3\ncomnuber=0\n[other]\nx=1\n[终端地址]\nrtuno=1\n"));
    }

    void FailedSaveIsReportedAndTheWindowStillCloses() {
        testing::MessageCapture messages;
        auto form = std::make_unique<TForm1>(dir.filePath("missing-folder/isp.ini"), [] { return QStringList(); });
        form->show();
        QVERIFY(form->close());
        QVERIFY(!form->isVisible());
        QCOMPARE(messages.shown.size(), 1u);
        QCOMPARE(messages.shown[0].icon, QMessageBox::Warning);
        QVERIFY(messages.shown[0].text.contains("missing-folder/isp.ini"));
    }

    void FileLivesBesideAWritableProgram() {
        QCOMPARE(SettingsFilePath(), QDir(QCoreApplication::applicationDirPath()).filePath("isp.ini"));
    }

    void OpeningTheDropDownScansAgainAndKeepsTheText() {
        QStringList ports = {"ttyS0", "ttyUSB0"};
        auto form = std::make_unique<TForm1>(Path(), [&ports] { return ports; });
        form->show();
        form->ComSelBox->setCurrentIndex(1);
        ports = {"ttyACM0", "ttyS0", "ttyUSB0"};
        form->ComSelBox->showPopup();
        form->ComSelBox->hidePopup();
        QCOMPARE(form->ComSelBox->count(), 3);
        QCOMPARE(form->ComSelBox->currentIndex(), 2);
        QCOMPARE(form->ComSelBox->currentText(), QStringLiteral("ttyUSB0"));

        form->ComSelBox->ShowUnselectedText("/dev/pts/4");
        ports = {"ttyS0"};
        form->ComSelBox->showPopup();
        form->ComSelBox->hidePopup();
        QCOMPARE(form->ComSelBox->count(), 1);
        QCOMPARE(form->ComSelBox->currentIndex(), -1);
        QCOMPARE(form->ComSelBox->currentText(), QStringLiteral("/dev/pts/4"));
    }
};

}  // namespace bldcfg

BLDCFG_UI_TEST_MAIN(bldcfg::SettingsTest)
#include "SettingsTest.moc"
