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
#include <initializer_list>
#include <tuple>
#include <vector>

#include "ops/InputModeDialogs.h"

class QKeyEvent;

namespace bldcfg {

class SpeedDialogForm : public QDialog {
    Q_OBJECT

public:
    // Refills the edits from the image, then shows the dialog modally, centred on the main
    // window; returns when it closes, however it was closed.
    void ShowModal();

    void Button1Click();  // "确定": stores every edit into the image and writes them; stays open
    void Button2Click();  // "退出": closes and writes nothing

    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    // outerSize is the size of the window with its frame; mainWindow owns the dialog.
    SpeedDialogForm(const SpeedDialogRegisters& words, const QString& caption, QSize outerSize, ModbusMaster& master,
                    ParameterImage& servoPra, OperatorView& view, QWidget* mainWindow);

    enum class Sizing { Fixed, AutoSize };  // an auto-size label fits its text from its position
    QLabel* AddLabel(const char* name, const QString& caption, QRect geometry, Sizing sizing);
    // Edits are added in the order of the image words they drive.
    QLineEdit* AddSpeedEdit(const char* name, QRect geometry);
    void AddButtons(QRect okGeometry, QRect exitGeometry);
    // The tab order; the first control has the focus when the dialog first opens.
    static void SetTabOrder(std::initializer_list<QWidget*> controls);

    // One row of a multi-speed dialog: the input levels with the segment text, its edit and "RPM".
    struct SegmentRow {
        const char* label;
        const char* caption;  // UTF-8
        int labelTop;
        int labelWidth;
        const char* edit;
        int editTop;
        const char* rpmLabel;
    };
    struct SegmentColumns {
        int labelLeft;
        int editLeft;
        int rpmLeft;
    };
    // The row label, the edit and the "RPM" label.
    std::tuple<QLabel*, QLineEdit*, QLabel*> AddSegmentRow(const SegmentColumns& columns, const SegmentRow& row);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // True when the key is consumed: Enter writes the edit's register, refused characters vanish.
    bool EditKeyPress(std::size_t edit, const QKeyEvent& key);

    SpeedDialog Logic;
    std::vector<QLineEdit*> Edits;
};

}  // namespace bldcfg
