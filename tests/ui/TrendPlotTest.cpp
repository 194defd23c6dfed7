#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include <qcustomplot.h>

#include <memory>
#include <optional>

#include "UiTestSupport.h"
#include "params/Display.h"
#include "ui/TrendPlot.h"

namespace bldcfg {
namespace {

constexpr std::size_t AlarmMarksGraph = TrendChannelCount;  // drawn after the channels

MonitorSample Sample(double seconds, std::uint16_t commandSpeed = 0, std::uint16_t status = 0) {
    MonitorSample sample{};
    sample.time = std::chrono::system_clock::now();
    sample.seconds = seconds;
    sample.words[CommandSpeed] = commandSpeed;
    sample.words[StatusWord] = status;
    return sample;
}

// A plot over its own ring, shown at a size where the axes have room.
struct PlotFixture {
    explicit PlotFixture(std::size_t capacity = 1000) : ring(capacity), plot(ring) {
        plot.resize(740, 380);
        plot.show();
    }
    void Push(const MonitorSample& sample) {
        ring.Push(sample);
        plot.FollowRing();
    }
    QCPGraph* Graph(std::size_t index) const { return plot.plot->graph(static_cast<int>(index)); }
    // Moves the mouse over the plot at a sample's time, `height` pixels above the foot of the plot.
    void Hover(double seconds, int height) {
        const QCPAxisRect* rect = plot.plot->axisRect();
        const QPoint at(qRound(plot.plot->xAxis->coordToPixel(seconds)), rect->bottom() - height);
        QTest::mouseMove(plot.plot, at);
    }

    SampleRing ring;
    TrendPlot plot;
};

}  // namespace

class TrendPlotTest : public QObject {
    Q_OBJECT

private slots:
    // Each drawn value is the one the parameter page writes for the same words.
    void PlottedValuesAgreeWithTheParameterPage() {
        PlotFixture f;
        for (QCheckBox* box : f.plot.channelBoxes) box->setChecked(true);
        MonitorSample sample = Sample(0.5, 2500);
        sample.words[FeedbackSpeed] = 65535;
        sample.words[FeedbackCurrent] = 0xFF38;  // -2.00 A
        sample.words[SupplyVoltage] = 2455;
        sample.words[AnalogInputVoltage] = 8192;  // 0.625 V: the display rounds the half away from zero
        sample.words[AdcOffset] = 32767;
        f.Push(sample);
        const ImageDisplay display = DisplayImage(sample.words);
        const std::string shown[] = {display.commandSpeed,  display.feedbackSpeed,      display.feedbackCurrent,
                                     display.supplyVoltage, display.analogInputVoltage, display.adcOffset};
        for (std::size_t i = 0; i < TrendChannelCount; ++i) {
            QCOMPARE(f.Graph(i)->dataCount(), 1);
            QCOMPARE(f.Graph(i)->name(), QString::fromUtf8(Parameter(TrendChannels[i].value).caption).chopped(1));
            const double drawn = f.Graph(i)->data()->at(0)->value;
            const QString text = QString::fromStdString(shown[i]);
            const QString number = text.section(QLatin1Char(' '), 0, 0);
            QVERIFY2(std::abs(drawn - number.toDouble()) <= 0.005 + 1e-9, qPrintable(text + " / " + QString::number(drawn)));
        }
        QCOMPARE(f.Graph(2)->data()->at(0)->value, -2.0);
    }

    void GraphsHoldWhatTheRingHolds() {
        PlotFixture f(5);
        for (int s = 0; s < 3; ++s) f.Push(Sample(s, 100));
        for (std::size_t i = 0; i < TrendChannelCount; ++i)
            QCOMPARE(f.Graph(i)->dataCount(), TrendChannels[i].drawnAtStart ? 3 : 0);

        for (int s = 3; s < 9; ++s) f.Push(Sample(s, 100));  // the ring keeps 4..8
        QCOMPARE(f.Graph(0)->dataCount(), 5);
        QCOMPARE(f.Graph(0)->data()->at(0)->key, 4.0);
        QCOMPARE(f.Graph(0)->data()->at(4)->key, 8.0);

        // Several samples between two calls are all taken in.
        f.ring.Push(Sample(9));
        f.ring.Push(Sample(10));
        f.plot.FollowRing();
        QCOMPARE(f.Graph(0)->dataCount(), 5);
        QCOMPARE(f.Graph(0)->data()->at(0)->key, 6.0);
        QCOMPARE(f.Graph(0)->data()->at(4)->key, 10.0);

        // A channel is filled from the ring when ticked and emptied when not.
        f.plot.channelBoxes[3]->setChecked(true);
        QCOMPARE(f.Graph(3)->dataCount(), 5);
        QVERIFY(f.Graph(3)->visible());
        f.plot.channelBoxes[2]->setChecked(false);
        QCOMPARE(f.Graph(2)->dataCount(), 0);
        QVERIFY(!f.plot.plot->yAxis2->visible());  // no channel in A is drawn
        f.Push(Sample(11));
        QCOMPARE(f.Graph(2)->dataCount(), 0);
        QCOMPARE(f.Graph(3)->dataCount(), 5);

        // A new run: the ring is cleared and its clock starts again.
        f.ring.Clear();
        f.plot.FollowRing();
        QCOMPARE(f.Graph(0)->dataCount(), 0);
        f.Push(Sample(0.01));
        QCOMPARE(f.Graph(0)->dataCount(), 1);
        QCOMPARE(f.Graph(0)->data()->at(0)->key, 0.01);
    }

