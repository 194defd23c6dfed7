// The key filter of every entry field, on the main window and in the five input-mode dialogs:
// typed characters other than digits (and the point where the field takes one) are discarded,
// every other key reaches the field as usual, and input methods commit nothing.

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

#include "UiTestSupport.h"
#include "ui/MainWindow.h"

namespace bldcfg {
namespace {

struct EntryFieldUnderTest {
    QLineEdit* edit;
    bool takesPoint;
};

// Every entry field: the main window's nine, then each dialog's speed fields, the dialogs opened
// once as the operator opens them.
std::vector<EntryFieldUnderTest> EntryFields(const MainWindow& window) {
    std::vector<EntryFieldUnderTest> fields;
    for (const auto& [name, takesPoint] :
         {std::pair{"speedKpEdit", false}, {"speedKiEdit", false}, {"speedLimitEdit", false},
          {"currentLimitEdit", true}, {"overCurrentTimeEdit", false}, {"currentLimitGainEdit", false},
          {"accelTimeEdit", true}, {"decelTimeEdit", true}, {"thresholdSpeedEdit", false}})
        fields.push_back({testing::Find<QLineEdit>(&window, name), takesPoint});
    testing::OpenEachInputModeDialog(&window);
    for (const char* dialog : {"analogInputDialog", "pwmInputDialog", "internalSpeedDialog", "multiSpeedMode1Dialog",
                               "multiSpeedMode2Dialog"})
        for (QLineEdit* edit : testing::Find<QDialog>(&window, dialog)->findChildren<QLineEdit*>())
            fields.push_back({edit, false});
    return fields;
}

enum class Verdict { Passes, Discarded, PassesWherePointIsTaken };

struct KeyCase {
    const char* name;
    Qt::Key key;
    QString text;  // as the platform hands it over
    Qt::KeyboardModifiers modifiers;
    Verdict verdict;
};

QString Control(char letter) { return QString(QChar(letter - 'A' + 1)); }

const KeyCase KeyCases[] = {
    {"digit", Qt::Key_5, "5", Qt::NoModifier, Verdict::Passes},
    {"keypad digit", Qt::Key_7, "7", Qt::KeypadModifier, Verdict::Passes},
    {"Alt+digit types the digit", Qt::Key_1, "1", Qt::AltModifier, Verdict::Passes},
    {"Backspace", Qt::Key_Backspace, "\b", Qt::NoModifier, Verdict::Passes},
    {"point", Qt::Key_Period, ".", Qt::NoModifier, Verdict::PassesWherePointIsTaken},
    {"letter", Qt::Key_A, "a", Qt::NoModifier, Verdict::Discarded},
    {"capital", Qt::Key_A, "A", Qt::ShiftModifier, Verdict::Discarded},
    {"minus", Qt::Key_Minus, "-", Qt::NoModifier, Verdict::Discarded},
    {"space", Qt::Key_Space, " ", Qt::NoModifier, Verdict::Discarded},
    {"Chinese full stop", Qt::Key_Period, "。", Qt::NoModifier, Verdict::Discarded},
    {"Alt+letter types the letter", Qt::Key_A, "a", Qt::AltModifier, Verdict::Discarded},
    {"AltGr+E", Qt::Key_E, "€", Qt::GroupSwitchModifier, Verdict::Discarded},
    {"Ctrl+Alt+E, AltGr on Windows", Qt::Key_E, "€", Qt::ControlModifier | Qt::AltModifier, Verdict::Discarded},
    {"Delete with its character", Qt::Key_Delete, "\x7F", Qt::NoModifier, Verdict::Passes},
    {"Delete without text", Qt::Key_Delete, "", Qt::NoModifier, Verdict::Passes},
    {"Left", Qt::Key_Left, "", Qt::NoModifier, Verdict::Passes},
    {"Shift+Right", Qt::Key_Right, "", Qt::ShiftModifier, Verdict::Passes},
    {"Home", Qt::Key_Home, "", Qt::NoModifier, Verdict::Passes},
    {"Shift+End", Qt::Key_End, "", Qt::ShiftModifier, Verdict::Passes},
    {"Tab", Qt::Key_Tab, "\t", Qt::NoModifier, Verdict::Passes},
    {"Escape", Qt::Key_Escape, "\x1B", Qt::NoModifier, Verdict::Passes},
    {"Ctrl+A", Qt::Key_A, Control('A'), Qt::ControlModifier, Verdict::Passes},
    {"Ctrl+A with the letter", Qt::Key_A, "a", Qt::ControlModifier, Verdict::Passes},
    {"Ctrl+C", Qt::Key_C, Control('C'), Qt::ControlModifier, Verdict::Passes},
    {"Ctrl+X", Qt::Key_X, Control('X'), Qt::ControlModifier, Verdict::Passes},
    {"Ctrl+V", Qt::Key_V, Control('V'), Qt::ControlModifier, Verdict::Passes},
    {"Ctrl+Z", Qt::Key_Z, Control('Z'), Qt::ControlModifier, Verdict::Passes},
    {"Ctrl+Shift+Z", Qt::Key_Z, Control('Z'), Qt::ControlModifier | Qt::ShiftModifier, Verdict::Passes},
    {"Ctrl+Shift+Z with the letter", Qt::Key_Z, "Z", Qt::ControlModifier | Qt::ShiftModifier, Verdict::Passes},
    {"Ctrl+digit", Qt::Key_1, "1", Qt::ControlModifier, Verdict::Passes},
};

}  // namespace

class EntryKeysTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<MainWindow> MakeWindow() const {
        return std::make_unique<MainWindow>(dir.filePath("isp.ini"), [] { return QStringList(); });
    }

private slots:
    void FilterDiscardsOnlyRefusedTypedCharacters() {
        auto window = MakeWindow();
        testing::MessageCapture messages;
        const std::vector<EntryFieldUnderTest> fields = EntryFields(*window);
        QCOMPARE(fields.size(), std::size_t{9 + 1 + 1 + 1 + 8 + 4});
        for (const EntryFieldUnderTest& field : fields) {
            // The filter of a field is the window it sits in: the main window or its dialog.
            QObject* const filter = field.edit->window();
            for (const KeyCase& c : KeyCases) {
                QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.text);
                const bool passes = c.verdict == Verdict::Passes ||
                                    (c.verdict == Verdict::PassesWherePointIsTaken && field.takesPoint);
                QVERIFY2(filter->eventFilter(field.edit, &press) == !passes,
                         qPrintable(field.edit->objectName() + QStringLiteral(": ") + QString::fromUtf8(c.name)));
            }
        }
        QVERIFY(messages.shown.empty());
    }

    // What the keys that pass do in a field: Delete deletes, Ctrl+A selects all, typing replaces
    // the selection.
    void EditingKeysWorkInTheField() {
        auto window = MakeWindow();
        QLineEdit* edit = testing::Find<QLineEdit>(window.get(), "speedLimitEdit");
        edit->setText(QStringLiteral("3000"));
        edit->setCursorPosition(0);
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_Delete, QStringLiteral("\x7F"), Qt::NoModifier);
        QCOMPARE(edit->text(), QStringLiteral("000"));
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_A, Control('A'), Qt::ControlModifier);
        QCOMPARE(edit->selectedText(), QStringLiteral("000"));
        QTest::keyClicks(edit, QStringLiteral("1x5"));
        QCOMPARE(edit->text(), QStringLiteral("15"));
    }

    // Pasted text is the field's text like typed text: Enter converts it and reports what is no number.
    void PastedTextMeetsTheConversionOnEnter() {
        auto window = MakeWindow();
        testing::MessageCapture messages;
        QGuiApplication::clipboard()->setText(QStringLiteral("12a"));
        QLineEdit* edit = testing::Find<QLineEdit>(window.get(), "speedLimitEdit");
        edit->setText(QStringLiteral("3000"));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), QStringLiteral("12a"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(messages.shown.size(), std::size_t{1});
        QCOMPARE(messages.shown[0].text, QStringLiteral("'12a' is not a valid integer value"));
    }

    // An input method is told that the field takes no composed text, and what it sends anyway
    // is dropped: a Chinese input method cannot put "。" or Chinese characters into a field.
    void InputMethodsCommitNothing() {
        auto window = MakeWindow();
        for (const EntryFieldUnderTest& field : EntryFields(*window)) {
            const QString name = field.edit->objectName();
            QInputMethodQueryEvent query(Qt::ImEnabled | Qt::ImSurroundingText);
            field.edit->setText(QStringLiteral("12"));
            QCoreApplication::sendEvent(field.edit, &query);
            QVERIFY2(!query.value(Qt::ImEnabled).toBool(), qPrintable(name));
            QCOMPARE(query.value(Qt::ImSurroundingText).toString(), QStringLiteral("12"));

            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("。速度"));
            QCoreApplication::sendEvent(field.edit, &commit);
            QVERIFY2(field.edit->text() == QStringLiteral("12"), qPrintable(name));
        }
    }
};

}  // namespace bldcfg

BLDCFG_UI_TEST_MAIN(bldcfg::EntryKeysTest)
#include "EntryKeysTest.moc"
