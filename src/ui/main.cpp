#include "ui/main.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QStringList>
#include <QTabWidget>

#include <filesystem>
#include <utility>

#include "ops/EntryValues.h"
#include "params/Conversions.h"
#include "ui/Application.h"
#include "ui/EntryKeys.h"
#include "ui/MessageBox.h"

namespace bldcfg {
namespace {

constexpr int VisiblePageWidth = 757;

const QColor Cream(255, 251, 240);
const QColor Navy(0, 0, 128);
const QColor AlarmRed(255, 0, 0);
const QColor AlarmGreen(0, 128, 0);

// Parameter files: one filter whose description and pattern are both "*.esp".
const QString ParameterFileFilter = QStringLiteral("*.esp (*.esp)");

const char* const HelpLines[] = {
    "",
    "在操作软件之前请先阅读以下内容",
    "",
    "1，确认驱动器与计算机正确硬件相连，然后选择并打开串口",
    "",
    "2，使用 本软件应遵守 \"’读-改-写\"  的原则。按\"将数据读入计算机\"将显示各项数据。然后要对更",
    "      改的值进行更改，更改后按回车键后数据才生效。",
    "",
    "3，如果要想连续观测参数，请连续点击\"将数据读入计算机\"更新参数值。",
    "",
    "4，调整参数后请按‘\"保存EEPROM\"进行保存，防止掉电后参数丢失。保存EEPROM时要停机",
    "      才能保存，否则可能对电机产生损害。",
    "",
    "5，具体参数设置及内容说明请参考软件说明书。",
};

QString Text(const std::string& utf8) { return QString::fromStdString(utf8); }

QFont PixelFont(const QString& family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

QFont SongTi() { return PixelFont(QStringLiteral("宋体"), 13); }

void SetColor(QWidget* widget, QPalette::ColorRole role, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

// Children of a group box are placed relative to the box's top-left corner, as in QGroupBox.
template <class Widget>
Widget* Place(Widget* widget, const char* name, int left, int top, int width, int height) {
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

// A caption label sizes itself to its text.
QLabel* Caption(QWidget* parent, const char* name, const char* text, int left, int top) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    label->adjustSize();
    return label;
}

// A value label has a fixed size and a coloured background; the display fills it.
QLabel* ValueLabel(QWidget* parent, const char* name, int left, int top, int width, int height,
                   const QColor& background) {
    auto* label = Place(new QLabel(parent), name, left, top, width, height);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setAutoFillBackground(true);
    SetColor(label, QPalette::Window, background);
    return label;
}

QLineEdit* Edit(QWidget* parent, const char* name, int left, int top, int width, int height) {
    return Place(new QLineEdit(parent), name, left, top, width, height);
}

QPushButton* Button(QWidget* parent, const char* name, const char* text, int left, int top, int width,
                    int height) {
    return Place(new QPushButton(QString::fromUtf8(text), parent), name, left, top, width, height);
}

QPushButton* NavyButton(QWidget* parent, const char* name, const char* text, int left, int top, int width,
                        int height) {
    QPushButton* button = Button(parent, name, text, left, top, width, height);
    button->setFont(SongTi());
    SetColor(button, QPalette::ButtonText, Navy);
    return button;
}

template <class List>
List* Items(List* list, std::initializer_list<const char*> items) {
    for (const char* item : items) list->addItem(QString::fromUtf8(item));
    return list;
}

// A list that shows its initial text with no item selected.
DropDownList* TextList(QWidget* parent, const char* name, int left, int top, int width,
                       std::initializer_list<const char*> items, const char* text) {
    auto* list = Items(Place(new DropDownList(parent), name, left, top, width, 21), items);
    list->ShowUnselectedText(QString::fromUtf8(text));
    return list;
}

// A list with its first item selected.
DropDownList* PolarityList(QWidget* parent, const char* name, int left, int top,
                           std::initializer_list<const char*> items) {
    auto* list = Items(Place(new DropDownList(parent), name, left, top, 89, 21), items);
    list->setCurrentIndex(0);
    return list;
}

QGroupBox* Group(QWidget* parent, const char* name, const char* title, int left, int top, int width,
                 int height) {
    return Place(new QGroupBox(QString::fromUtf8(title), parent), name, left, top, width, height);
}

// An index that names no entry selects nothing and leaves the list as it is.
void SelectRestored(QComboBox* list, int index) {
    if (index >= 0 && index < list->count()) list->setCurrentIndex(index);
}

}  // namespace

const QString TForm1::PortClosedCaption = QString::fromUtf8(ClosedPortCaption);  // what the read tests
const QString TForm1::PortOpenCaption = QStringLiteral("关闭串口");

TForm1::TForm1(QString settingsPath, PortScan scanPorts, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      settingsPath_(std::move(settingsPath)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("直流无刷驱动器配置软件 TORVA"));
    setFont(PixelFont(QStringLiteral("MS Sans Serif"), 11));
    // The window refuses every resize: its client area stays 765 x 504.
    setFixedSize(765, 504);
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());

    PageControl1 = Place(new QTabWidget(this), "PageControl1", 0, 0, 765, 504);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("参数设置"));
    PageControl1->addTab(TabSheet2, QStringLiteral("帮助"));

