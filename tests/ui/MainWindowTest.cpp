/*
 * Tests the main window built in a temporary folder with a fixed list of port names. Layout tests
 * check its size, pages, geometry, fonts, colours and starting texts. Other tests check that list
 * items and captions match the parameter table in both languages. The rest drive the view calls
 * directly: ShowImage and ShowSettings fill controls from `core.image`, while SetProgress,
 * AppendTransmitLog, ShowMessage and Ask report to the operator. The last test lets a serial reply
 * travel through the port to the master, the image and the display.
 */
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "UiTestSupport.h"
#include "params/ParameterTable.h"
#include "ui/Application.h"
#include "ui/MainWindow.h"
#include "ui/TranslatedText.h"

namespace bldcfg {
namespace {

using testing::Find;

// Lamp colours as `Lamp::Color` reports them: White before any display, then Red for an alarm and
// Green for none; Green is the half-bright (0,128,0), not (0,255,0).
const QColor White(255, 255, 255);
const QColor Red(255, 0, 0);
const QColor Green(0, 128, 0);

// Each window keeps its settings in `isp.ini` inside the given folder, so tests never share a
// file. The port lister lambda holds its own copy of `ports` and returns the same list on every
// call; the default is no ports.
std::unique_ptr<MainWindow> MakeWindow(const QTemporaryDir& dir, QStringList ports = {}) {
    return std::make_unique<MainWindow>(dir.filePath("isp.ini"), [ports] { return ports; });
}

// The result follows the order of `names`, so entry i belongs to the i-th name; callers check each
// entry for null before use.
template <class Widget>
std::vector<Widget*> Named(const MainWindow& window, std::initializer_list<const char*> names) {
    std::vector<Widget*> widgets;
    for (const char* name : names) widgets.push_back(Find<Widget>(&window, name));
    return widgets;
}

// The value labels and the entry fields that the display fills.
const std::initializer_list<const char*> ValueLabels = {
    "supplyVoltageValue", "analogInputVoltageValue", "adcOffsetValue", "commandSpeedValue", "feedbackSpeedValue",
    "feedbackCurrentValue", "enableInputValue", "directionInputValue", "brakeInputValue", "hallSignalsValue",
    "multiSpeedInputsValue", "shortCircuitText", "hallValueText", "hallPhaseText", "overCurrentText",
    "underVoltageText", "overVoltageText", "softwareDisableText"};
// Line edits that ShowImage and ShowSettings fill; each must start empty.
const std::initializer_list<const char*> EntryFields = {
    "speedKpEdit", "speedKiEdit", "speedLimitEdit", "currentLimitEdit", "overCurrentTimeEdit",
    "currentLimitGainEdit", "accelTimeEdit", "decelTimeEdit", "thresholdSpeedEdit"};
// Ordered to match the alarm texts in DisplayShowsTheImageWithoutRunningHandlers, so index 0 is
// short circuit and index 6 is software disable.
const std::initializer_list<const char*> Lamps = {"shortCircuitLamp", "hallValueLamp", "hallPhaseLamp",
                                                  "overCurrentLamp", "underVoltageLamp", "overVoltageLamp",
                                                  "softwareDisableLamp"};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Equal minimum and maximum sizes mean the window cannot be resized, and the missing maximise
    // hint removes that button as well.
    void WindowIsFixedWithoutMaximise() {
        QTemporaryDir dir;
        auto window = MakeWindow(dir);
        QCOMPARE(window->windowTitle(), QStringLiteral("直流无刷驱动器配置软件 TORVA"));
        QCOMPARE(window->size(), QSize(765, 504));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        auto* pages = Find<QTabWidget>(window.get(), "pages");
        QCOMPARE(pages->count(), 4);
        QCOMPARE(pages->tabText(0), QStringLiteral("参数设置"));
        QCOMPARE(pages->tabText(1), QStringLiteral("实时监视"));
        QCOMPARE(pages->widget(1), static_cast<QWidget*>(Find<MonitorPage>(window.get(), "monitorPage")));
        QCOMPARE(pages->tabText(2), QStringLiteral("阶跃响应"));
        QCOMPARE(pages->tabText(3), QStringLiteral("帮助"));
        QCOMPARE(pages->currentIndex(), 0);
    }

