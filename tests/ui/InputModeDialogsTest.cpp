/*
 * The five input-mode dialogs run here against a core whose serial line is faked, so every frame a
 * dialog sends lands in line.sent and replies are fed in through Receive. Rig owns the core, the
 * window the dialogs centre on, and InputModeDialogs. WhileOpen queues the test's actions on a
 * zero timer because OpenInputModeDialog returns only after the dialog closes. The tests cover the
 * confirm button's single multi-register write, Enter writing one register, the image changing
 * only on the echo, other indexes opening nothing, and the tab order.
 */
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "fakes/MasterRig.h"
#include "ui/AnalogInputDialog.h"
#include "ui/InputModeDialogs.h"
#include "ui/MultiSpeedMode1Dialog.h"
#include "ui/MultiSpeedMode2Dialog.h"
#include "ui/PwmInputDialog.h"
#include "ui/MessageBox.h"

namespace bldcfg {
namespace {

using testing::Bytes;
using testing::Hex;

// The core with fake seams, a stand-in main window and the five dialogs it owns.
struct Rig {
    // The window is shown with known geometry so the centring check further down has a fixed
    // centre to compare against.
    Rig() {
        mainWindow.setGeometry(120, 60, 765, 504);
        mainWindow.show();
    }
    void Receive(const Bytes& frame) { wire.Answer(frame); }
    // The dialog of an input mode, as the kind it is.
    template <class Dialog>
    Dialog* DialogOf(int inputMode) {
        // This gives null when the dialog at that index is of a different kind.
        return dynamic_cast<Dialog*>(dialogs.DialogFor(inputMode));
    }

    // Opens the dialog of an input mode and runs `act` while it is open; whatever `act` does, the
    // dialog is closed afterwards so that the modal loop ends.
    template <class Act>
    void WhileOpen(int inputMode, Act act) {
        SpeedDialogWindow* dialog = dialogs.DialogFor(inputMode);
        // If a check inside act fails, only act returns, so reject still runs and the modal loop
        // still ends.
        QTimer::singleShot(0, dialog, [dialog, act] {
            act();
            dialog->reject();
        });
        dialogs.OpenInputModeDialog(inputMode);
    }

    // Members are built in declaration order, so wire, view and image must already exist before
    // link and dialogs, which take references to them.
    testing::MasterRig wire;
    testing::FakeLine& line = wire.line;
    testing::FakeView view;
    ParameterImage image{};
    OperatorLink link{wire.master, image, view};
    QWidget mainWindow;
    InputModeDialogs dialogs{link, image, view, &mainWindow};
};

// The field is cleared first so the keys replace the old text instead of adding to it.
void Retype(QLineEdit* edit, const QString& keys) {
    edit->clear();
    QTest::keyClicks(edit, keys);
}

// The controls that Tab visits, from the one that has the focus when the dialog opens.
QStringList TabOrder(const QWidget* dialog) {
    // With no focused widget there is no starting point, and the list is empty.
    QWidget* const first = dialog->focusWidget();
    if (!first) return {};
    QStringList names{first->objectName()};
    // The focus chain is circular, so the walk stops once it is back at the first widget, and only
    // widgets that take Tab focus are listed.
    for (QWidget* w = first->nextInFocusChain(); w != first; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus) names << w->objectName();
    return names;
}

}  // namespace

class InputModeDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void ConfirmInMultiSpeedModeTwoSendsFourRegistersAndStaysOpen() {
        Rig rig;
        // Index 4 is multi-speed mode 2, which has four segment fields.
        MultiSpeedMode2Dialog* dialog = rig.DialogOf<MultiSpeedMode2Dialog>(4);
        rig.WhileOpen(4, [&] {
            Retype(dialog->segmentEdits[1], QStringLiteral("1-0.0a0"));
            QCOMPARE(dialog->segmentEdits[1]->text(), QStringLiteral("1000"));  // sign, point and letter are ignored
            Retype(dialog->segmentEdits[3], QStringLiteral("2001"));
            // Typing 2001, deleting the 1 and typing 0 leaves 2000.
            QTest::keyClick(dialog->segmentEdits[3], Qt::Key_Backspace);
            QTest::keyClicks(dialog->segmentEdits[3], QStringLiteral("0"));
            QTest::mouseClick(dialog->okButton, Qt::LeftButton);
            // OK sends one frame covering all four segments and leaves the dialog open.
            QCOMPARE(rig.line.sent, std::vector<Bytes>{Hex("01 10 80 14 00 04 08 00 00 06 83 00 00 0D 05 F8 A0")});
            QVERIFY(dialog->isVisible());
            QTest::mouseClick(dialog->exitButton, Qt::LeftButton);
            QVERIFY(!dialog->isVisible());
        });
        QCOMPARE(rig.line.sent.size(), std::size_t{1});
        // Typed 1000 ends up as 1667 in the image, and 2000 as 3333.
        QCOMPARE(rig.image[SegmentSpeed + 1], std::uint16_t{1667});
        QCOMPARE(rig.image[SegmentSpeed + 3], std::uint16_t{3333});
    }