    BuildParameterPage(std::move(scanPorts));
    BuildHelpPage();

    ConnectHandlers();
    FormCreate();
    Dialogs = std::make_unique<InputModeDialogs>(Master, ServoPra, *this, this);
}

void TForm1::ConnectHandlers() {
    Comm1.onReceived = Guarded([this](const std::uint8_t* buffer, std::uint16_t length) {
        ReceiveBytes(buffer, length);
    });
    Timer1.onExpired = Guarded([this] { ReplyTimerExpired(); });

    const std::pair<QPushButton*, void (TForm1::*)()> buttons[] = {
        {Button13, &TForm1::Button13Click}, {Button16, &TForm1::Button16Click}, {Button12, &TForm1::ReadDriver},
        {Button4, &TForm1::DisableDrive},   {Button5, &TForm1::EnableDrive},   {Button3, &TForm1::ClearAlarms},
        {Button17, &TForm1::SaveToEeprom}, {Button1, &TForm1::Button1Click},   {Button11, &TForm1::Button11Click},
        {Button15, &TForm1::Button15Click}, {Button2, &TForm1::Button2Click},
    };
    for (const auto& [button, handler] : buttons)
        connect(button, &QPushButton::clicked, this, Guarded([this, handler = handler] { (this->*handler)(); }));

    // The operator's pick only: selections set by the display emit no `activated`.
    const std::pair<DropDownList*, void (TForm1::*)()> lists[] = {
        {ComboBox1, &TForm1::ComboBox1Select}, {ComboBox3, &TForm1::ComboBox3Select},
        {ComboBox4, &TForm1::SelectInputMode}, {ComboBox5, &TForm1::SelectEnablePolarity},
        {ComboBox6, &TForm1::SelectDirectionPolarity},  {ComboBox7, &TForm1::SelectBrakePolarity},
    };
    for (const auto& [list, handler] : lists)
        connect(list, &QComboBox::activated, this, Guarded([this, handler = handler] { (this->*handler)(); }));
    // The input mode also changes when the operator types into the list (then nothing is selected).
    connect(ComboBox4->lineEdit(), &QLineEdit::textEdited, this, Guarded([this] { SelectInputMode(); }));

    entryEdits_ = {{{Edit2, EntryField::SpeedKp}, {Edit3, EntryField::SpeedKi}, {Edit4, EntryField::SpeedLimit},
                    {Edit5, EntryField::CurrentLimit}, {Edit6, EntryField::OverCurrentTime}, {Edit7, EntryField::CurrentLimitGain},
                    {Edit8, EntryField::AccelTime}, {Edit9, EntryField::DecelTime}, {Edit10, EntryField::ThresholdSpeed}}};
    for (const EntryEdit& entry : entryEdits_) entry.edit->installEventFilter(this);

    OpenDialog1 = [this] { return QFileDialog::getOpenFileName(this, QString(), QString(), ParameterFileFilter); };
    SaveDialog1 = [this] { return QFileDialog::getSaveFileName(this, QString(), QString(), ParameterFileFilter); };
}

// The key filter of the entry fields (Edit2KeyPress ... Edit10KeyPress): a refused character is
// discarded, Enter sends the field.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        for (const EntryEdit& entry : entryEdits_) {
            if (entry.edit != watched) continue;
            char16_t key = KeyCharacter(static_cast<const QKeyEvent&>(*event));
            if (key == 0) return false;
            Guarded([&] { Entry.KeyPress(entry.field, key, entry.edit->text().toStdString()); })();
            return key == 0 || key == EnterKey;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm1::BuildParameterPage(PortScan scanPorts) {
    BuildConnectionGroup(std::move(scanPorts));
    BuildOperationGroup();
    BuildSettingGroups();
    BuildMonitorGroups();
    BuildAlarmGroup();

    // The page shows the first 757 pixels of its width, so the transmit log and the test button
    // beyond stay out of sight whatever width the style gives the page.
    TabSheet1->setMask(QRegion(0, 0, VisiblePageWidth, height()));
    Memo1 = Place(new QPlainTextEdit(QStringLiteral("Memo1"), TabSheet1), "Memo1", 760, 80, 293, 177);
    Button1 = Button(TabSheet1, "Button1", "Button1", 832, 312, 129, 49);
}

void TForm1::BuildConnectionGroup(PortScan scanPorts) {
    GroupBox1 = Group(TabSheet1, "GroupBox1", "通信设置", 20, 22, 161, 143);
    GroupBox1->setFont(SongTi());  // before its children, which take the box's font
    Label9 = Caption(GroupBox1, "Label9", "串行口：", 6, 24);
    ComSelBox = Place(new PortBox(std::move(scanPorts), GroupBox1), "ComSelBox", 56, 20, 79, 21);
    Label2 = Caption(GroupBox1, "Label2", "波特率：", 8, 52);
    ComboBox2 = TextList(GroupBox1, "ComboBox2", 56, 48, 79,
                         {"1200", "2400", "4800", "9600", "19200", "38400", "56000", "57600", "115200"}, "1200");
    Label33 = Caption(GroupBox1, "Label33", "终端号：", 8, 80);
    Edit1 = Edit(GroupBox1, "Edit1", 56, 76, 77, 21);
    Edit1->setMaxLength(3);
    Edit1->setText(QStringLiteral("1"));
    Button13 = Button(GroupBox1, "Button13", "打开串口", 34, 110, 77, 21);
}

void TForm1::BuildOperationGroup() {
    GroupBox10 = Group(TabSheet1, "GroupBox10", "参数操作", 200, 28, 541, 85);
    Button12 = NavyButton(GroupBox10, "Button12", "将数据读入计算机", 14, 20, 119, 21);
    Button11 = Button(GroupBox10, "Button11", "从文件装载", 160, 20, 109, 21);
    Button15 = NavyButton(GroupBox10, "Button15", "保存参数到文件", 312, 20, 105, 21);
    Button16 = NavyButton(GroupBox10, "Button16", "关闭", 448, 20, 73, 19);
    Button4 = Button(GroupBox10, "Button4", "软件禁能", 24, 52, 73, 21);
    Button5 = Button(GroupBox10, "Button5", "软件使能", 116, 52, 73, 21);
    Button17 = Button(GroupBox10, "Button17", "保存EEPROM", 220, 52, 109, 21);
    Gauge1 = Place(new QProgressBar(GroupBox10), "Gauge1", 384, 52, 137, 21);
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    Gauge1->setFormat(QStringLiteral("%p%"));
    Gauge1->setAlignment(Qt::AlignCenter);
}

void TForm1::BuildSettingGroups() {
    GroupBox5 = Group(TabSheet1, "GroupBox5", "速度相关的参数", 201, 129, 169, 205);
    Label11 = Caption(GroupBox5, "Label11", "速度比例:", 8, 28);
    Edit2 = Edit(GroupBox5, "Edit2", 76, 23, 57, 21);
    Label46 = Caption(GroupBox5, "Label46", "速度积分:", 10, 56);
    Edit3 = Edit(GroupBox5, "Edit3", 76, 51, 57, 21);
    Label44 = Caption(GroupBox5, "Label44", "速度限制:", 10, 88);
    Edit4 = Edit(GroupBox5, "Edit4", 76, 83, 57, 21);
    Label45 = Caption(GroupBox5, "Label45", "RPM", 140, 88);
    Label47 = Caption(GroupBox5, "Label47", "加速时间:", 12, 120);
    Edit8 = Edit(GroupBox5, "Edit8", 76, 116, 57, 21);
    Label49 = Caption(GroupBox5, "Label49", "秒", 140, 120);
    Label48 = Caption(GroupBox5, "Label48", "减速时间:", 12, 148);
    Edit9 = Edit(GroupBox5, "Edit9", 76, 144, 57, 21);
    Label50 = Caption(GroupBox5, "Label50", "秒", 140, 148);
    Label60 = Caption(GroupBox5, "Label60", "门限速度：", 11, 179);
    Edit10 = Edit(GroupBox5, "Edit10", 76, 175, 57, 21);
    Label61 = Caption(GroupBox5, "Label61", "RPM", 139, 180);

    GroupBox9 = Group(TabSheet1, "GroupBox9", "电流参数", 376, 132, 173, 117);
    Label10 = Caption(GroupBox9, "Label10", "限流增益:", 12, 24);
    Edit7 = Edit(GroupBox9, "Edit7", 86, 20, 51, 21);
    Label55 = Caption(GroupBox9, "Label55", "电流限制:", 12, 48);
    Edit5 = Edit(GroupBox9, "Edit5", 86, 44, 51, 21);
    Label58 = Caption(GroupBox9, "Label58", "A", 148, 48);
    Label58->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 13));
    Label58->adjustSize();
    Label7 = Caption(GroupBox9, "Label7", "过流时间:", 12, 72);
    Edit6 = Edit(GroupBox9, "Edit6", 86, 72, 51, 21);
    Label57 = Caption(GroupBox9, "Label57", "ms", 144, 72);
    Label57->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 16));
    Label57->adjustSize();

    GroupBox2 = Group(TabSheet1, "GroupBox2", "输入方式", 20, 176, 161, 105);
    Label29 = Caption(GroupBox2, "Label29", "输入选择:", 10, 20);
    Label29->setFont(SongTi());
    SetColor(Label29, QPalette::WindowText, AlarmRed);
    Label29->adjustSize();
    ComboBox4 = TextList(GroupBox2, "ComboBox4", 24, 44, 113,
                         {"模拟输入", "PWM输入", "内部给定", "多段速模式一", "多段速模式二"}, "模拟输入");
    Button2 = Button(GroupBox2, "Button2", "配置", 30, 74, 93, 21);

    GroupBox3 = Group(TabSheet1, "GroupBox3", "电机参数", 564, 133, 177, 97);
    Label3 = Caption(GroupBox3, "Label3", "霍尔传感器:", 12, 32);
    ComboBox1 = TextList(GroupBox3, "ComboBox1", 92, 28, 73, {"Deg_60", "Deg_120", "Deg_300", "Deg_240"}, "Deg_60");
    Label4 = Caption(GroupBox3, "Label4", "电机极对数:", 12, 68);
    ComboBox3 = TextList(GroupBox3, "ComboBox3", 92, 64, 73, {"1对极", "2对极", "4对极", "5对极", "8对极", "10对极"},
                         "2对极");

    GroupBox4 = Group(TabSheet1, "GroupBox4", "控制信号极性", 201, 340, 169, 125);
    Label5 = Caption(GroupBox4, "Label5", "使能信号：", 5, 28);
    ComboBox5 = PolarityList(GroupBox4, "ComboBox5", 72, 24, {"低电平有效", "高电平有效"});
    Label59 = Caption(GroupBox4, "Label59", "方向信号：", 5, 65);
    ComboBox6 = PolarityList(GroupBox4, "ComboBox6", 72, 60, {"低电平正转", "高电平正转"});
    Label62 = Caption(GroupBox4, "Label62", "刹车信号：", 5, 99);
    ComboBox7 = PolarityList(GroupBox4, "ComboBox7", 72, 95, {"高电平刹车", "低电平刹车"});
}