    void ControlsStartEmptyWithTheirInitialTexts() {
        QTemporaryDir dir;
        auto window = MakeWindow(dir);
        for (QLabel* label : Named<QLabel>(*window, ValueLabels)) {
            QVERIFY(label);
            QVERIFY2(label->text().isEmpty(), qPrintable(label->objectName()));
        }
        for (QLineEdit* edit : Named<QLineEdit>(*window, EntryFields)) {
            QVERIFY(edit);
            QVERIFY2(edit->text().isEmpty(), qPrintable(edit->objectName()));
        }
        for (Lamp* lamp : Named<Lamp>(*window, Lamps)) {
            QVERIFY(lamp);
            QCOMPARE(lamp->Color(), White);
        }
        // Three lists show a text with no item selected; the polarity lists their first item.
        struct ListStart {
            const char* list;
            QString text;
            int index;
        };
        // The editable lists can show a text with index -1, meaning no item is selected; only the
        // polarity lists start on an actual item.
        for (const ListStart& start :
             {ListStart{"inputModeList", "模拟输入", -1}, ListStart{"hallSpacingList", "Deg_60", -1},
              ListStart{"polePairsList", "2对极", -1}, ListStart{"enablePolarityList", "低电平有效", 0},
              ListStart{"directionPolarityList", "低电平正转", 0}, ListStart{"brakePolarityList", "高电平刹车", 0}}) {
            const DropDownList* list = Find<DropDownList>(window.get(), start.list);
            QCOMPARE(list->currentText(), start.text);
            QCOMPARE(list->currentIndex(), start.index);
        }
        QCOMPARE(Find<DropDownList>(window.get(), "inputModeList")->count(), 5);
        QCOMPARE(Find<DropDownList>(window.get(), "baudRateList")->count(), 9);
        QCOMPARE(Find<QPushButton>(window.get(), "connectionButton")->text(), MainWindow::PortClosedCaption);
        const auto* gauge = Find<QProgressBar>(window.get(), "progressGauge");
        QCOMPARE(gauge->value(), 0);
        QCOMPARE(gauge->text(), QStringLiteral("0%"));
        QCOMPARE(Find<QPlainTextEdit>(window.get(), "transmitLog")->toPlainText(), QStringLiteral("Memo1"));
        // No request may be pending before the operator does anything.
        QVERIFY(!window->core.master.Busy());
    }

    // Three typed characters at most; a longer text put there by the program stays whole, and
    // typing can shorten it or replace it but not lengthen it.
    // The command line and the recorder name values by the parameter table; its captions and list
    // items must be the window's own.
    // In both languages: the verification report and the plot name a setting as the window does.
    void CaptionsAndListItemsAreTheParameterTables_data() {
        // Each row runs the whole check under one installed language.
        QTest::addColumn<bool>("english");
        QTest::newRow("Chinese") << false;
        QTest::newRow("English") << true;
    }
    void CaptionsAndListItemsAreTheParameterTables() {
        QFETCH(bool, english);
        InstallLanguage(*qApp, english ? Language::English : Language::Chinese);
        // The guard restores Chinese even when a failed QVERIFY returns early, so later tests
        // start in the window's source language.
        const auto chineseAgain = qScopeGuard([] { InstallLanguage(*qApp, Language::Chinese); });
        QTemporaryDir dir;
        auto window = MakeWindow(dir);
        // The dialogs must be open so that `findChildren` below also collects their labels and
        // lists.
        testing::OpenEachInputModeDialog(window.get());  // the dialogs are its children
        QStringList labels;
        for (const QLabel* label : window->findChildren<QLabel*>()) labels << label->text();
        QList<QStringList> lists;
        for (const QComboBox* list : window->findChildren<QComboBox*>()) {
            QStringList items;
            for (int i = 0; i < list->count(); ++i) items << list->itemText(i);
            lists << items;
        }
        for (const ParameterInfo& p : ParameterTable()) {
            // An empty caption marks the entry skipped here.
            if (!*p.caption) continue;  // the model code, shown in the title
            const QString caption = Translated(p.caption);
            // A caption stands alone, or ends a dialog's label (" 0      0      0   第0 段速:").
            const bool shown = std::any_of(labels.begin(), labels.end(), [&](const QString& text) {
                // A caption counts when it is the label's whole text, or its last part after a
                // space or a line break. In the example, "第0 段速:" follows a space.
                return text == caption || text.endsWith(' ' + caption) || text.endsWith('\n' + caption);
            });
            QVERIFY2(shown, p.name);
            // Only choice settings have list items. `lists.contains` compares the whole translated
            // item list in order, so a missing, extra or reordered item fails.
            if (p.kind != ParameterKind::Setting || p.scale != Scale::Choice) continue;
            QStringList items;
            for (const Choice& choice : p.choices) items << Translated(choice.caption);
            QVERIFY2(lists.contains(items), p.name);
        }
    }

