#pragma once
// What the five input-mode dialogs share: frame, font, the "确定" and "退出" buttons, the speed
// edits with their key filter, and the opening that refills the edits from the image.

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QString>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <vector>

#include "ops/entry/SpeedDialog.h"

class QKeyEvent;

namespace bldcfg {

// One row of a multi-speed dialog: the input levels with the segment's name, its edit and "RPM".
struct SegmentRow {
    const char* levels;  // X1 X2 X3, spaced to stand under the header
    int labelTop;
    int labelWidth;
    int editTop;
    bool defaultSpeed = false;  // named "默认转速:", the speed of no segment, not "第n 段速:"
};
struct SegmentColumns {
    int labelLeft;
    int editLeft;
    int rpmLeft;
};

class SpeedDialogWindow : public QDialog {
    Q_OBJECT

public:
    // Refills the edits from the image, then shows the dialog modally, centred on the main
    // window; returns when it closes, however it was closed.
    void ShowModal();

    void Confirm();  // "确定": stores every edit into the image and writes them; stays open
    void Exit();     // "退出": closes and writes nothing

    QPushButton* okButton = nullptr;
    QPushButton* exitButton = nullptr;

protected:
    // outerSize is the size of the window with its frame; mainWindow owns the dialog.
    SpeedDialogWindow(const SpeedDialogRegisters& words, const QString& caption, QSize outerSize, OperatorLink& link,
                      ParameterImage& image, OperatorView& view, QWidget* mainWindow);

    enum class Sizing { Fixed, AutoSize };  // an auto-size label fits its text from its position
    QLabel* AddLabel(const QString& name, const QString& caption, QRect geometry, Sizing sizing);
    // Edits are added in the order of the image words they drive.
    QLineEdit* AddSpeedEdit(const QString& name, QRect geometry);
    void AddButtons(QRect okGeometry, QRect exitGeometry);
    // The tab order; the first control has the focus when the dialog first opens.
    static void SetTabOrder(std::initializer_list<QWidget*> controls);

    // The row of a single-speed dialog: the caption, the speed edit (returned) and its "RPM" unit.
    struct SpeedRow {
        QString caption;
        QRect captionGeometry;
        Sizing captionSizing;
        QRect editGeometry;
        QRect unitGeometry;
        Sizing unitSizing;
    };
    QLineEdit* AddSpeedRow(const SpeedRow& row);

    // The "X1   X2   X3" header at headerPosition and below it one row a segment, in segment
    // order; returns the rows' edits.
    template <std::size_t Count>
    std::array<QLineEdit*, Count> AddSegmentRows(QPoint headerPosition, const SegmentColumns& columns,
                                                 const SegmentRow (&rows)[Count]) {
        AddSegmentHeader(headerPosition);
        std::array<QLineEdit*, Count> edits{};
        for (std::size_t segment = 0; segment < Count; ++segment)
            edits[segment] = AddSegmentRow(columns, rows[segment], segment);
        return edits;
    }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AddSegmentHeader(QPoint position);
    // The row's caption, its edit (returned) and its "RPM" unit.
    QLineEdit* AddSegmentRow(const SegmentColumns& columns, const SegmentRow& row, std::size_t segment);
    // True when the key is consumed: Enter writes the edit's register, refused characters vanish.
    bool SpeedKeyPress(std::size_t edit, const QKeyEvent& key);

    SpeedDialog logic_;
    std::vector<QLineEdit*> edits_;
};

}  // namespace bldcfg
