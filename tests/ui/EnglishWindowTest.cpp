// The window in English: its key captions, no Chinese left on any control, and every text whole
// in the fixed layout, which was drawn for the shorter Chinese texts.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include <qcustomplot.h>

#include "UiTestSupport.h"
#include "ui/DriverScanDialog.h"
#include "ui/MainWindow.h"
#include "ui/PortErrorText.h"
#include "ui/SpeedDialogWindow.h"

namespace bldcfg {
namespace {

using testing::Find;

std::unique_ptr<MainWindow> MakeWindow(const QTemporaryDir& dir) {
    return std::make_unique<MainWindow>(dir.filePath("isp.ini"), [] { return QStringList{"/dev/ttyUSB0"}; });
}

// A widget the operator can see: shown, and not cut away by the mask of the parameter page,
// which hides the transmit log and the test button beyond its right edge.
bool Seen(const QWidget* widget) {
    if (!widget->isVisible()) return false;
    for (const QWidget* ancestor = widget->parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        const QRegion mask = ancestor->mask();
        if (!mask.isEmpty() && !mask.intersects(QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size())))
            return false;
    }
    return true;
}

// Every text a widget shows: a list's items each, a tab bar's tabs, a plot's axis labels.
QStringList TextsOf(const QWidget* widget) {
    QStringList texts;
    if (const auto* label = qobject_cast<const QLabel*>(widget)) texts << label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) texts << button->text();
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) texts << group->title();
    if (const auto* list = qobject_cast<const QComboBox*>(widget)) {
        texts << list->currentText();
        for (int i = 0; i < list->count(); ++i) texts << list->itemText(i);
    }
    if (const auto* tabs = qobject_cast<const QTabBar*>(widget))
        for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i);
    if (const auto* list = qobject_cast<const QListWidget*>(widget))
        for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
    if (const auto* plot = qobject_cast<const QCustomPlot*>(widget))
        for (const QCPAxis* axis : plot->axisRect()->axes()) texts << axis->label();
    if (widget->isWindow()) texts << widget->windowTitle();
    texts.removeAll(QString());
    return texts;
}

int Advance(const QWidget* widget, const QString& text) { return widget->fontMetrics().horizontalAdvance(text); }

// Room a button or a list keeps free either side of its text, within what its style leaves
// inside the frame, so that the text does not touch the frame.
constexpr int TextMargin = 2;

// What of its text a control cannot show; empty when the whole text fits.
QString CutText(const QWidget* widget) {
    const auto cut = [](const QString& text, int needed, int room) {
        return needed > room ? QStringLiteral("'%1' needs %2 px, has %3").arg(text).arg(needed).arg(room) : QString();
    };
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        const QSize room = label->contentsRect().size();
        // Its lines one under the other, or as wrapped within its width.
        const QSize needed = label->wordWrap() ? label->fontMetrics()
                                                     .boundingRect(QRect(0, 0, room.width(), 1 << 20),
                                                                   Qt::TextWordWrap, label->text())
                                                     .size()
                                               : label->fontMetrics().size(0, label->text());
        if (needed.height() > room.height())
            return cut(label->text() + QStringLiteral(" (high)"), needed.height(), room.height());
        return cut(label->text(), needed.width(), room.width());
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const auto contents =
            qobject_cast<const QCheckBox*>(button) ? QStyle::SE_CheckBoxContents : QStyle::SE_PushButtonContents;
        const QRect room = button->style()->subElementRect(contents, &option, button);
        return cut(button->text(), Advance(button, button->text()), room.width() - 2 * TextMargin);
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        const QRect title =
            group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        return group->rect().contains(title) ? QString() : cut(group->title(), title.right() + 1, group->width());
    }
    if (const auto* list = qobject_cast<const QComboBox*>(widget)) {
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = list->isEditable();
        const int room =
            list->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list).width() -
            2 * TextMargin;
        for (int i = 0; i < list->count(); ++i) {
            const QString why = cut(list->itemText(i), Advance(list, list->itemText(i)), room);
            if (!why.isEmpty()) return why;
        }
        return {};
    }
    if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
        for (int i = 0; i < tabs->count(); ++i)
            if (!tabs->rect().contains(tabs->tabRect(i)))
                return QStringLiteral("tab '%1' beyond the bar").arg(tabs->tabText(i));
    }
    return {};
}