    void TerminalNumberTakesThreeTypedCharacters() {
        QTemporaryDir dir;
        auto window = MakeWindow(dir);
        QLineEdit* edit = Find<QLineEdit>(window.get(), "terminalNumberEdit");
        edit->clear();
        // Typing is cut off after three characters: "12345" leaves "123".
        QTest::keyClicks(edit, "12345");
        QCOMPARE(edit->text(), QStringLiteral("123"));
        // A text set by the program is not shortened to three characters.
        edit->setText("1000");
        QCOMPARE(edit->text(), QStringLiteral("1000"));
        // At four characters, a typed "5" is refused, but Backspace still removes one.
        QTest::keyClicks(edit, "5");
        QCOMPARE(edit->text(), QStringLiteral("1000"));
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(edit->text(), QStringLiteral("100"));
        // Select-all followed by a key replaces the long text with the single character typed.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, "7");
        QCOMPARE(edit->text(), QStringLiteral("7"));
    }

    void ColoursAndFontsSetThemselvesApart() {
        QTemporaryDir dir;
        auto window = MakeWindow(dir);
        const auto* supplyVoltage = Find<QLabel>(window.get(), "supplyVoltageValue");
        // Only some value labels get the cream background, and `autoFillBackground` is needed for
        // the palette colour to be painted; the ADC offset stays white.
        QCOMPARE(supplyVoltage->palette().color(QPalette::Window), QColor(255, 251, 240));
        QVERIFY(supplyVoltage->autoFillBackground());
        QCOMPARE(Find<QLabel>(window.get(), "adcOffsetValue")->palette().color(QPalette::Window), White);
        const auto* readDriver = Find<QPushButton>(window.get(), "readDriverButton");
        QCOMPARE(readDriver->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
        QCOMPARE(readDriver->font().pixelSize(), 13);
        QCOMPARE(Find<QPushButton>(window.get(), "loadFileButton")->font().pixelSize(), 11);
        QCOMPARE(Find<QLabel>(window.get(), "inputModeCaption")->palette().color(QPalette::WindowText), Red);
        QCOMPARE(Find<QLineEdit>(window.get(), "terminalNumberEdit")->font().pixelSize(), 13);  // the connection group's font
    }

    void GroupChildrenArePlacedInTheirBox() {
        QTemporaryDir dir;
        auto window = MakeWindow(dir);
        const auto* currentLimit = Find<QLineEdit>(window.get(), "currentLimitEdit");
        const auto* currentGroup = Find<QGroupBox>(window.get(), "currentGroup");
        QCOMPARE(currentLimit->parentWidget(), static_cast<const QWidget*>(currentGroup));
        // The child's geometry is relative to its group box, not to the page.
        QCOMPARE(currentLimit->geometry(), QRect(86, 44, 51, 21));
        QCOMPARE(currentGroup->geometry(), QRect(376, 132, 173, 117));
        QCOMPARE(Find<Lamp>(window.get(), "softwareDisableLamp")->geometry(), QRect(112, 140, 15, 15));
        QCOMPARE(Find<QLabel>(window.get(), "softwareDisableText")->geometry(), QRect(136, 140, 29, 15));
    }

    void HelpPageShowsTheFourteenLines() {
        QTemporaryDir dir;
        auto window = MakeWindow(dir);
        const auto* helpText = Find<QLabel>(window.get(), "helpText");
        const QStringList lines = helpText->text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 14);
        // Indices are 0-based, while the failure message gives the 1-based line number.
        for (int empty : {0, 2, 4, 7, 9, 12}) QVERIFY2(lines[empty].isEmpty(), qPrintable(QString::number(empty + 1)));
        QCOMPARE(lines[1], QStringLiteral("在操作软件之前请先阅读以下内容"));
        QCOMPARE(lines[5], QStringLiteral("2，使用 本软件应遵守 \"’读-改-写\"  的原则。按\"将数据读入计算机\"将显示各项数据。然后要对更"));
        QCOMPARE(lines[6], QStringLiteral("      改的值进行更改，更改后按回车键后数据才生效。"));
        QCOMPARE(lines[10], QStringLiteral("4，调整参数后请按‘\"保存EEPROM\"进行保存，防止掉电后参数丢失。保存EEPROM时要停机"));
        QCOMPARE(lines[13], QStringLiteral("5，具体参数设置及内容说明请参考软件说明书。"));
        QCOMPARE(helpText->parentWidget(), Find<QWidget>(window.get(), "helpPage"));
    }

