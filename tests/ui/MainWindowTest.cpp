#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include "UiTestSupport.h"
#include "ui/main.h"

namespace bldcfg {
namespace {

const QColor White(255, 255, 255);
const QColor Red(255, 0, 0);
const QColor Green(0, 128, 0);

std::unique_ptr<TForm1> MakeForm(const QTemporaryDir& dir, QStringList ports = {}) {
    return std::make_unique<TForm1>(dir.filePath("isp.ini"), [ports] { return ports; });
}

template <class Widget>
std::vector<Widget*> Named(const TForm1& form, std::initializer_list<const char*> names) {
    std::vector<Widget*> widgets;
    for (const char* name : names) widgets.push_back(form.findChild<Widget*>(QLatin1String(name)));
    return widgets;
}

// The value labels and the entry fields that the display fills.
const std::initializer_list<const char*> ValueLabels = {
    "Label21", "Label22", "Label23", "Label13", "Label14", "Label56", "Label12", "Label25", "Label26", "Label27",
    "Label28", "Label37", "Label38", "Label39", "Label40", "Label41", "Label42", "Label54"};
const std::initializer_list<const char*> EntryFields = {"Edit2", "Edit3", "Edit4", "Edit5", "Edit6",
                                                        "Edit7", "Edit8", "Edit9", "Edit10"};
const std::initializer_list<const char*> Lamps = {"Shape1", "Shape2", "Shape3", "Shape4",
                                                  "Shape5", "Shape6", "Shape8"};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void WindowIsFixedWithoutMaximise() {
        QTemporaryDir dir;
        auto form = MakeForm(dir);
        QCOMPARE(form->windowTitle(), QStringLiteral("直流无刷驱动器配置软件 TORVA"));
        QCOMPARE(form->size(), QSize(765, 504));
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(form->PageControl1->count(), 2);
        QCOMPARE(form->PageControl1->tabText(0), QStringLiteral("参数设置"));
        QCOMPARE(form->PageControl1->tabText(1), QStringLiteral("帮助"));
        QCOMPARE(form->PageControl1->currentIndex(), 0);
    }

    void ControlsStartEmptyWithTheirInitialTexts() {
        QTemporaryDir dir;
        auto form = MakeForm(dir);
        for (QLabel* label : Named<QLabel>(*form, ValueLabels)) {
            QVERIFY(label);
            QVERIFY2(label->text().isEmpty(), qPrintable(label->objectName()));
        }
        for (QLineEdit* edit : Named<QLineEdit>(*form, EntryFields)) {
            QVERIFY(edit);
            QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
        }
        for (Lamp* lamp : Named<Lamp>(*form, Lamps)) {
            QVERIFY(lamp);
            QCOMPARE(lamp->Color(), White);
        }
        // Three lists show a text with no item selected; the polarity lists their first item.
        struct ListStart {
            DropDownList* list;
            QString text;
            int index;
        };
        for (const ListStart& start : {ListStart{form->ComboBox4, "模拟输入", -1}, ListStart{form->ComboBox1, "Deg_60", -1},
                                       ListStart{form->ComboBox3, "2对极", -1}, ListStart{form->ComboBox5, "低电平有效", 0},
                                       ListStart{form->ComboBox6, "低电平正转", 0}, ListStart{form->ComboBox7, "高电平刹车", 0}}) {
            QCOMPARE(start.list->currentText(), start.text);
            QCOMPARE(start.list->currentIndex(), start.index);
        }
        QCOMPARE(form->ComboBox4->count(), 5);
        QCOMPARE(form->ComboBox2->count(), 9);
        QCOMPARE(form->Edit1->maxLength(), 3);
        QCOMPARE(form->Button13->text(), TForm1::PortClosedCaption);
        QCOMPARE(form->Gauge1->value(), 0);
        QCOMPARE(form->Gauge1->text(), QStringLiteral("0%"));
        QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("Memo1"));
        QVERIFY(!form->Timer1.Enabled());
        QCOMPARE(form->Timer1.Interval(), 150);
    }