void TForm1::BuildMonitorGroups() {
    GroupBox8 = Group(TabSheet1, "GroupBox8", "模拟输入参数", 376, 264, 173, 99);
    Label18 = Caption(GroupBox8, "Label18", "电源电压：", 8, 24);
    Label21 = ValueLabel(GroupBox8, "Label21", 112, 24, 50, 15, Cream);
    Label19 = Caption(GroupBox8, "Label19", "模拟输入电压:", 8, 52);
    Label22 = ValueLabel(GroupBox8, "Label22", 112, 52, 49, 13, Cream);
    Label20 = Caption(GroupBox8, "Label20", "ADC偏置：", 8, 80);
    Label23 = ValueLabel(GroupBox8, "Label23", 112, 80, 49, 13, Qt::white);

    GroupBox6 = Group(TabSheet1, "GroupBox6", "监视参数", 376, 369, 173, 97);
    Label6 = Caption(GroupBox6, "Label6", "给定速度：", 16, 24);
    Label13 = ValueLabel(GroupBox6, "Label13", 84, 24, 50, 15, Cream);
    Label8 = Caption(GroupBox6, "Label8", "反馈速度：", 16, 48);
    Label14 = ValueLabel(GroupBox6, "Label14", 84, 48, 50, 15, Cream);
    Label52 = Caption(GroupBox6, "Label52", "反馈电流：", 16, 72);
    Label56 = ValueLabel(GroupBox6, "Label56", 84, 72, 49, 15, Cream);

    GroupBox7 = Group(TabSheet1, "GroupBox7", "IO状态", 20, 292, 161, 153);
    Label15 = Caption(GroupBox7, "Label15", "使能信号:", 12, 32);
    Label12 = ValueLabel(GroupBox7, "Label12", 92, 32, 60, 15, Cream);
    Label16 = Caption(GroupBox7, "Label16", "方向信号:", 12, 56);
    Label25 = ValueLabel(GroupBox7, "Label25", 92, 56, 60, 15, Cream);
    Label17 = Caption(GroupBox7, "Label17", "刹车信号:", 12, 80);
    Label26 = ValueLabel(GroupBox7, "Label26", 92, 80, 60, 15, Cream);
    Label24 = Caption(GroupBox7, "Label24", "霍尔信号:", 12, 104);
    Label27 = ValueLabel(GroupBox7, "Label27", 92, 104, 60, 15, Cream);
    Label1 = Caption(GroupBox7, "Label1", "多段速输入:", 12, 128);
    Label28 = ValueLabel(GroupBox7, "Label28", 92, 128, 60, 15, Cream);
}

