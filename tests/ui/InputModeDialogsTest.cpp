#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "fakes/Fakes.h"
#include "ui/InputModeDialogs.h"
#include "ui/MessageBox.h"

namespace bldcfg {
namespace {

using testing::Bytes;
using testing::Hex;

// The core with fake seams, a stand-in main window and the five dialogs it owns.
struct Rig {
    Rig() {
        master.slaveAddress = 1;
        mainWindow.setGeometry(120, 60, 765, 504);
        mainWindow.show();
    }
    void Receive(const Bytes& frame) { master.ReceiveBytes(frame.data(), static_cast<std::uint16_t>(frame.size())); }

    // Opens the dialog of a ComboBox4 index and runs `act` while it is open; whatever `act`
    // does, the dialog is closed afterwards so that the modal loop ends.
    template <class Act>
    void WhileOpen(int comboBox4Index, Act act) {
        SpeedDialogForm* dialog = dialogs.DialogFor(comboBox4Index);
        QTimer::singleShot(0, dialog, [dialog, act] {
            act();
            dialog->reject();
        });
        dialogs.OpenInputModeDialog(comboBox4Index);
    }

    testing::FakeLine line;
    testing::FakeTimer timer;
    testing::FakeView view;
    ParameterImage image{};
    ModbusMaster master{image, line, timer, view};
    QWidget mainWindow;
    InputModeDialogs dialogs{master, image, view, &mainWindow};
};

void Retype(QLineEdit* edit, const QString& keys) {
    edit->clear();
    QTest::keyClicks(edit, keys);
}

// The controls that Tab visits, from the one that has the focus when the dialog opens.
QStringList TabOrder(const QWidget* dialog) {
    QWidget* const first = dialog->focusWidget();
    if (!first) return {};
    QStringList names{first->objectName()};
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
        TForm6* form = rig.dialogs.Form6;
        rig.WhileOpen(4, [&] {
            Retype(form->Edit2, QStringLiteral("1-0.0a0"));
            QCOMPARE(form->Edit2->text(), QStringLiteral("1000"));  // sign, point and letter are ignored
            Retype(form->Edit4, QStringLiteral("2001"));
            QTest::keyClick(form->Edit4, Qt::Key_Backspace);
            QTest::keyClicks(form->Edit4, QStringLiteral("0"));
            QTest::mouseClick(form->Button1, Qt::LeftButton);
            QCOMPARE(rig.line.sent, std::vector<Bytes>{Hex("01 10 80 14 00 04 08 00 00 06 83 00 00 0D 05 F8 A0")});
            QVERIFY(form->isVisible());
            QTest::mouseClick(form->Button2, Qt::LeftButton);
            QVERIFY(!form->isVisible());
        });
        QCOMPARE(rig.line.sent.size(), std::size_t{1});
        QCOMPARE(rig.image[SegmentSpeed + 1], std::uint16_t{1667});
        QCOMPARE(rig.image[SegmentSpeed + 3], std::uint16_t{3333});
    }

    void EnterWritesOneRegisterAndReopeningShowsTheEchoedValue() {
        Rig rig;
        QStringList boxes;
        const MessageBoxFunction previous = SetMessageBoxFunction(
            [&](QWidget*, QMessageBox::Icon, const QString& text) { boxes << text; });
        TForm2* analog = rig.dialogs.Form2;
        rig.WhileOpen(0, [&] {
            QCOMPARE(analog->Edit1->text(), QStringLiteral("0"));
            analog->Edit1->clear();
            QTest::keyClick(analog->Edit1, Qt::Key_Return);  // not a number: reported, nothing sent
            QCOMPARE(boxes, QStringList{QStringLiteral("'' is not a valid integer value")});
            QVERIFY(rig.line.sent.empty());

            QTest::keyClicks(analog->Edit1, QStringLiteral("1000"));
            QTest::keyClick(analog->Edit1, Qt::Key_Enter);
            QCOMPARE(rig.line.sent, std::vector<Bytes>{Hex("01 06 80 0D 06 83 73 C8")});
            QCOMPARE(rig.image[AnalogPwmMaxSpeed], std::uint16_t{0});  // until the echo
            QTest::keyClicks(analog->Edit1, QStringLiteral("5"));
            QTest::mouseClick(analog->Button2, Qt::LeftButton);  // "退出" writes nothing
        });
        SetMessageBoxFunction(previous);
        QCOMPARE(rig.line.sent.size(), std::size_t{1});

        rig.Receive(Hex("01 06 80 0D 06 83 73 C8"));
        QCOMPARE(rig.image[AnalogPwmMaxSpeed], std::uint16_t{1667});
        rig.WhileOpen(1, [&] {
            QCOMPARE(rig.dialogs.Form3->Edit1->text(), QStringLiteral("1000"));
            const QPoint offCentre = rig.dialogs.Form3->geometry().center() - rig.mainWindow.geometry().center();
            QVERIFY(offCentre.manhattanLength() <= 1);
        });
        rig.WhileOpen(0, [&] { QCOMPARE(analog->Edit1->text(), QStringLiteral("1000")); });  // "10005" is gone
    }

    void OtherIndexesOpenNothing() {
        Rig rig;
        for (int index : {-1, 5}) {
            QVERIFY(!rig.dialogs.DialogFor(index));
            bool opened = false;
            QTimer::singleShot(0, [&] {
                if (QWidget* modal = QApplication::activeModalWidget()) {
                    opened = true;
                    modal->close();
                }
            });
            rig.dialogs.OpenInputModeDialog(index);
            QCoreApplication::processEvents();
            QVERIFY(!opened);
        }
    }

    void TabOrderFollowsTheLayout() {
        Rig rig;
        QCOMPARE(TabOrder(rig.dialogs.Form2), (QStringList{"Button1", "Button2", "Edit1"}));
        QCOMPARE(TabOrder(rig.dialogs.Form3), (QStringList{"Edit1", "Button1", "Button2"}));
        QCOMPARE(TabOrder(rig.dialogs.Form5),
                 (QStringList{"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8", "Button1", "Button2"}));
        QCOMPARE(TabOrder(rig.dialogs.Form6), (QStringList{"Edit1", "Edit2", "Edit3", "Button1", "Button2", "Edit4"}));
    }
};

}  // namespace bldcfg

QTEST_MAIN(bldcfg::InputModeDialogsTest)
#include "InputModeDialogsTest.moc"