    void LogAndTestButtonStayOutOfSight() {
        QTemporaryDir dir;
        auto window = MakeWindow(dir);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QWidget* page = Find<QWidget>(window.get(), "parameterPage");
        // An empty mask means the page has no mask and all of its rect is visible; otherwise only
        // the part of the mask inside the rect is visible.
        const QRegion shown = page->mask().isEmpty() ? QRegion(page->rect()) : page->mask() & page->rect();
        for (QWidget* hidden :
             {static_cast<QWidget*>(Find<QPlainTextEdit>(window.get(), "transmitLog")), static_cast<QWidget*>(Find<QPushButton>(window.get(), "testButton"))}) {
            QCOMPARE(hidden->parentWidget(), page);
            // Each hidden widget must lie wholly outside the visible region, so no pixel of it
            // shows.
            QVERIFY2((shown & hidden->geometry()).isEmpty(), qPrintable(hidden->objectName()));
        }
        // Everything else on the page shows in full.
        for (QGroupBox* box : page->findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly))
            QVERIFY2((QRegion(box->geometry()) - shown).isEmpty(), qPrintable(box->objectName()));
    }

    // `activated` and `textEdited` are Qt's user-interaction signals. Setting an index or a text
    // from code does not emit them, so zero counts show the display filled controls without
    // running the handlers the operator's actions would start.
    void DisplayShowsTheImageWithoutRunningHandlers() {
        QTemporaryDir dir;
        auto window = MakeWindow(dir);
        std::vector<std::unique_ptr<QSignalSpy>> spies;
        for (QComboBox* list : window->findChildren<QComboBox*>())
            spies.push_back(std::make_unique<QSignalSpy>(list, &QComboBox::activated));
        for (QLineEdit* edit : window->findChildren<QLineEdit*>())
            spies.push_back(std::make_unique<QSignalSpy>(edit, &QLineEdit::textEdited));

        window->core.image[ModelCode] = 0x0500;
        // 0x0041 has bits 0 and 6 set, and the lamps expected red below are those at positions 0
        // and 6.
        window->core.image[StatusWord] = 0x0041;
        window->core.image[MotorConfig] = 0x0107;  // Deg_120, no pole-pair entry for 7
        window->core.image[InputMode] = 7;         // no entry
        window->core.image[SignalPolarity] = 0x0005;
        // 1050 is shown as "10.50", i.e. divided by 100 with two decimals.
        window->core.image[CurrentLimit] = 1050;
        window->core.image[InputState] = 0x0029;
        window->ShowImage();

        QVERIFY(window->windowTitle().endsWith(QStringLiteral("--Zorvel_B")));
        const std::vector<Lamp*> lamps = Named<Lamp>(*window, Lamps);
        const std::vector<QLabel*> texts =
            Named<QLabel>(*window, {"shortCircuitText", "hallValueText", "hallPhaseText", "overCurrentText",
                                    "underVoltageText", "overVoltageText", "softwareDisableText"});
        for (std::size_t i = 0; i < lamps.size(); ++i) {
            // Lamp and text at the same index are checked together: alarm lamps red with "是", the
            // rest green with "否".
            const bool alarm = i == 0 || i == 6;
            QCOMPARE(lamps[i]->Color(), alarm ? Red : Green);
            QCOMPARE(texts[i]->text(), alarm ? QStringLiteral("是") : QStringLiteral("否"));
        }
        QCOMPARE(Find<DropDownList>(window.get(), "hallSpacingList")->currentIndex(), 1);
        // With no pole-pair item matching, the index drops to -1 but the earlier text "2对极" stays.
        // The input mode with no item shows an empty text instead, checked below.
        QCOMPARE(Find<DropDownList>(window.get(), "polePairsList")->currentIndex(), -1);
        QCOMPARE(Find<DropDownList>(window.get(), "polePairsList")->currentText(), QStringLiteral("2对极"));
        QCOMPARE(Find<DropDownList>(window.get(), "inputModeList")->currentIndex(), -1);
        QCOMPARE(Find<DropDownList>(window.get(), "inputModeList")->currentText(), QString());
        QCOMPARE(Find<DropDownList>(window.get(), "enablePolarityList")->currentIndex(), 1);
        QCOMPARE(Find<DropDownList>(window.get(), "directionPolarityList")->currentIndex(), 1);
        QCOMPARE(Find<DropDownList>(window.get(), "brakePolarityList")->currentIndex(), 0);
        QCOMPARE(Find<QLineEdit>(window.get(), "currentLimitEdit")->text(), QStringLiteral("10.50"));
        QCOMPARE(Find<QLabel>(window.get(), "enableInputValue")->text(), QStringLiteral("Hi-1"));
        QCOMPARE(Find<QLabel>(window.get(), "multiSpeedInputsValue")->text(), QStringLiteral("101"));

        // The settings alone: a file load changes the entries but not the title, levels or lamps.
        const QString title = window->windowTitle();
        // The image is cleared first, so anything still showing its earlier value afterwards was
        // not touched by ShowSettings.
        window->core.image.fill(0);
        window->core.image[InputMode] = 2;
        // The low byte here is 0x0A = 10, which this time has an item, "10对极", unlike the 7 shown
        // before.
        window->core.image[MotorConfig] = 0x010A;
        window->ShowSettings();
        QCOMPARE(Find<DropDownList>(window.get(), "inputModeList")->currentText(), QStringLiteral("内部给定"));
        QCOMPARE(Find<DropDownList>(window.get(), "polePairsList")->currentText(), QStringLiteral("10对极"));
        // A cleared current limit of 0 gives "0.00".
        QCOMPARE(Find<QLineEdit>(window.get(), "currentLimitEdit")->text(), QStringLiteral("0.00"));
        QCOMPARE(window->windowTitle(), title);
        QCOMPARE(Find<Lamp>(window.get(), "shortCircuitLamp")->Color(), Red);
        QCOMPARE(Find<QLabel>(window.get(), "enableInputValue")->text(), QStringLiteral("Hi-1"));

        // Checked across both ShowImage and ShowSettings.
        for (const auto& spy : spies) QCOMPARE(spy->count(), 0);
    }