void TForm1::BuildAlarmGroup() {
    GroupBox11 = Group(TabSheet1, "GroupBox11", "报警信息", 564, 264, 177, 201);
    struct Row {
        QLabel*& caption;
        const char* captionName;
        const char* text;
        Lamp*& lamp;
        const char* lampName;
        QLabel*& value;
        const char* valueName;
    };
    const Row rows[] = {
        {Label30, "Label30", "短路：", Shape1, "Shape1", Label37, "Label37"},
        {Label31, "Label31", "霍尔值异常：", Shape2, "Shape2", Label38, "Label38"},
        {Label32, "Label32", "霍尔相位异常：", Shape3, "Shape3", Label39, "Label39"},
        {Label34, "Label34", "过流：", Shape4, "Shape4", Label40, "Label40"},
        {Label35, "Label35", "母线电压过低：", Shape5, "Shape5", Label41, "Label41"},
        {Label36, "Label36", "母线电压过高：", Shape6, "Shape6", Label42, "Label42"},
        {Label53, "Label53", "软件禁能：", Shape8, "Shape8", Label54, "Label54"},
    };
    int top = 20;
    for (std::size_t i = 0; i < std::size(rows); ++i, top += 20) {
        const Row& row = rows[i];
        row.caption = Caption(GroupBox11, row.captionName, row.text, 12, top);
        row.lamp = Place(new Lamp(GroupBox11), row.lampName, 112, top, 15, 15);
        // The first value label has the highlight colour, the others cream.
        const QColor background = i == 0 ? GroupBox11->palette().color(QPalette::Light) : Cream;
        row.value = ValueLabel(GroupBox11, row.valueName, 136, top, 29, 15, background);
        alarmLamps_[i] = row.lamp;
        alarmTexts_[i] = row.value;
    }
    Button3 = Button(GroupBox11, "Button3", "清除报警", 32, 164, 69, 21);
}

