#include <QTest>

#include "UiTestSupport.h"
#include "serial/QtReplyTimer.h"

namespace bldcfg {

// The reply timer over a QTimer. A restart shows as a remaining time back at the full period,
// a period that runs on as one at least a sleep shorter. Each check's threshold lies midway
// between the two, so that either outcome may take half a sleep longer than it should.
class ReplyTimerTest : public QObject {
    Q_OBJECT

    static constexpr int Long = 100000;
    static constexpr int Sleep = 1000;
    static constexpr int Midway = Long - Sleep / 2;  // above: a new period; below: the period ran on

private slots:
    void StartsOffAt150Milliseconds() {
        QtReplyTimer timer;
        QVERIFY(!timer.Enabled());
        QCOMPARE(timer.Interval(), 150);
    }

    void OnlyRealChangesStartANewPeriod() {
        QtReplyTimer timer;
        timer.SetInterval(Long);
        timer.SetEnabled(true);  // off to on: a new period
        QVERIFY(timer.RemainingTime() > Midway);

        QTest::qSleep(Sleep);
        timer.SetEnabled(true);
        timer.SetInterval(Long);
        QVERIFY(timer.RemainingTime() < Midway);

        timer.SetInterval(2 * Long);  // a new interval while running: a new period
        QVERIFY(timer.RemainingTime() > 2 * Long - Sleep / 2);

        timer.SetEnabled(false);
        QVERIFY(!timer.Enabled());
        timer.SetInterval(Long);  // while off: nothing runs
        QVERIFY(!timer.Enabled());
        timer.SetEnabled(true);
        QVERIFY(timer.RemainingTime() > Midway);
    }

    void ExpiriesRunTheHandlerWhileOn() {
        QtReplyTimer timer;
        int expiries = 0;
        timer.onExpired = [&] {
            if (++expiries == 3) timer.SetEnabled(false);
        };
        timer.SetInterval(1);
        timer.SetEnabled(true);
        QTRY_VERIFY(!timer.Enabled());
        QCOMPARE(expiries, 3);
    }
};

}  // namespace bldcfg

BLDCFG_UI_TEST_MAIN(bldcfg::ReplyTimerTest)
#include "ReplyTimerTest.moc"