    void ColoursAndFontsSetThemselvesApart() {
        QTemporaryDir dir;
        auto form = MakeForm(dir);
        QCOMPARE(form->Label21->palette().color(QPalette::Window), QColor(255, 251, 240));
        QVERIFY(form->Label21->autoFillBackground());
        QCOMPARE(form->Label23->palette().color(QPalette::Window), White);
        QCOMPARE(form->Button12->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
        QCOMPARE(form->Button12->font().pixelSize(), 13);
        QCOMPARE(form->Button11->font().pixelSize(), 11);
        QCOMPARE(form->Label29->palette().color(QPalette::WindowText), Red);
        QCOMPARE(form->Edit1->font().pixelSize(), 13);  // the connection group's font
    }

    void GroupChildrenArePlacedInTheirBox() {
        QTemporaryDir dir;
        auto form = MakeForm(dir);
        QCOMPARE(form->Edit5->parentWidget(), static_cast<QWidget*>(form->GroupBox9));
        QCOMPARE(form->Edit5->geometry(), QRect(86, 44, 51, 21));
        QCOMPARE(form->GroupBox9->geometry(), QRect(376, 132, 173, 117));
        QCOMPARE(form->Shape8->geometry(), QRect(112, 140, 15, 15));
        QCOMPARE(form->Label54->geometry(), QRect(136, 140, 29, 15));
    }

    void HelpPageShowsTheFourteenLines() {
        QTemporaryDir dir;
        auto form = MakeForm(dir);
        const QStringList lines = form->Label51->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 14);
        for (int empty : {0, 2, 4, 7, 9, 12}) QVERIFY2(lines[empty].isEmpty(), qPrintable(QString::number(empty + 1)));
        QCOMPARE(lines[1], QStringLiteral("在操作软件之前请先阅读以下内容"));
        QCOMPARE(lines[5], QStringLiteral("2，使用 本软件应遵守 \"’读-改-写\"  的原则。按\"将数据读入计算机\"将显示各项数据。然后要对更"));
        QCOMPARE(lines[6], QStringLiteral("      改的值进行更改，更改后按回车键后数据才生效。"));
        QCOMPARE(lines[10], QStringLiteral("4，调整参数后请按‘\"保存EEPROM\"进行保存，防止掉电后参数丢失。保存EEPROM时要停机"));
        QCOMPARE(lines[13], QStringLiteral("5，具体参数设置及内容说明请参考软件说明书。"));
        QCOMPARE(form->Label51->parentWidget(), form->TabSheet2);
    }