void TForm1::BuildHelpPage() {
    QStringList lines;
    for (const char* line : HelpLines) lines << QString::fromUtf8(line);
    Label51 = ValueLabel(TabSheet2, "Label51", 24, 52, 701, 253, TabSheet2->palette().color(QPalette::Light));
    Label51->setFont(PixelFont(QStringLiteral("MS Sans Serif"), 13));
    Label51->setText(lines.join(QLatin1Char('\n')));
}

void TForm1::ShowMessage(const std::string& text) {
    ShowMessageBox(this, QMessageBox::Information, Text(text));
}

void TForm1::SetProgress(int percent) { Gauge1->setValue(percent); }

void TForm1::AppendTransmitLog(const std::string& line) { Memo1->appendPlainText(Text(line)); }

// Setting texts and selections from code emits neither `activated` nor `textEdited`, so no
// entry handler runs and nothing is written back to the driver.
void TForm1::ApplySettingsDisplay(const SettingsDisplay& s) {
    Edit7->setText(Text(s.currentLimitGain));
    Edit5->setText(Text(s.currentLimit));
    Edit6->setText(Text(s.overCurrentTime));
    Edit2->setText(Text(s.speedKp));
    Edit3->setText(Text(s.speedKi));
    ComboBox1->setCurrentIndex(s.hallSpacing);
    if (s.polePairs) ComboBox3->setCurrentIndex(*s.polePairs);
    if (s.inputMode >= 0)
        ComboBox4->setCurrentIndex(s.inputMode);
    else
        ComboBox4->ShowUnselectedText(QString());
    Edit4->setText(Text(s.speedLimit));
    Edit8->setText(Text(s.accelTime));
    Edit9->setText(Text(s.decelTime));
    Edit10->setText(Text(s.thresholdSpeed));
    ComboBox5->setCurrentIndex(s.enablePolarity);
    ComboBox6->setCurrentIndex(s.directionPolarity);
    ComboBox7->setCurrentIndex(s.brakePolarity);
}

