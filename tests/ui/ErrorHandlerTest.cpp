/*
 * Exceptions that escape an event handler must end up as critical message boxes while event
 * delivery keeps going. ThrowingWidget answers one event type by calling whatever handler the test
 * has set. The first test swaps that handler for each case and sends the event directly, then
 * posts one through the event loop. The second test wraps a click slot in Guarded and clicks
 * twice: only the first click throws, and the second must still run.
 */
#include <QEvent>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

#include "UiTestSupport.h"
#include "serial/SerialPort.h"
#include "params/Conversions.h"

namespace bldcfg {
namespace {

// A widget whose handler of one event type throws whatever the test hands it.
class ThrowingWidget : public QWidget {
public:
    // QEvent::User cannot clash with Qt's own event types.
    static constexpr QEvent::Type Throw = QEvent::User;
    std::function<void()> handler;
    int delivered = 0;

    bool event(QEvent* e) override {
        if (e->type() != Throw) return QWidget::event(e);
        // The count goes up before the handler runs, so a delivery that throws is still counted.
        ++delivered;
        handler();
        return true;
    }
};

}  // namespace

// The default error handler: an exception escaping an event handler is shown, and the program
// goes on.
class ErrorHandlerTest : public QObject {
    Q_OBJECT

private slots:
    void EscapingExceptionsAreShownAndEventsGoOn() {
        testing::MessageCapture messages;
        ThrowingWidget widget;
        struct Case {
            std::function<void()> raise;
            QString message;
        };
        // The shown text is the exception's message, except in two cases: the port error is
        // reworded with its port name, and a thrown non-exception value becomes "Unknown
        // exception".
        const Case cases[] = {
            {[] { throw ConversionError("'x' is not a valid integer value"); }, "'x' is not a valid integer value"},
            // A port's error in the window's words.
            {[] { throw SerialPortError(SerialPortError::Reason::Busy, "Error opening serial port COM3: busy", "COM3"); },
             "无法打开串口 COM3: 串口正被另一个程序使用"},
            {[] { throw std::out_of_range("串口错误"); }, "串口错误"},
            {[] { throw 42; }, "Unknown exception"},
        };
        for (const Case& c : cases) {
            widget.handler = c.raise;
            QEvent sent(ThrowingWidget::Throw);
            QCoreApplication::sendEvent(&widget, &sent);
            // back() reads the newest box, so each case checks only its own message.
            QCOMPARE(messages.shown.back().text, c.message);
            QCOMPARE(messages.shown.back().icon, QMessageBox::Critical);
        }
        // A posted event takes the event loop's road; the loop survives it.
        widget.handler = [] { throw std::runtime_error("posted"); };
        QCoreApplication::postEvent(&widget, new QEvent(ThrowingWidget::Throw));
        // QTRY_COMPARE spins the event loop until the posted event has been delivered and
        // reported.
        QTRY_COMPARE(messages.shown.back().text, QStringLiteral("posted"));

        widget.handler = [] {};
        QEvent quiet(ThrowingWidget::Throw);
        QCoreApplication::sendEvent(&widget, &quiet);
        // Six deliveries: the four sent cases, the posted one and this quiet one.
        QCOMPARE(widget.delivered, 6);
        // Five boxes, because the quiet handler throws nothing.
        QCOMPARE(messages.shown.size(), 5u);
    }

    void GuardedHandlerReportsWhereItThrows() {
        testing::MessageCapture messages;
        QPushButton button;
        int clicks = 0;
        QObject::connect(&button, &QPushButton::clicked, &button, Guarded([&] {
                             if (++clicks == 1) throw ConversionError("'' is not a valid integer value");
                         }));
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QCOMPARE(messages.shown.size(), 1u);
        QCOMPARE(messages.shown[0].text, QStringLiteral("'' is not a valid integer value"));
        // The button must not stay pressed after its clicked slot threw.
        QVERIFY(!button.isDown());
    }
};

}  // namespace bldcfg

BLDCFG_UI_TEST_MAIN(bldcfg::ErrorHandlerTest)
#include "ErrorHandlerTest.moc"
