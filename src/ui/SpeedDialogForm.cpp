/*
 * Builds the widgets of the speed dialogs and ties them to a SpeedDialog that holds the logic.
 * Subclass constructors call AddLabel, AddSpeedEdit, AddButtons and SetTabOrder. The order of the
 * AddSpeedEdit calls fixes each edit's index, and that index is used in three places: ShowModal
 * fills the edits from Logic.OpeningTexts by it, Button1Click passes the texts to Logic.Confirm in
 * that order, and EnterSpeed receives it. Key presses on the edits go through eventFilter, so
 * Enter commits one edit and refused characters are swallowed.
 */
#include "ui/SpeedDialogForm.h"

#include <QFont>
#include <QKeyEvent>
#include <algorithm>
#include <string>

#include "ops/EntryValues.h"
#include "ui/Application.h"
#include "ui/EntryKeys.h"

namespace bldcfg {
namespace {

// The dialogs were laid out for a sizable frame of 4 pixels and a 19-pixel caption.
constexpr int FrameWidth = 4;
constexpr int CaptionHeight = 19;

}  // namespace

SpeedDialogForm::SpeedDialogForm(const SpeedDialogRegisters& words, const QString& caption, QSize outerSize,
                                 ModbusMaster& master, ParameterImage& servoPra, OperatorView& view,
                                 QWidget* mainWindow)
    : QDialog(mainWindow), Logic(words, master, servoPra, view) {
    setWindowTitle(caption);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));  // the application substitutes a CJK font
    // Removing the frame and caption turns the outer size into the client size; for example, 281 x
    // 164 gives 273 x 137.
    resize(outerSize.width() - 2 * FrameWidth, outerSize.height() - 2 * FrameWidth - CaptionHeight);
}

QLabel* SpeedDialogForm::AddLabel(const char* name, const QString& caption, QRect geometry, Sizing sizing) {
    auto* label = new QLabel(caption, this);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    // An auto-size label keeps its top-left but takes its text's size, so the rectangle's size
    // matters only for fixed labels.
    if (sizing == Sizing::AutoSize) label->adjustSize();
    return label;
}

QLineEdit* SpeedDialogForm::AddSpeedEdit(const char* name, QRect geometry) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(geometry);
    // Text committed by an input method would bypass the key filter.
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The dialog filters the edit's keys itself, and the edit is recorded in Edits at its word's
    // index.
    edit->installEventFilter(this);
    Edits.push_back(edit);
    return edit;
}

void SpeedDialogForm::AddButtons(QRect okGeometry, QRect exitGeometry) {
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(okGeometry);
    connect(Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    Button2 = new QPushButton(QStringLiteral("退出"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(exitGeometry);
    connect(Button2, &QPushButton::clicked, this, Guarded([this] { Button2Click(); }));
}

void SpeedDialogForm::SetTabOrder(std::initializer_list<QWidget*> controls) {
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        // Each adjacent pair is linked in turn; for example, {Edit1, Button1, Button2} chains
        // Edit1 to Button1 to Button2.
        if (previous) QWidget::setTabOrder(previous, control);
        previous = control;
    }
    // The chain is a cycle: the first control is the one that has the focus when the dialog opens.
    if (controls.size() != 0) (*controls.begin())->setFocus();
}

std::tuple<QLabel*, QLineEdit*, QLabel*> SpeedDialogForm::AddSegmentRow(const SegmentColumns& columns,
                                                                        const SegmentRow& row) {
    // Every segment row shares the label height, the edit size and the RPM width; only the tops
    // and the caption's width vary per row.
    constexpr int LabelHeight = 13;
    constexpr QSize EditSize{80, 21};
    constexpr int RpmLabelWidth = 60;
    return {AddLabel(row.label, QString::fromUtf8(row.caption),
                     {columns.labelLeft, row.labelTop, row.labelWidth, LabelHeight}, Sizing::Fixed),
            AddSpeedEdit(row.edit, {QPoint(columns.editLeft, row.editTop), EditSize}),
            AddLabel(row.rpmLabel, QStringLiteral("RPM"), {columns.rpmLeft, row.labelTop, RpmLabelWidth, LabelHeight},
                     Sizing::Fixed)};
}

void SpeedDialogForm::ShowModal() {
    const std::vector<std::string> texts = Logic.OpeningTexts();
    // Expects OpeningTexts to hold at least one text per edit, in edit order.
    for (std::size_t k = 0; k < Edits.size(); ++k) Edits[k]->setText(QString::fromStdString(texts[k]));
    exec();
}

void SpeedDialogForm::Button1Click() {
    std::vector<std::string> texts;
    for (const QLineEdit* edit : Edits) texts.push_back(edit->text().toStdString());
    // Confirming does not close the dialog; exec keeps running.
    Logic.Confirm(texts);
}

void SpeedDialogForm::Button2Click() { reject(); }

bool SpeedDialogForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Only key presses on the speed edits are handled here, and the edit's position in Edits
        // is the index passed on.
        const auto edit = std::find(Edits.begin(), Edits.end(), watched);
        if (edit != Edits.end())
            return EditKeyPress(static_cast<std::size_t>(edit - Edits.begin()), static_cast<const QKeyEvent&>(*event));
    }
    return QDialog::eventFilter(watched, event);
}

bool SpeedDialogForm::EditKeyPress(std::size_t edit, const QKeyEvent& key) {
    const char16_t character = KeyCharacter(key);
    if (character == EnterKey) {
        // Enter is always consumed, so the line edit never acts on it itself.
        Guarded([&] { Logic.EnterSpeed(edit, Edits[edit]->text().toStdString()); })();
        return true;
    }
    // A key that KeyCharacter maps to 0 passes through to the edit; a character passes only if
    // SpeedDialog::AcceptsKey allows it.
    return character != 0 && !SpeedDialog::AcceptsKey(character);
}

}  // namespace bldcfg