void TForm1::ShowSettings() { ApplySettingsDisplay(DisplaySettings(ServoPra)); }

void TForm1::ShowImage() {
    const ImageDisplay d = DisplayImage(ServoPra);
    setWindowTitle(Text(d.title));
    ApplySettingsDisplay(d.settings);
    Label23->setText(Text(d.adcOffset));
    Label22->setText(Text(d.analogInputVoltage));
    Label21->setText(Text(d.supplyVoltage));
    Label13->setText(Text(d.commandSpeed));
    Label14->setText(Text(d.feedbackSpeed));
    Label56->setText(Text(d.feedbackCurrent));
    Label12->setText(Text(d.enableInput));
    Label26->setText(Text(d.brakeInput));
    Label25->setText(Text(d.directionInput));
    Label28->setText(Text(d.multiSpeedInputs));
    Label27->setText(Text(d.hallSignals));
    for (std::size_t i = 0; i < alarmLamps_.size(); ++i) {
        alarmLamps_[i]->SetColor(d.lamps[i] ? AlarmRed : AlarmGreen);
        alarmTexts_[i]->setText(QString::fromUtf8(LampText(d.lamps[i])));
    }
}

void TForm1::FormCreate() {
    ComSelBox->Rescan();
    const ConnectionSettings settings = LoadConnectionSettings(settingsPath_);
    SelectRestored(ComSelBox, settings.portIndex);
    SelectRestored(ComboBox2, settings.baudIndex);
    Edit1->setText(Text(settings.terminalNumber));
}