    void EnterWritesOneRegisterAndReopeningShowsTheEchoedValue() {
        Rig rig;
        QStringList boxes;
        // Message boxes are recorded instead of shown; the previous function is put back after the
        // dialog closes.
        const MessageBoxFunction previous = SetMessageBoxFunction(
            [&](QWidget*, QMessageBox::Icon, const QString& text) { boxes << text; });
        AnalogInputDialog* analog = rig.DialogOf<AnalogInputDialog>(0);
        rig.WhileOpen(0, [&] {
            // The field starts at 0 because the image starts zeroed.
            QCOMPARE(analog->speedEdit->text(), QStringLiteral("0"));
            analog->speedEdit->clear();
            QTest::keyClick(analog->speedEdit, Qt::Key_Return);  // not a number: reported, nothing sent
            QCOMPARE(boxes, QStringList{QStringLiteral("'' is not a valid integer value")});
            QVERIFY(rig.line.sent.empty());

            QTest::keyClicks(analog->speedEdit, QStringLiteral("1000"));
            QTest::keyClick(analog->speedEdit, Qt::Key_Enter);
            QCOMPARE(rig.line.sent, std::vector<Bytes>{Hex("01 06 80 0D 06 83 73 C8")});
            QCOMPARE(rig.image[AnalogPwmMaxSpeed], std::uint16_t{0});  // until the echo
            // A 5 typed after the write and then leaving with exit is never sent; reopening shows
            // 1000, not 10005.
            QTest::keyClicks(analog->speedEdit, QStringLiteral("5"));
            QTest::mouseClick(analog->exitButton, Qt::LeftButton);  // "退出" writes nothing
        });
        SetMessageBoxFunction(previous);
        QCOMPARE(rig.line.sent.size(), std::size_t{1});

        // Feeding the echo back is what updates the image to 1667.
        rig.Receive(Hex("01 06 80 0D 06 83 73 C8"));
        QCOMPARE(rig.image[AnalogPwmMaxSpeed], std::uint16_t{1667});
        rig.WhileOpen(1, [&] {
            // The PWM dialog shows the same value as the analog one, since both read
            // AnalogPwmMaxSpeed.
            QCOMPARE(rig.DialogOf<PwmInputDialog>(1)->speedEdit->text(), QStringLiteral("1000"));
            const QPoint offCentre =
                rig.DialogOf<PwmInputDialog>(1)->geometry().center() - rig.mainWindow.geometry().center();
            // The dialog is centred over the main window to within one pixel.
            QVERIFY(offCentre.manhattanLength() <= 1);
        });
        rig.WhileOpen(0, [&] { QCOMPARE(analog->speedEdit->text(), QStringLiteral("1000")); });  // "10005" is gone
    }

    void OtherIndexesOpenNothing() {
        Rig rig;
        // -1 and 5 lie just outside the five valid indexes, 0 to 4.
        for (int index : {-1, 5}) {
            QVERIFY(!rig.dialogs.DialogFor(index));
            bool opened = false;
            // Any modal that did open is closed here, so the test records it instead of hanging.
            QTimer::singleShot(0, [&] {
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    opened = true;
                    modal->close();
                }
            });
            rig.dialogs.OpenInputModeDialog(index);
            // This runs the pending timer, which settles whether a modal appeared.
            QCoreApplication::processEvents();
            QVERIFY(!opened);
        }
    }

    void TabOrderFollowsTheLayout() {
        Rig rig;
        // The analog dialog's focus starts on okButton, so the speed field comes last.
        QCOMPARE(TabOrder(rig.DialogOf<AnalogInputDialog>(0)), (QStringList{"okButton", "exitButton", "speedEdit"}));
        QCOMPARE(TabOrder(rig.DialogOf<PwmInputDialog>(1)), (QStringList{"speedEdit", "okButton", "exitButton"}));
        QCOMPARE(TabOrder(rig.DialogOf<MultiSpeedMode1Dialog>(3)),
                 (QStringList{"segment0Edit", "segment1Edit", "segment2Edit", "segment3Edit", "segment4Edit",
                              "segment5Edit", "segment6Edit", "segment7Edit", "okButton", "exitButton"}));
        QCOMPARE(TabOrder(rig.DialogOf<MultiSpeedMode2Dialog>(4)),
                 (QStringList{"segment0Edit", "segment1Edit", "segment2Edit", "okButton", "exitButton",
                              "segment3Edit"}));
    }
};

}  // namespace bldcfg

QTEST_MAIN(bldcfg::InputModeDialogsTest)
#include "InputModeDialogsTest.moc"