// One of the windows' parts as it was seen: each widget, in the order it was made.
struct Seeing {
    const QWidget* widget;  // valid only while the part is looked at
    QString kind;
    QString name;
    bool seen;
    QRect geometry;  // in its parent
    int parent;      // index of its parent in the same part; -1 for the part itself
    QStringList texts;
    QString cut;
};
using Part = std::vector<Seeing>;

Part See(QWidget* root) {
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    Part part;
    for (const QWidget* widget : widgets) {
        const bool seen = Seen(widget);
        part.push_back({widget, QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), seen,
                        widget->geometry(), static_cast<int>(widgets.indexOf(widget->parentWidget())),
                        seen ? TextsOf(widget) : QStringList(), seen ? CutText(widget) : QString()});
    }
    return part;
}

void Show(QWidget* window) {
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

// Every part of the program's windows in turn, as the operator meets them: the main window's
// three pages, the five input-mode dialogs, the driver scan dialog during a scan and the choice
// among the drivers it found. The main window shows a read image and its monitoring has stopped
// once, so that the value labels and the status line hold texts.
std::vector<std::pair<QString, Part>> SeeEveryPart(MainWindow& window) {
    std::vector<std::pair<QString, Part>> parts;
    window.core.image[ModelCode] = 0x0501;
    window.core.image[StatusWord] = 0x0041;
    window.ShowImage();
    Find<MonitorPage>(&window, "monitorPage")->StopMonitoring();
    Show(&window);
    auto* pages = Find<QTabWidget>(&window, "pages");
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        QCoreApplication::processEvents();  // lays the page out
        parts.emplace_back(pages->widget(page)->objectName(), See(&window));
    }
    testing::OpenEachInputModeDialog(&window, [&parts](QWidget& dialog) {
        parts.emplace_back(dialog.objectName(), See(&dialog));
    });
    {
        DriverScanDialog scan(window.core.search, &window);
        window.core.search.scan.onProbe({115200, 247}, 1, 2);
        window.core.search.scan.onFound({115200, 247, 0x0501});
        Show(&scan);
        parts.emplace_back(scan.objectName(), See(&scan));
    }
    QTimer::singleShot(0, &window, [&parts] {
        QWidget* choice = QApplication::activeModalWidget();
        if (!choice) return;
        parts.emplace_back(QStringLiteral("driverChoice"), See(choice));
        choice->close();
    });
    window.chooseDriver({FoundDriverText({115200, 247, 0x0501}), FoundDriverText({9600, 1, 0x0400})});
    return parts;
}

int OverlapArea(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : common.width() * common.height();
}

const QRegularExpression Han(QStringLiteral("\\p{Han}"));

}  // namespace

class EnglishWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void init() { InstallLanguage(*qApp, Language::English); }
    void cleanup() { InstallLanguage(*qApp, Language::Chinese); }

    void KeyCaptionsAreEnglish() {
        auto window = MakeWindow(dir);
        QCOMPARE(window->windowTitle(), QStringLiteral("BLDC Driver Configurator TORVA"));
        const auto* pages = Find<QTabWidget>(window.get(), "pages");
        QCOMPARE(pages->tabText(0), QStringLiteral("Parameters"));
        QCOMPARE(pages->tabText(1), QStringLiteral("Monitor"));
        QCOMPARE(pages->tabText(2), QStringLiteral("Step response"));
        QCOMPARE(pages->tabText(3), QStringLiteral("Help"));
        QCOMPARE(Find<QPushButton>(window.get(), "connectionButton")->text(), QStringLiteral("Open port"));
        QCOMPARE(Find<QPushButton>(window.get(), "readDriverButton")->text(), QStringLiteral("Read from driver"));
        QCOMPARE(Find<QPushButton>(window.get(), "saveEepromButton")->text(), QStringLiteral("Save EEPROM"));
        QCOMPARE(Find<QLabel>(window.get(), "speedLimitCaption")->text(), QStringLiteral("Speed limit:"));
        const auto* polePairs = Find<DropDownList>(window.get(), "polePairsList");
        QCOMPARE(polePairs->itemText(0), QStringLiteral("1 pair"));
        QCOMPARE(polePairs->currentText(), QStringLiteral("2 pairs"));
        QCOMPARE(Find<MonitorPage>(window.get(), "monitorPage")->monitorButton->text(), QStringLiteral("Start monitoring"));
        const QComboBox* timeWindows = Find<MonitorPage>(window.get(), "monitorPage")->trendPlot->timeWindowList;
        QStringList windowNames;
        for (int i = 0; i < timeWindows->count(); ++i) windowNames << timeWindows->itemText(i);
        QCOMPARE(windowNames, (QStringList{QStringLiteral("10 s"), QStringLiteral("1 min"), QStringLiteral("10 min"),
                                           QStringLiteral("All")}));
        testing::OpenEachInputModeDialog(window.get());
        QCOMPARE(Find<SpeedDialogWindow>(window.get(), "analogInputDialog")->okButton->text(), QStringLiteral("OK"));
        QCOMPARE(Find<QLabel>(window.get(), "languageCaption")->text(), QStringLiteral("语言 / Language"));

        // The device went away: the title says so in English, and the caption offers to open.
        window->core.recovery.DeviceLost();
        QCOMPARE(window->windowTitle(),
                 QStringLiteral("BLDC Driver Configurator TORVA - port disconnected, waiting to reconnect"));
        QCOMPARE(Find<QPushButton>(window.get(), "connectionButton")->text(), QStringLiteral("Open port"));
        window->portReopener.StopWaiting();
    }

    // Reading with the port closed still tells the operator to open it: the read knows the
    // English caption for the closed port's.
    void ReadingWithThePortClosedAsksToOpenIt() {
        testing::MessageCapture messages;
        auto window = MakeWindow(dir);
        testing::Click(window.get(), "readDriverButton");
        QCOMPARE(messages.shown.size(), std::size_t{1});
        QCOMPARE(messages.shown[0].text,
                 QStringLiteral("Connect the brushless DC motor driver, then select and open its serial port!"));
        QVERIFY(!window->core.master.Busy());
    }

    // The refusal names its field and carries its number in either language.
    void RangeRefusalNamesTheLargestValue_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("message");
        QTest::newRow("Chinese") << false << QStringLiteral("速度限制: 输入值超出范围(0 ~ 39321)");
        QTest::newRow("English") << true << QStringLiteral("Speed limit: Value out of range (0 ~ 39321)");
    }
    void RangeRefusalNamesTheLargestValue() {
        QFETCH(bool, english);
        QFETCH(QString, message);
        InstallLanguage(*qApp, english ? Language::English : Language::Chinese);
        testing::MessageCapture messages;
        auto window = MakeWindow(dir);
        auto* speedLimit = Find<QLineEdit>(window.get(), "speedLimitEdit");
        speedLimit->setFocus();
        speedLimit->selectAll();
        QTest::keyClicks(speedLimit, QStringLiteral("40000"));
        QTest::keyClick(speedLimit, Qt::Key_Return);
        QCOMPARE(messages.shown.size(), std::size_t{1});
        QCOMPARE(messages.shown[0].text, message);
    }

    // A port that will not open is told in the window's language; a device the user may not open
    // comes with the way in, the group dialout.
    void PortErrorsAreInTheWindowsLanguage_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<int>("reason");
        QTest::addColumn<QString>("message");
        const int denied = static_cast<int>(SerialPortError::Reason::PermissionDenied);
        const int missing = static_cast<int>(SerialPortError::Reason::NotFound);
        QTest::newRow("Chinese, denied")
            << false << denied
            << QStringLiteral("无法打开串口 /dev/ttyUSB0: 没有打开串口的权限。\n"
                              "请把当前用户加入 dialout 组 (sudo usermod -aG dialout $USER)，重新登录后再试。");
        QTest::newRow("English, denied") << true << denied
                                         << QStringLiteral("Cannot open serial port /dev/ttyUSB0: permission denied.\n"
                                                           "Add your user to the group dialout (sudo usermod -aG dialout "
                                                           "$USER), log in again and retry.");
        QTest::newRow("Chinese, missing") << false << missing << QStringLiteral("无法打开串口 /dev/ttyUSB0: 串口不存在");
        QTest::newRow("English, missing") << true << missing
                                          << QStringLiteral("Cannot open serial port /dev/ttyUSB0: the port does not exist");
    }
    void PortErrorsAreInTheWindowsLanguage() {
        QFETCH(bool, english);
        QFETCH(int, reason);
        QFETCH(QString, message);
        InstallLanguage(*qApp, english ? Language::English : Language::Chinese);
        QCOMPARE(PortErrorText(SerialPortError(static_cast<SerialPortError::Reason>(reason), "Error opening serial port",
                                               QStringLiteral("/dev/ttyUSB0"), 0, QStringLiteral("Permission denied"))),
                 message);
    }

    // The address is "address" everywhere, the search tells its edition, and the input-mode
    // dialogs cancel with "Cancel".
    void SearchAndDialogWordsAreEnglish() {
        auto window = MakeWindow(dir);
        QCOMPARE(Find<QLabel>(window.get(), "terminalNumberCaption")->text(), QStringLiteral("Address:"));
        QCOMPARE(FoundDriverText({19200, 5, 0x0400}), QStringLiteral("Baud 19200, address 5, model code 0x0400 (Zorvel_B)"));
        testing::OpenEachInputModeDialog(window.get());
        QCOMPARE(Find<SpeedDialogWindow>(window.get(), "analogInputDialog")->exitButton->text(), QStringLiteral("Cancel"));
        DriverScanDialog scan(window->core.search, window.get());
        QCOMPARE(scan.useButton->text(), QStringLiteral("Use"));
        QCOMPARE(QLocale().language(), QLocale::English);
        InstallLanguage(*qApp, Language::Chinese);
        QCOMPARE(QLocale().language(), QLocale::Chinese);  // Qt's file dialog writes Chinese dates and sizes
    }

    // Only the language list's caption and its "中文" are Chinese in the English window, also once
    // a block is shown: the title, the lamps' texts and the plot's channels come from the core.
    void NoChineseIsLeft() {
        auto window = MakeWindow(dir);
        window->core.image[StatusWord] = 0x7F;
        window->ShowImage();
        QStringList chinese;
        for (const auto& [name, part] : SeeEveryPart(*window))
            for (const Seeing& seeing : part)
                for (const QString& text : seeing.texts)
                    if (text.contains(Han) && text != QStringLiteral("语言 / Language") && text != QStringLiteral("中文"))
                        chinese << name + QLatin1Char('/') + seeing.name + QStringLiteral(": ") + text;
        QVERIFY2(chinese.isEmpty(), qPrintable(chinese.join(QLatin1Char('\n'))));
    }

    // Every control shows its whole English text, and no control runs into its neighbour
    // further than in Chinese.
    void EveryTextFitsTheFixedLayout() {
        InstallLanguage(*qApp, Language::Chinese);
        auto chineseWindow = MakeWindow(dir);
        const auto chinese = SeeEveryPart(*chineseWindow);
        InstallLanguage(*qApp, Language::English);
        auto englishWindow = MakeWindow(dir);
        const auto english = SeeEveryPart(*englishWindow);

        QStringList faults;
        QCOMPARE(english.size(), chinese.size());
        for (std::size_t p = 0; p < english.size(); ++p) {
            const auto& [name, part] = english[p];
            const Part& twin = chinese[p].second;
            QCOMPARE(part.size(), twin.size());
            for (std::size_t i = 0; i < part.size(); ++i) {
                const Seeing& a = part[i];
                QCOMPARE(a.kind, twin[i].kind);
                const QString where = QStringLiteral("%1/%2 %3: ").arg(name, a.name, a.kind);
                if (!a.cut.isEmpty() && a.texts != twin[i].texts) faults << where + a.cut;  // not a port's name
                if (a.seen && !twin[i].seen) faults << where + QStringLiteral("shown only in English");
                for (std::size_t j = i + 1; j < part.size(); ++j) {
                    const Seeing& b = part[j];
                    if (!a.seen || !b.seen || a.parent != b.parent || a.parent < 0) continue;
                    if (OverlapArea(a.geometry, b.geometry) > OverlapArea(twin[i].geometry, twin[j].geometry))
                        faults << where + QStringLiteral("runs into ") + b.name + QLatin1Char(' ') + b.kind;
                }
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

}  // namespace bldcfg

BLDCFG_UI_TEST_MAIN(bldcfg::EnglishWindowTest)
#include "EnglishWindowTest.moc"