    void TheViewFollowsTheNewestSampleInTheChosenWindow() {
        PlotFixture f;
        for (int s = 0; s < 120; ++s) f.Push(Sample(s, static_cast<std::uint16_t>(s < 100 ? 5000 : 1000)));
        struct Case {
            int window;
            QCPRange keys;
        };
        for (const Case& c : {Case{0, {109, 119}}, Case{1, {59, 119}}, Case{3, {0, 119}}}) {
            f.plot.timeWindowList->setCurrentIndex(c.window);
            f.plot.Redraw();
            QCOMPARE(f.plot.plot->xAxis->range().lower, c.keys.lower);
            QCOMPARE(f.plot.plot->xAxis->range().upper, c.keys.upper);
        }
        // The RPM axis spans the speeds within the window: 600 RPM in the last 10 s, up to 3000 before.
        f.plot.timeWindowList->setCurrentIndex(0);
        f.plot.Redraw();
        QVERIFY(f.plot.plot->yAxis->range().contains(600));
        QVERIFY(f.plot.plot->yAxis->range().upper < 1000);
        f.plot.timeWindowList->setCurrentIndex(3);
        f.plot.Redraw();
        QVERIFY(f.plot.plot->yAxis->range().contains(3000));
    }

    void PauseFreezesTheViewUntilContinued() {
        PlotFixture f;
        for (int s = 0; s < 100; ++s) f.Push(Sample(s, 1000));
        f.plot.Redraw();
        QTest::mouseClick(f.plot.pauseButton, Qt::LeftButton);
        QVERIFY(f.plot.IsPaused());
        QCOMPARE(f.plot.pauseButton->text(), QStringLiteral("继续"));
        QVERIFY(f.plot.plot->interactions().testFlag(QCP::iRangeZoom));
        QVERIFY(f.plot.plot->interactions().testFlag(QCP::iRangeDrag));

        const QCPRange frozen = f.plot.plot->xAxis->range();
        for (int s = 100; s < 110; ++s) f.Push(Sample(s, 1000));
        f.plot.Redraw();
        QCOMPARE(f.plot.plot->xAxis->range(), frozen);
        QCOMPARE(f.Graph(0)->dataCount(), 110);  // sampling goes on

        // The wheel zooms the time axis around the cursor.
        const QPointF centre = f.plot.plot->axisRect()->center();
        QWheelEvent wheel(centre, f.plot.plot->mapToGlobal(centre), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.plot.plot, &wheel);
        QVERIFY(f.plot.plot->xAxis->range().size() < frozen.size());

        QTest::mouseClick(f.plot.pauseButton, Qt::LeftButton);
        QCOMPARE(f.plot.pauseButton->text(), QStringLiteral("暂停"));
        QCOMPARE(f.plot.plot->interactions(), QCP::Interactions());
        f.plot.Redraw();
        QCOMPARE(f.plot.plot->xAxis->range().upper, 109.0);
        QCOMPARE(f.plot.plot->xAxis->range().size(), 60.0);
    }

    // Redraws wait for the timer, come once for a burst of samples, and never without a change.
    void RedrawsAreCappedAndOnlyForAChange() {
        PlotFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.plot));
        QSignalSpy replots(f.plot.plot, &QCustomPlot::afterReplot);
        for (int s = 0; s < 50; ++s) f.Push(Sample(s * 0.001));
        QCOMPARE(replots.count(), 0);
        QVERIFY(f.plot.ScheduledRedraw());
        QVERIFY(replots.wait(1000));
        QCOMPARE(replots.count(), 1);
        QVERIFY(!f.plot.ScheduledRedraw());  // nothing more to come

        // A second of samples every 5 ms on the plot's clock: a redraw is never due sooner than an
        // interval after the one before, comes as soon as it is due, and is never left out.
        qint64 now = 0;
        f.plot.clockMs = [&now] { return now; };
        f.plot.Redraw();
        const int before = replots.count();
        qint64 lastRedraw = now;
        double newest = 0;
        for (int s = 0; s < 200; ++s) {
            now += 5;
            newest = 0.1 + s * 0.005;
            f.Push(Sample(newest));
            const std::optional<int> wait = f.plot.ScheduledRedraw();
            QVERIFY(wait);
            QVERIFY2(now + *wait >= lastRedraw + TrendPlot::RedrawInterval, qPrintable(QString::number(now)));
            if (*wait == 0) {
                QVERIFY(replots.wait(1000));
                lastRedraw = now;
            }
        }
        QCOMPARE(replots.count() - before, 1000 / TrendPlot::RedrawInterval);
        QCOMPARE(f.plot.plot->xAxis->range().upper, newest);  // the last samples are drawn too

