#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include <qcustomplot.h>

#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "UiTestSupport.h"
#include "params/Display.h"
#include "ui/TrendPlot.h"

namespace bldcfg {
namespace {

constexpr std::size_t AlarmMarksGraph = TrendChannelCount;  // drawn after the channels
constexpr std::size_t SilencesGraph = TrendChannelCount + 1;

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
    // The pixel row of a channel's newest value.
    double Row(std::size_t channel) const {
        const QCPGraph* graph = Graph(channel);
        return graph->valueAxis()->coordToPixel(graph->data()->at(graph->dataCount() - 1)->value);
    }
    void Wheel(QPointF at, Qt::KeyboardModifiers modifiers) {
        QWheelEvent wheel(at, plot.plot->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(plot.plot, &wheel);
    }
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

    // The driver answers for 10 s, is silent for 5 s with three kinds of faults, then answers again.
    void GapsBreakTheTracesAndSilencesAreShadedWithTheirReasons() {
        PlotFixture f;
        f.plot.SetPollingPeriod(1);
        for (int s = 0; s < 10; ++s) f.Push(Sample(s, 1000));
        f.plot.TakeMiss(10, {RowStatus::Kind::NoReply, 0});
        f.plot.TakeMiss(11, {RowStatus::Kind::Damaged, 0});
        f.plot.TakeMiss(12, {RowStatus::Kind::Exception, 2});
        f.plot.AdvanceTo(14);
        f.plot.Redraw();
        QCOMPARE(f.plot.plot->xAxis->range().upper, 14.0);  // the clock goes on while the driver is silent
        QCOMPARE(f.Graph(0)->dataCount(), 10);                // and nothing is drawn for it
        f.Hover(12, 150);
        QCOMPARE(QToolTip::text(), QStringLiteral("无应答\n应答损坏\n异常应答 02"));

        f.Push(Sample(15, 0));
        f.plot.Redraw();
        const QCPGraphDataContainer& trace = *f.Graph(0)->data();
        QCOMPARE(trace.size(), 12);  // both sides, and a break between
        QCOMPARE(trace.at(9)->key, 9.0);
        QVERIFY(std::isnan(trace.at(10)->value));
        QCOMPARE(trace.at(11)->key, 15.0);
        QCOMPARE(trace.at(11)->value, 0.0);
        const QCPGraphDataContainer& shade = *f.Graph(SilencesGraph)->data();
        QCOMPARE(shade.size(), 2);
        QCOMPARE(shade.at(0)->key, 9.0);
        QCOMPARE(shade.at(1)->key, 15.0);
        f.Hover(5, 150);
        QTRY_VERIFY(!QToolTip::isVisible());

        // Samples further apart than two periods, without a miss: a break, no shade.
        f.Push(Sample(18, 0));
        QVERIFY(std::isnan(f.Graph(0)->data()->at(12)->value));
        f.plot.Redraw();
        QCOMPARE(f.Graph(SilencesGraph)->dataCount(), 2);
        f.Hover(16.5, 150);
        QTRY_VERIFY(!QToolTip::isVisible());

        // A channel ticked later gets the same breaks.
        f.plot.channelBoxes[3]->setChecked(true);
        QCOMPARE(f.Graph(3)->dataCount(), f.Graph(0)->dataCount());
        QVERIFY(std::isnan(f.Graph(3)->data()->at(10)->value));
    }

    // Steady speeds and a steady current each keep their own height, and each box reads its value.
    void FlatChannelsStayVisibleAndTheBoxesReadTheirValues() {
        PlotFixture f;
        for (int s = 0; s < 10; ++s) {
            MonitorSample sample = Sample(s, 1000);
            sample.words[FeedbackSpeed] = 996;
            sample.words[FeedbackCurrent] = 87;  // 0.87 A
            f.Push(sample);
        }
        f.plot.Redraw();
        QVERIFY2(std::abs(f.Row(1) - f.Row(2)) > 50, qPrintable(QStringLiteral("%1 %2").arg(f.Row(1)).arg(f.Row(2))));
        QVERIFY(f.plot.plot->yAxis->range().lower == 0);  // speeds from zero
        QVERIFY(f.plot.plot->yAxis2->range().contains(0.87));
        const ImageDisplay shown = DisplayImage(f.ring[9].words);
        QCOMPARE(f.plot.channelBoxes[0]->text(), QStringLiteral("给定速度 ") + QString::fromStdString(shown.commandSpeed));
        QCOMPARE(f.plot.channelBoxes[1]->text(), QStringLiteral("反馈速度 ") + QString::fromStdString(shown.feedbackSpeed));
        QCOMPARE(f.plot.channelBoxes[2]->text(), QStringLiteral("反馈电流 0.87 A"));
        QVERIFY(f.plot.channelBoxes[1]->text().endsWith(QStringLiteral(" RPM")));
        QVERIFY(f.plot.channelBoxes[3]->text().startsWith(QStringLiteral("电源电压 ")));  // not ticked, still read
        // A new run has no values yet.
        f.ring.Clear();
        f.plot.FollowRing();
        f.plot.Redraw();
        QCOMPARE(f.plot.channelBoxes[1]->text(), QStringLiteral("反馈速度"));
    }

    void TheCursorReadoutLeaves() {
        PlotFixture f;
        for (int s = 0; s < 20; ++s) f.Push(Sample(s, 100));
        f.plot.Redraw();
        const std::pair<const char*, std::function<void()>> ways[] = {
            {"the mouse leaves", [&] {
                 QEvent leave(QEvent::Leave);
                 QApplication::sendEvent(f.plot.plot, &leave);
             }},
            {"继续", [&] {
                 f.plot.pauseButton->click();  // paused, the mouse staying on the plot
                 f.Hover(8, 100);
                 QVERIFY(!f.plot.cursorReadout->text().isEmpty());
                 f.plot.pauseButton->click();
             }},
            {"its channel unticked", [&] { f.plot.channelBoxes[2]->setChecked(false); }},
            {"a disconnect", [&] { f.plot.HideCursor(); }},
        };
        double at = 3;
        for (const auto& [name, leave] : ways) {
            f.Hover(at += 2, 100);  // a place of its own: the mouse may still be where the last left it
            QVERIFY2(!f.plot.cursorReadout->text().isEmpty(), name);
            leave();
            QVERIFY2(f.plot.cursorReadout->text().isEmpty(), name);
            f.plot.Redraw();
            const auto* line = static_cast<QCPItemStraightLine*>(f.plot.plot->item(0));
            QVERIFY2(!line->visible(), name);
        }
    }

    void TheWheelZoomsTimeAndCtrlTheValueAxisUnderTheMouse() {
        PlotFixture f;
        for (int s = 0; s < 100; ++s) f.Push(Sample(s, static_cast<std::uint16_t>(s * 10)));
        f.plot.Redraw();
        const QCPRange time = f.plot.plot->xAxis->range(), speed = f.plot.plot->yAxis->range(),
                       current = f.plot.plot->yAxis2->range();
        const QRect rect = f.plot.plot->axisRect()->rect();

        f.Wheel(rect.center(), Qt::NoModifier);  // while live: the view pauses
        QVERIFY(f.plot.IsPaused());
        QCOMPARE(f.plot.pauseButton->text(), QStringLiteral("继续"));
        QVERIFY(f.plot.plot->xAxis->range().size() < time.size());
        QCOMPARE(f.plot.plot->yAxis->range(), speed);
        QCOMPARE(f.plot.plot->yAxis2->range(), current);
        f.Push(Sample(100));
        f.plot.Redraw();
        QVERIFY(f.plot.plot->xAxis->range().upper < 100);  // stays where zoomed

        const QCPRange zoomed = f.plot.plot->xAxis->range();
        f.Wheel(QPointF(rect.left() + 20, rect.center().y()), Qt::ControlModifier);
        QVERIFY(f.plot.plot->yAxis->range().size() < speed.size());
        QCOMPARE(f.plot.plot->yAxis2->range(), current);
        QCOMPARE(f.plot.plot->xAxis->range(), zoomed);
        f.Wheel(QPointF(rect.right() - 20, rect.center().y()), Qt::ControlModifier);
        QVERIFY(f.plot.plot->yAxis2->range().size() < current.size());

        // Dragging while live pauses too, and moves the view.
        QTest::mouseClick(f.plot.pauseButton, Qt::LeftButton);
        f.plot.Redraw();
        QVERIFY(!f.plot.IsPaused());
        const QCPRange live = f.plot.plot->xAxis->range();
        QTest::mousePress(f.plot.plot, Qt::LeftButton, Qt::NoModifier, rect.center());
        QMouseEvent move(QEvent::MouseMove, QPointF(rect.center() + QPoint(60, 0)),
                         f.plot.plot->mapToGlobal(QPointF(rect.center() + QPoint(60, 0))), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(f.plot.plot, &move);
        QTest::mouseRelease(f.plot.plot, Qt::LeftButton, Qt::NoModifier, rect.center() + QPoint(60, 0));
        QVERIFY(f.plot.IsPaused());
        QVERIFY(f.plot.plot->xAxis->range().upper < live.upper);
    }

    void TimeWindowsAreNamedInTheWindowsLanguage() {
        PlotFixture f;
        QStringList names;
        for (int i = 0; i < f.plot.timeWindowList->count(); ++i) names << f.plot.timeWindowList->itemText(i);
        QCOMPARE(names, (QStringList{QStringLiteral("10 秒"), QStringLiteral("1 分钟"), QStringLiteral("10 分钟"),
                                     QStringLiteral("全部")}));
    }

    // The picture: the legend, the clock time of the view and the driver above the plot, and no cursor.
    void ThePictureNamesWhatItShowsAndLeavesTheCursorOut() {
        PlotFixture f;
        const QDateTime start(QDate(2026, 3, 4), QTime(8, 15, 0));
        for (int s = 0; s <= 30; ++s) {
            MonitorSample sample = Sample(s, 1000);
            sample.time = std::chrono::system_clock::time_point(std::chrono::milliseconds(start.addSecs(s).toMSecsSinceEpoch()));
            sample.words[ModelCode] = 0x0103;
            f.Push(sample);
        }
        f.plot.describeLine = [] { return QStringLiteral("串口 /dev/ttyUSB0   波特率 9600   终端号 1"); };
        f.plot.timeWindowList->setCurrentIndex(0);  // the last 10 s
        f.plot.Redraw();
        QCOMPARE(f.plot.ImageCaptions(),
                 (QStringList{QStringLiteral("2026-03-04 08:15:20 至 08:15:30"),
                              QStringLiteral("串口 /dev/ttyUSB0   波特率 9600   终端号 1   型号 0x0103")}));

        const QImage bare = f.plot.Picture();
        QVERIFY(bare.height() > f.plot.plot->height());
        // A stroke in each drawn channel's colour above the plot, none in an undrawn one's.
        const int header = bare.height() - f.plot.plot->height();
        const auto headerHolds = [&](const QColor& color) {
            for (int y = 0; y < header; ++y)
                for (int x = 0; x < bare.width(); ++x)
                    if (bare.pixelColor(x, y) == color) return true;
            return false;
        };
        for (std::size_t i = 0; i < TrendChannelCount; ++i)
            QCOMPARE(headerHolds(TrendChannels[i].color), TrendChannels[i].drawnAtStart);

        f.plot.pauseButton->click();
        f.Hover(25, 100);
        QVERIFY(!f.plot.cursorReadout->text().isEmpty());
        QCOMPARE(f.plot.Picture(), bare);
        QVERIFY(!f.plot.cursorReadout->text().isEmpty());  // the cursor stays on the screen

        QTemporaryDir dir;
        const QString name = dir.filePath(QStringLiteral("trend.png"));
        f.plot.chooseImageFile = [&] { return name; };
        QTest::mouseClick(f.plot.saveImageButton, Qt::LeftButton);
        QCOMPARE(QImage(name).convertToFormat(bare.format()), bare);
    }

    // A save never turns a pipe into a file.
    void APictureIsNotSavedOverAFifo() {
        testing::MessageCapture messages;
        PlotFixture f;
        f.Push(Sample(0, 100));
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("pipe.png"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        f.plot.chooseImageFile = [&] { return fifo; };
        QTest::mouseClick(f.plot.saveImageButton, Qt::LeftButton);
        QCOMPARE(messages.shown.size(), std::size_t{1});
        QVERIFY(messages.shown[0].text.startsWith(QStringLiteral("无法保存图片 ") + fifo));
        QVERIFY(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 1);  // no temporary left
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
        QVERIFY2(messages.shown[0].text.startsWith(QStringLiteral("无法保存图片 ") + unwritable + QStringLiteral("：")),
                 qPrintable(messages.shown[0].text));

        f.plot.chooseImageFile = [] { return QString(); };  // cancelled
        QTest::mouseClick(f.plot.saveImageButton, Qt::LeftButton);
        QCOMPARE(messages.shown.size(), std::size_t{1});
    }
};

}  // namespace bldcfg

BLDCFG_UI_TEST_MAIN(bldcfg::TrendPlotTest)
#include "TrendPlotTest.moc"