    void LogAndTestButtonStayOutOfSight() {
        QTemporaryDir dir;
        auto form = MakeForm(dir);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QWidget* page = form->TabSheet1;
        const QRegion shown = page->mask().isEmpty() ? QRegion(page->rect()) : page->mask() & page->rect();
        for (QWidget* hidden : {static_cast<QWidget*>(form->Memo1), static_cast<QWidget*>(form->Button1)}) {
            QCOMPARE(hidden->parentWidget(), page);
            QVERIFY2((shown & hidden->geometry()).isEmpty(), qPrintable(hidden->objectName()));
        }
        // Everything else on the page shows in full.
        for (QGroupBox* box : page->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
            QVERIFY2((QRegion(box->geometry()) - shown).isEmpty(), qPrintable(box->objectName()));
    }

    void DisplayShowsTheImageWithoutRunningHandlers() {
        QTemporaryDir dir;
        auto form = MakeForm(dir);
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (QComboBox* list : form->findChildren<QComboBox*>())
            spies.push_back(std::make_unique<QSignalSpy>(list, &QComboBox::activated));
        for (QLineEdit* edit : form->findChildren<QLineEdit*>())
            spies.push_back(std::make_unique<QSignalSpy>(edit, &QLineEdit::textEdited));

        form->ServoPra[ModelCode] = 0x0500;
        form->ServoPra[StatusWord] = 0x0041;
        form->ServoPra[MotorConfig] = 0x0107;  // Deg_120, no pole-pair entry for 7
        form->ServoPra[InputMode] = 7;         // no entry
        form->ServoPra[SignalPolarity] = 0x0005;
        form->ServoPra[CurrentLimit] = 1050;
        form->ServoPra[InputState] = 0x0029;
        form->ShowImage();

        QVERIFY(form->windowTitle().endsWith(QStringLiteral("--Zorvel_B")));
        const std::vector<Lamp*> lamps = Named<Lamp>(*form, Lamps);
        const std::vector<QLabel*> texts =
            Named<QLabel>(*form, {"Label37", "Label38", "Label39", "Label40", "Label41", "Label42", "Label54"});
        for (std::size_t i = 0; i < lamps.size(); ++i) {
            const bool alarm = i == 0 || i == 6;
            QCOMPARE(lamps[i]->Color(), alarm ? Red : Green);
            QCOMPARE(texts[i]->text(), alarm ? QStringLiteral("是") : QStringLiteral("否"));
        }
        QCOMPARE(form->ComboBox1->currentIndex(), 1);
        QCOMPARE(form->ComboBox3->currentIndex(), -1);
        QCOMPARE(form->ComboBox3->currentText(), QStringLiteral("2对极"));
        QCOMPARE(form->ComboBox4->currentIndex(), -1);
        QCOMPARE(form->ComboBox4->currentText(), QString());
        QCOMPARE(form->ComboBox5->currentIndex(), 1);
        QCOMPARE(form->ComboBox6->currentIndex(), 1);
        QCOMPARE(form->ComboBox7->currentIndex(), 0);
        QCOMPARE(form->Edit5->text(), QStringLiteral("10.50"));
        QCOMPARE(form->Label12->text(), QStringLiteral("Hi-1"));
        QCOMPARE(form->Label28->text(), QStringLiteral("101"));

        // The settings alone: a file load changes the entries but not the title, levels or lamps.
        const QString title = form->windowTitle();
        form->ServoPra.fill(0);
        form->ServoPra[InputMode] = 2;
        form->ServoPra[MotorConfig] = 0x010A;
        form->ShowSettings();
        QCOMPARE(form->ComboBox4->currentText(), QStringLiteral("内部给定"));
        QCOMPARE(form->ComboBox3->currentText(), QStringLiteral("10对极"));
        QCOMPARE(form->Edit5->text(), QStringLiteral("0.00"));
        QCOMPARE(form->windowTitle(), title);
        QCOMPARE(form->Shape1->Color(), Red);
        QCOMPARE(form->Label12->text(), QStringLiteral("Hi-1"));

        for (const auto& spy : spies) QCOMPARE(spy->count(), 0);
    }

    void ViewSetsGaugeLogAndMessages() {
        QTemporaryDir dir;
        auto form = MakeForm(dir);
        testing::MessageCapture messages;
        form->SetProgress(50);
        QCOMPARE(form->Gauge1->text(), QStringLiteral("50%"));
        form->AppendTransmitLog("01 06 80 02 00 64 ");
        QCOMPARE(form->Memo1->toPlainText(), QStringLiteral("Memo1\n01 06 80 02 00 64 "));
        form->ShowMessage("通信超时");
        QCOMPARE(messages.shown.size(), 1u);
        QCOMPARE(messages.shown[0].text, QStringLiteral("通信超时"));
        QCOMPARE(messages.shown[0].icon, QMessageBox::Information);
    }

    void TypedTextSelectsOnlyAnExactItem() {
        QTemporaryDir dir;
        auto form = MakeForm(dir);
        QLineEdit* edit = form->ComboBox1->lineEdit();
        const QSignalSpy picked(form->ComboBox1, &QComboBox::activated);
        form->ComboBox1->setCurrentIndex(2);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, "Deg_9");
        QCOMPARE(form->ComboBox1->currentIndex(), -1);
        QCOMPARE(form->ComboBox1->currentText(), QStringLiteral("Deg_9"));
        QCOMPARE(form->ComboBox1->count(), 4);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(form->ComboBox1->count(), 4);  // typed text never becomes an item
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, "Deg_240");
        QCOMPARE(form->ComboBox1->currentIndex(), 3);
        QCOMPARE(picked.count(), 0);
    }

    void CloseButtonClosesAndSaves() {
        QTemporaryDir dir;
        auto form = MakeForm(dir);
        form->show();
        QTest::mouseClick(form->Button16, Qt::LeftButton);
        QVERIFY(!form->isVisible());
        QVERIFY(QFile::exists(dir.filePath("isp.ini")));
    }

    void ReceivedBytesAndTimerReachTheMaster() {
        QTemporaryDir dir;
        auto form = MakeForm(dir);
        testing::PseudoTerminal pty;
        QVERIFY(pty.IsValid());
        form->Comm1.portName = pty.SlavePath();
        form->Comm1.Open();
        form->Master.slaveAddress = 1;
        form->Master.ReadRegisters(BlockStart, 32);
        QCOMPARE(pty.Read(8).size(), 8);

        std::uint8_t frame[69] = {0x01, 0x03, 0x40, 0x12, 0x34};  // word 0 is 0x1234, the rest 0
        AppendCrc(frame, 67);
        QVERIFY(pty.Write(QByteArray(reinterpret_cast<const char*>(frame), sizeof frame)));
        QTRY_COMPARE(form->ServoPra[ModelCode], 0x1234);
        QCOMPARE(form->Gauge1->value(), 100);
        QCOMPARE(form->Label13->text(), QStringLiteral("0 RPM"));  // the display ran

        int expiries = 0;
        form->Master.timeoutAction = [&] {
            ++expiries;
            form->Timer1.SetEnabled(false);
        };
        form->Timer1.SetInterval(1);
        form->Timer1.SetEnabled(true);
        QTRY_COMPARE(expiries, 1);
    }
};

}  // namespace bldcfg

BLDCFG_UI_TEST_MAIN(bldcfg::MainWindowTest)
#include "MainWindowTest.moc"