        // A hidden plot is drawn when it shows again.
        f.plot.hide();
        now += TrendPlot::RedrawInterval;
        f.Push(Sample(1));
        QVERIFY(!f.plot.ScheduledRedraw());
        f.plot.show();
        QVERIFY(replots.wait(1000));
        QCOMPARE(f.plot.plot->xAxis->range().upper, 1.0);
    }

    // In a window of ten minutes a pixel is about a second: new samples are drawn about twice a
    // second, where a short window draws them twenty times.
    void LongWindowsAreRedrawnLessOften() {
        PlotFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.plot));
        qint64 now = 0;
        f.plot.clockMs = [&now] { return now; };
        for (int s = 0; s < 700; ++s) f.ring.Push(Sample(s));
        f.plot.FollowRing();
        f.plot.timeWindowList->setCurrentIndex(2);
        f.plot.Redraw();
        QSignalSpy replots(f.plot.plot, &QCustomPlot::afterReplot);
        double newest = 0;
        for (int s = 1; s <= 200; ++s) {
            now += 5;
            newest = 700 + s * 0.005;
            f.Push(Sample(newest));
            const std::optional<int> wait = f.plot.ScheduledRedraw();
            QVERIFY(wait);
            if (*wait == 0) QVERIFY(replots.wait(1000));
        }
        QVERIFY2(replots.count() >= 1 && replots.count() <= 3, qPrintable(QString::number(replots.count())));
        QTRY_COMPARE_WITH_TIMEOUT(f.plot.plot->xAxis->range().upper, newest, 2000);
    }

    void AlarmMarksShowWhereABitRisesWithItsName() {
        PlotFixture f(6);
        const std::uint16_t statuses[] = {0x00, 0x01, 0x01, 0x00, 0x09, 0x49};
        for (int s = 0; s < 6; ++s) f.Push(Sample(s, 0, statuses[s]));
        f.plot.Redraw();
        QCPGraph* marks = f.Graph(AlarmMarksGraph);
        QCOMPARE(marks->dataCount(), 3);
        QCOMPARE(marks->data()->at(0)->key, 1.0);
        QCOMPARE(marks->data()->at(1)->key, 4.0);
        QCOMPARE(marks->data()->at(2)->key, 5.0);

        f.Hover(4, 8);
        QCOMPARE(QToolTip::text(), QStringLiteral("短路\n过流"));
        f.Hover(5, 8);
        QCOMPARE(QToolTip::text(), QStringLiteral("软件禁能"));
        f.Hover(5, 150);  // high above the marks
        QTRY_VERIFY(!QToolTip::isVisible());
        f.Hover(2.5, 8);
        QTest::qWait(50);
        QVERIFY(!QToolTip::isVisible());

        // Marks leave with their samples.
        f.Push(Sample(6, 0, 0x49));
        f.Push(Sample(7, 0, 0x49));
        QCOMPARE(marks->dataCount(), 2);
        QCOMPARE(marks->data()->at(0)->key, 4.0);
    }

    void TheCursorReadsTheSampleAsTheParameterPageWritesIt() {
        PlotFixture f;
        for (int s = 0; s < 20; ++s) f.Push(Sample(s, static_cast<std::uint16_t>(100 * s)));
        f.plot.Redraw();
        f.Hover(7.2, 100);
        const QString readout = f.plot.cursorReadout->text();
        QVERIFY2(readout.contains(QStringLiteral("给定速度 420 RPM")), qPrintable(readout));  // the sample at 7 s
        QVERIFY2(readout.contains(QStringLiteral("反馈电流 0.00 A")), qPrintable(readout));
        QVERIFY(!readout.contains(QStringLiteral("电源电压")));  // not drawn
    }

    void SavesThePlotAsPng() {
        testing::MessageCapture messages;
        PlotFixture f;
        f.Push(Sample(0, 100));
        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("trend.png"));
        f.plot.chooseImageFile = [&] { return name; };
        QTest::mouseClick(f.plot.saveImageButton, Qt::LeftButton);
        QFile file(name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(8), QByteArray("\x89PNG\r\n\x1a\n"));
        QVERIFY(messages.shown.empty());

        const QString unwritable = dir.filePath(QStringLiteral("missing/trend.png"));
        f.plot.chooseImageFile = [&] { return unwritable; };
        QTest::mouseClick(f.plot.saveImageButton, Qt::LeftButton);
        QCOMPARE(messages.shown.size(), std::size_t{1});
        QCOMPARE(messages.shown[0].text, QStringLiteral("无法保存图片 ") + unwritable);

        f.plot.chooseImageFile = [] { return QString(); };  // cancelled
        QTest::mouseClick(f.plot.saveImageButton, Qt::LeftButton);
        QCOMPARE(messages.shown.size(), std::size_t{1});
    }
};

}  // namespace bldcfg

BLDCFG_UI_TEST_MAIN(bldcfg::TrendPlotTest)
#include "TrendPlotTest.moc"