void TForm1::FormClose() {
    ConnectionSettings settings;
    settings.portIndex = ComSelBox->currentIndex();
    settings.baudIndex = ComboBox2->currentIndex();
    settings.terminalNumber = Edit1->text().toStdString();
    const QString error = SaveConnectionSettings(settingsPath_, settings);
    if (!error.isEmpty())
        ShowMessageBox(this, QMessageBox::Warning,
                       QStringLiteral("无法保存设置文件 %1：%2").arg(settingsPath_, error));
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();  // a failed save is reported and does not keep the window open
    event->accept();
}

void TForm1::Button13Click() {
    if (Button13->text() == PortClosedCaption) {
        Comm1.portName = ComSelBox->currentText();
        Comm1.baudRate = StrToInt(ComboBox2->currentText().toStdString());
        Comm1.Open();
        // Only now: after a failed open the caption must still say that the port is closed.
        Button13->setText(PortOpenCaption);
    } else {
        Button13->setText(PortClosedCaption);
        Comm1.Close();
    }
    Master.slaveAddress = static_cast<std::uint8_t>(StrToInt(Edit1->text().toStdString()) & 0xFF);
}

void TForm1::Button16Click() { close(); }

void TForm1::ReceiveBytes(const std::uint8_t* buffer, std::uint16_t length) {
    Master.ReceiveBytes(buffer, length);
}

void TForm1::ReplyTimerExpired() { Master.ReplyTimerExpired(); }

void TForm1::ReadDriver() { Commands.ReadDriver(Button13->text().toStdString()); }
void TForm1::DisableDrive() { Commands.DisableDrive(); }
void TForm1::EnableDrive() { Commands.EnableDrive(); }
void TForm1::ClearAlarms() { Commands.ClearAlarms(); }
void TForm1::SaveToEeprom() { Commands.SaveToEeprom(); }
void TForm1::Button1Click() { Commands.WriteTestInputMode(); }

void TForm1::Button11Click() {
    const QString name = OpenDialog1();
    if (!name.isEmpty()) Upload.LoadAndUpload(std::filesystem::path(name.toStdU16String()));
}

void TForm1::Button15Click() {
    const QString name = SaveDialog1();
    if (!name.isEmpty()) Upload.SaveToFile(std::filesystem::path(name.toStdU16String()));
}

void TForm1::Button2Click() { Dialogs->OpenInputModeDialog(ComboBox4->currentIndex()); }

void TForm1::ComboBox1Select() { Entry.SelectMotorConfig(ComboBox1->currentIndex(), ComboBox3->currentIndex()); }
void TForm1::ComboBox3Select() { ComboBox1Select(); }
void TForm1::SelectInputMode() { Entry.SelectInputMode(ComboBox4->currentIndex()); }
void TForm1::SelectEnablePolarity() { Entry.SelectEnablePolarity(ComboBox5->currentIndex()); }
void TForm1::SelectDirectionPolarity() { Entry.SelectDirectionPolarity(ComboBox6->currentIndex()); }
void TForm1::SelectBrakePolarity() { Entry.SelectBrakePolarity(ComboBox7->currentIndex()); }

}  // namespace bldcfg
