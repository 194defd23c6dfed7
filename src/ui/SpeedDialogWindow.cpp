/*
 * Builds the widgets the speed-entry dialogs have in common and connects them to a SpeedDialog
 * logic object. A derived dialog adds its labels, rows and buttons through the protected builders.
 * Every edit made by AddSpeedEdit is appended to edits_, and its position there is the index the
 * logic sees. ShowModal fills the edits from the logic's opening texts and then runs the dialog,
 * Confirm hands back all of the texts, and Enter in one edit hands back only that edit's text. Key
 * presses reach SpeedKeyPress through eventFilter, and only for objects found in edits_.
 */
#include "ui/SpeedDialogWindow.h"

#include <QFont>
#include <QKeyEvent>
#include <algorithm>
#include <string>

#include "ops/entry/EntryValues.h"
#include "params/ParameterTable.h"
#include "ui/Application.h"
#include "ui/EntryKeys.h"
#include "ui/TranslatedText.h"

namespace bldcfg {
namespace {

// The dialogs were laid out for a sizable frame of 4 pixels and a 19-pixel caption.
constexpr int FrameWidth = 4;
constexpr int CaptionHeight = 19;

}  // namespace

SpeedDialogWindow::SpeedDialogWindow(const SpeedDialogRegisters& words, const QString& caption, QSize outerSize,
                                     OperatorLink& link, ParameterImage& image, OperatorView& view,
                                     QWidget* mainWindow)
    : QDialog(mainWindow), logic_(words, link, image, view) {
    setWindowTitle(caption);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));  // the application substitutes a CJK font
    // Shrinks the outer size to the client area by taking off two frame widths and a caption:
    // 300×200 becomes 292×173, because 200 − 8 − 19 = 173.
    resize(outerSize.width() - 2 * FrameWidth, outerSize.height() - 2 * FrameWidth - CaptionHeight);
}

QLabel* SpeedDialogWindow::AddLabel(const QString& name, const QString& caption, QRect geometry, Sizing sizing) {
    auto* label = new QLabel(caption, this);
    label->setObjectName(name);
    label->setGeometry(geometry);
    // adjustSize keeps the label's position and resizes it to fit its text, so only the top-left
    // of geometry counts.
    if (sizing == Sizing::AutoSize) label->adjustSize();
    return label;
}

QLineEdit* SpeedDialogWindow::AddSpeedEdit(const QString& name, QRect geometry) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    MakeEntryField(edit, this);
    // The order of edits_ is the index used by ShowModal, Confirm and SpeedKeyPress, so the edits
    // must be added in the order the logic numbers its texts.
    edits_.push_back(edit);
    return edit;
}

void SpeedDialogWindow::AddButtons(QRect okGeometry, QRect exitGeometry) {
    okButton = new QPushButton(tr("确定"), this);
    okButton->setObjectName(QStringLiteral("okButton"));
    okButton->setGeometry(okGeometry);
    // Confirm never closes the dialog; only Exit ends exec, through reject.
    connect(okButton, &QPushButton::clicked, this, Guarded([this] { Confirm(); }));
    exitButton = new QPushButton(tr("退出"), this);
    exitButton->setObjectName(QStringLiteral("exitButton"));
    exitButton->setGeometry(exitGeometry);
    connect(exitButton, &QPushButton::clicked, this, Guarded([this] { Exit(); }));
}

void SpeedDialogWindow::SetTabOrder(std::initializer_list<QWidget*> controls) {
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        // Links each control to the next; a list of one control sets no order, and an empty list
        // does nothing.
        if (previous) QWidget::setTabOrder(previous, control);
        previous = control;
    }
    // The chain is a cycle: the first control is the one that has the focus when the dialog opens.
    if (controls.size() != 0) (*controls.begin())->setFocus();
}

QLineEdit* SpeedDialogWindow::AddSpeedRow(const SpeedRow& row) {
    AddLabel(QStringLiteral("speedCaption"), row.caption, row.captionGeometry, row.captionSizing);
    QLineEdit* edit = AddSpeedEdit(QStringLiteral("speedEdit"), row.editGeometry);
    AddLabel(QStringLiteral("rpmUnit"), QStringLiteral("RPM"), row.unitGeometry, row.unitSizing);
    return edit;
}

void SpeedDialogWindow::AddSegmentHeader(QPoint position) {
    AddLabel(QStringLiteral("inputsCaption"), QStringLiteral("X1   X2   X3"), {position, QSize(57, 13)},
             Sizing::AutoSize);
}

QLineEdit* SpeedDialogWindow::AddSegmentRow(const SegmentColumns& columns, const SegmentRow& row, std::size_t segment) {
    constexpr int LabelHeight = 13;
    constexpr QSize EditSize{80, 21};
    constexpr int RpmLabelWidth = 60;
    // Segment 3 gives the widget names "segment3Caption", "segment3Edit" and "segment3Unit".
    const QString name = QStringLiteral("segment") + QString::number(segment);
    // A segment is named as in the parameter table; the speed of no segment has a name of its own.
    const auto segmentSpeed = static_cast<ParameterId>(static_cast<std::size_t>(ParameterId::SegmentSpeed0) + segment);
    const QString segmentName = row.defaultSpeed ? tr("默认转速:") : Translated(Parameter(segmentSpeed).caption);
    // The level marks come first, so the name stands to the right of the X1 X2 X3 columns.
    AddLabel(name + QStringLiteral("Caption"), QString::fromUtf8(row.levels) + segmentName,
             {columns.labelLeft, row.labelTop, row.labelWidth, LabelHeight}, Sizing::Fixed);
    QLineEdit* edit = AddSpeedEdit(name + QStringLiteral("Edit"), {QPoint(columns.editLeft, row.editTop), EditSize});
    AddLabel(name + QStringLiteral("Unit"), QStringLiteral("RPM"),
             {columns.rpmLeft, row.labelTop, RpmLabelWidth, LabelHeight}, Sizing::Fixed);
    return edit;
}

void SpeedDialogWindow::ShowModal() {
    const std::vector<std::string> texts = logic_.OpeningTexts();
    // texts[k] fills edits_[k]; OpeningTexts must return at least one text for each edit.
    for (std::size_t k = 0; k < edits_.size(); ++k) edits_[k]->setText(QString::fromStdString(texts[k]));
    // Blocks until the dialog is rejected or closed.
    exec();
}

void SpeedDialogWindow::Confirm() {
    std::vector<std::string> texts;
    for (const QLineEdit* edit : edits_) texts.push_back(edit->text().toStdString());
    logic_.Confirm(texts);
}

void SpeedDialogWindow::Exit() { reject(); }

bool SpeedDialogWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const auto edit = std::find(edits_.begin(), edits_.end(), watched);
        // The edit's position in edits_ is the index the logic uses for it.
        if (edit != edits_.end())
            return SpeedKeyPress(static_cast<std::size_t>(edit - edits_.begin()),
                                 static_cast<const QKeyEvent&>(*event));
    }
    return QDialog::eventFilter(watched, event);
}

bool SpeedDialogWindow::SpeedKeyPress(std::size_t edit, const QKeyEvent& key) {
    const char16_t character = KeyCharacter(key);
    if (character == EnterKey) {
        // The guarded wrapper is called at once and writes only this edit's register; returning
        // true keeps the key from reaching the edit.
        Guarded([&] { logic_.EnterSpeed(edit, edits_[edit]->text().toStdString()); })();
        return true;
    }
    // A zero character passes through untouched; any other character the logic refuses is
    // swallowed, so it never appears in the edit.
    return character != 0 && !SpeedDialog::AcceptsKey(character);
}

}  // namespace bldcfg
