/*
 * Checks, with real key presses in an active window, when UnconfirmedTyping reports a watched
 * field as holding typing that an offered value must not overwrite. The hold lasts from the first
 * keystroke until Confirm, until Shown after the display rewrites the text, or until focus leaves
 * with the text as it was shown. Fields builds the window that each test uses.
 */
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "UiTestSupport.h"
#include "ui/DropDownList.h"
#include "ui/UnconfirmedTyping.h"

namespace bldcfg {
namespace {

// Two entry fields and a list in an active window; the display has shown "10", "20" and "Deg_120".
struct Fields {
    Fields() {
        auto* layout = new QVBoxLayout(&window);
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(second), static_cast<QWidget*>(list)})
            layout->addWidget(w);
        list->addItems({QStringLiteral("Deg_60"), QStringLiteral("Deg_120")});
        // Index 1 makes "Deg_120" the text the list shows before any typing.
        list->setCurrentIndex(1);
        first->setText(QStringLiteral("10"));
        second->setText(QStringLiteral("20"));
        // The list is watched through its line edit, so Holds is later asked about
        // list->lineEdit(), not the list.
        for (QLineEdit* field : {first, second, list->lineEdit()}) typing.Watch(field);
        window.show();
        window.activateWindow();
    }
    // Replaces the field's text by typing.
    void Type(QWidget* target, const QString& text) {
        target->setFocus();
        // Ctrl+A selects the whole text, so the typed characters replace it instead of being
        // appended.
        QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(target, text);
    }

    QWidget window;
    // These fields are created without a parent; the layout reparents them to window, which
    // deletes them.
    QLineEdit* first = new QLineEdit;
    QLineEdit* second = new QLineEdit;
    DropDownList* list = new DropDownList;
    // Declared last, so it is destroyed before the fields it watches.
    UnconfirmedTyping typing;
};

}  // namespace

class UnconfirmedTypingTest : public QObject {
    Q_OBJECT

private slots:
    void TypingIsKeptUntilEnterOrLeftUnchanged() {
        Fields f;
        // Key events reach the fields only once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        QVERIFY(!f.typing.Holds(f.first, QStringLiteral("11")));  // nothing typed

        f.Type(f.first, QStringLiteral("15"));
        QVERIFY(f.typing.Holds(f.first, QStringLiteral("11")));
        // Holds is false when the offered value equals the field's text, here "15".
        QVERIFY(!f.typing.Holds(f.first, QStringLiteral("15")));  // already shows it

        f.Type(f.first, QStringLiteral("10"));  // typed back to what was shown, still in the field
        QVERIFY(f.typing.Holds(f.first, QStringLiteral("11")));
        f.second->setFocus();
        // Focus left with "10", the text shown before typing, so nothing is held.
        QVERIFY(!f.typing.Holds(f.first, QStringLiteral("11")));  // left unchanged

        f.Type(f.second, QStringLiteral("25"));
        f.first->setFocus();
        QVERIFY(f.typing.Holds(f.second, QStringLiteral("21")));  // left changed: still unconfirmed
        f.typing.Confirm(f.second);
        QVERIFY(!f.typing.Holds(f.second, QStringLiteral("21")));

        f.Type(f.first, QStringLiteral("12"));
        // setText plays the display writing the driver's value, and Shown then drops the hold.
        f.first->setText(QStringLiteral("11"));  // the display shows what the driver holds
        f.typing.Shown(f.first);
        QVERIFY(!f.typing.Holds(f.first, QStringLiteral("13")));
    }

    void AListHoldsTypingInItsEditField() {
        Fields f;
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.Type(f.list, QStringLiteral("Deg_9"));
        QCOMPARE(f.list->currentText(), QStringLiteral("Deg_9"));
        QVERIFY(f.typing.Holds(f.list->lineEdit(), QStringLiteral("Deg_120")));
        f.first->setFocus();
        QVERIFY(f.typing.Holds(f.list->lineEdit(), QStringLiteral("Deg_120")));
        f.Type(f.list, QStringLiteral("Deg_120"));
        // Retyping the shown "Deg_120" still holds while focused; only leaving releases it.
        QVERIFY(f.typing.Holds(f.list->lineEdit(), QStringLiteral("Deg_60")));  // typing in the list
        f.first->setFocus();
        QVERIFY(!f.typing.Holds(f.list->lineEdit(), QStringLiteral("Deg_60")));  // left as shown
    }
};

}  // namespace bldcfg

BLDCFG_UI_TEST_MAIN(bldcfg::UnconfirmedTypingTest)
#include "UnconfirmedTypingTest.moc"