    void ViewSetsGaugeLogAndMessages() {
        QTemporaryDir dir;
        auto window = MakeWindow(dir);
        testing::MessageCapture messages;
        window->SetProgress(50);
        QCOMPARE(Find<QProgressBar>(window.get(), "progressGauge")->text(), QStringLiteral("50%"));
        window->AppendTransmitLog("01 06 80 02 00 64 ");
        // The appended line goes below the starting "Memo1" as a new line.
        QCOMPARE(Find<QPlainTextEdit>(window.get(), "transmitLog")->toPlainText(), QStringLiteral("Memo1\n01 06 80 02 00 64 "));
        window->ShowMessage("通信超时");
        QCOMPARE(messages.shown.size(), 1u);
        QCOMPARE(messages.shown[0].text, QStringLiteral("通信超时"));
        QCOMPARE(messages.shown[0].icon, QMessageBox::Information);
    }

    // The real question box: its buttons in order, the first the default, Escape the last.
    void QuestionBoxReturnsTheButtonChosen() {
        QTemporaryDir dir;
        auto window = MakeWindow(dir);
        // Clicks each button whose text matches; the texts are unique, so at most one is clicked.
        const auto click = [](QMessageBox& box, const QString& button) {
            for (QAbstractButton* b : box.buttons())
                if (b->text() == button) b->click();
        };
        struct Case {
            const char* act;
            std::function<void(QMessageBox&)> answer;
            int choice;
        };
        // The expected choice is the button's position in the list passed to Ask: 0 for "搜索", 1
        // for "取消". Enter takes the default (first) button and Escape the last one.
        const Case cases[] = {
            {"click 搜索", [&](QMessageBox& box) { click(box, QStringLiteral("搜索")); }, 0},
            {"click 取消", [&](QMessageBox& box) { click(box, QStringLiteral("取消")); }, 1},
            {"Enter", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, 0},
            {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, 1},
        };
        for (const Case& c : cases) {
            // Inside the box's own loop the call only records and answers: an assertion there
            // would return with the box still open and Ask waiting for ever. Whatever the answer
            // left open is closed. The call dies with the case if no box ever runs it.
            QObject caseScope;
            bool boxShown = false;
            bool leftOpen = false;
            QString text;
            qsizetype buttons = 0;
            // A zero-delay timer runs once the event loop turns, which here means inside the modal
            // loop Ask starts for its box.
            QTimer::singleShot(0, &caseScope, [&] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    boxShown = true;
                    text = box->text();
                    buttons = box->buttons().size();
                    c.answer(*box);
                }
                // If the answer did not close the box, it is closed with -1 so Ask returns and the
                // case can fail instead of hanging.
                if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    leftOpen = true;
                    open->done(-1);
                }
            });
            const int choice = window->Ask("通信超时\n是否搜索?", {"搜索", "取消"});
            QVERIFY2(boxShown, c.act);
            QVERIFY2(!leftOpen, c.act);
            QVERIFY2(choice == c.choice, c.act);
            QCOMPARE(text, QStringLiteral("通信超时\n是否搜索?"));
            QCOMPARE(buttons, 2);
        }
    }

    void TypedTextSelectsOnlyAnExactItem() {
        QTemporaryDir dir;
        auto window = MakeWindow(dir);
        DropDownList* hallSpacing = Find<DropDownList>(window.get(), "hallSpacingList");
        QLineEdit* edit = hallSpacing->lineEdit();
        const QSignalSpy picked(hallSpacing, &QComboBox::activated);
        // Starting on a real item makes the drop to -1 below visible.
        hallSpacing->setCurrentIndex(2);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, "Deg_9");
        // "Deg_9" is only a prefix of an item, so nothing is selected and the typed text stays as
        // is.
        QCOMPARE(hallSpacing->currentIndex(), -1);
        QCOMPARE(hallSpacing->currentText(), QStringLiteral("Deg_9"));
        QCOMPARE(hallSpacing->count(), 4);
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(hallSpacing->count(), 4);  // typed text never becomes an item
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, "Deg_240");
        // An exact match selects index 3 by itself, yet `activated` is still never emitted.
        QCOMPARE(hallSpacing->currentIndex(), 3);
        QCOMPARE(picked.count(), 0);
    }

    void CloseButtonClosesAndSaves() {
        QTemporaryDir dir;
        auto window = MakeWindow(dir);
        window->show();
        // Closing writes the settings file; before this, the folder had no `isp.ini`.
        testing::Click(window.get(), "closeButton");
        QVERIFY(!window->isVisible());
        QVERIFY(QFile::exists(dir.filePath("isp.ini")));
    }

    // A read's reply reaches the master, the image and the display; a read without one ends at
    // the line timer's expiry.
    void ReceivedBytesAndTimerReachTheMaster() {
        QTemporaryDir dir;
        auto window = MakeWindow(dir);
        // The pseudo terminal's slave side gives the serial port a real device to open, and the
        // test reads and writes the master side.
        testing::PseudoTerminal pty;
        QVERIFY(pty.IsValid());
        window->serialPort.portName = pty.SlavePath();
        window->serialPort.Open();
        window->core.master.SetSlaveAddress(1);
        window->core.link.Send(window->core.link.Begin(), ReadRequest(BlockStart, 32));
        // The request is 8 bytes: address, function, two-byte start, two-byte count and two CRC
        // bytes.
        QCOMPARE(pty.Read(8).size(), 8);

        // The reply's length is 3 header bytes plus 0x40 = 64 data bytes (the 32 words asked for)
        // plus 2 CRC bytes = 69. The CRC is computed over the first 67 bytes.
        std::uint8_t frame[69] = {0x01, 0x03, 0x40, 0x12, 0x34};  // word 0 is 0x1234, the rest 0
        AppendCrc(frame, 67);
        QVERIFY(pty.Write(QByteArray(reinterpret_cast<const char*>(frame), sizeof frame)));
        // QTRY keeps running the event loop until the port's read notification has carried the
        // bytes through the link and master into the image.
        QTRY_COMPARE(window->core.image[ModelCode], 0x1234);
        QCOMPARE(Find<QProgressBar>(window.get(), "progressGauge")->value(), 100);
        QCOMPARE(Find<QLabel>(window.get(), "commandSpeedValue")->text(), QStringLiteral("0 RPM"));  // the display ran

        std::vector<OutcomeKind> outcomes;
        // This time no reply is written, so only the line timer can end the request; its outcome
        // callback must then report NoReply and leave the master free.
        window->core.link.Send(window->core.link.Begin(), ReadRequest(BlockStart, 32), {},
                          [&](const Outcome& outcome) { outcomes.push_back(outcome.kind); });
        QTRY_COMPARE(outcomes, std::vector<OutcomeKind>{OutcomeKind::NoReply});
        QVERIFY(!window->core.master.Busy());
    }
};

}  // namespace bldcfg

// The macro supplies the test program's main for this class.
BLDCFG_UI_TEST_MAIN(bldcfg::MainWindowTest)
#include "MainWindowTest.moc"
