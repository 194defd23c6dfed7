#include "ui/TrendPlot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>
#include <QToolTip>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

#include "ui/Application.h"
#include "ui/DocumentFile.h"
#include "ui/MessageBox.h"

namespace bldcfg {
namespace {

const QColor AlarmRed(255, 0, 0);
constexpr double MarkHeight = 0.04;         // on the hidden 0..1 axis
constexpr int MarkHoverPixels = 6;

struct TimeWindow {
    const char* text;
    double seconds;  // 0: every sample in the ring
};
constexpr TimeWindow TimeWindows[] = {{"10 s", 10}, {"1 min", 60}, {"10 min", 600},
                                  {QT_TRANSLATE_NOOP("bldcfg::TrendPlot", "全部"), 0}};
constexpr int InitialTimeWindow = 1;

// The largest key below `seconds`: QCPDataContainer::removeBefore also removes the key it is given.
double JustBefore(double seconds) { return std::nextafter(seconds, -std::numeric_limits<double>::infinity()); }

// The sample nearest to `seconds` in a ring that is not empty.
std::size_t NearestSample(const SampleRing& ring, double seconds) {
    const std::size_t after = ring.FirstAtOrAfter(seconds);
    if (after == ring.Size()) return after - 1;
    if (after > 0 && seconds - ring[after - 1].seconds < ring[after].seconds - seconds) return after - 1;
    return after;
}

// Bit i set for each of the AlarmFlags set in the sample.
std::uint16_t AlarmBitsOf(const ParameterImage& words) {
    std::uint16_t bits = 0;
    for (std::size_t i = 0; i < AlarmFlags.size(); ++i) {
        const ParameterInfo& flag = Parameter(AlarmFlags[i]);
        if (FieldValue(flag, words[flag.word])) bits |= static_cast<std::uint16_t>(1u << i);
    }
    return bits;
}

// The values of a graph with keys in [from, to].
std::optional<ValueRange> ScanValues(const QCPGraphDataContainer& data, double from, double to) {
    std::optional<ValueRange> range;
    for (auto point = data.findBegin(from, false), end = data.findEnd(to, false); point != end; ++point)
        Widen(range, {point->value, point->value});
    return range;
}

QString ClockText(std::chrono::system_clock::time_point time) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss.zzz"));
}

// Elapsed time as h:m:s; the time before monitoring started, left of the first sample while the
// run is shorter than the window, has no labels.
class ElapsedTicker : public QCPAxisTickerTime {
public:
    ElapsedTicker() { setTimeFormat(QStringLiteral("%h:%m:%s")); }

protected:
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar, int precision) override {
        return tick < 0 ? QString() : QCPAxisTickerTime::getTickLabel(tick, locale, formatChar, precision);
    }
};

}  // namespace

TrendPlot::TrendPlot(const SampleRing& ring, QWidget* parent) : QWidget(parent), ring_(ring) {
    BuildControls();
    BuildPlot();
    redrawTimer_.setSingleShot(true);
    connect(&redrawTimer_, &QTimer::timeout, this, Guarded([this] {
                if (isVisible()) Redraw();  // a hidden plot is drawn when shown again
            }));
    clockMs = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    chooseImageFile = [this] {
        return QFileDialog::getSaveFileName(this, tr("保存图片"), DefaultDocumentFile(QStringLiteral("png")),
                                            QStringLiteral("PNG (*.png)"));
    };
}

void TrendPlot::BuildControls() {
    auto* controls = new QHBoxLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < TrendChannelCount; ++i) {
        const TrendChannel& channel = TrendChannels[i];
        auto* box = new QCheckBox(CaptionName(channel.value), this);
        box->setObjectName(QStringLiteral("channelBox%1").arg(i));
        QPalette palette = box->palette();
        palette.setColor(QPalette::WindowText, channel.color);
        box->setPalette(palette);
        box->setChecked(channel.drawnAtStart);
        connect(box, &QCheckBox::toggled, this, Guarded([this, i](bool drawn) { DrawChannel(i, drawn); }));
        channelBoxes[i] = box;
        controls->addWidget(box);
    }
    controls->addStretch();

    timeWindowList = new QComboBox(this);
    timeWindowList->setObjectName(QStringLiteral("timeWindowList"));
    for (const TimeWindow& window : TimeWindows) timeWindowList->addItem(tr(window.text));
    timeWindowList->setCurrentIndex(InitialTimeWindow);
    // Choosing a window asks for the newest samples: back to the live edge.
    connect(timeWindowList, &QComboBox::activated, this, Guarded([this] {
                SetPaused(false);
                MarkChanged(false);
            }));
    controls->addWidget(timeWindowList);

    pauseButton = new QPushButton(tr("暂停"), this);
    pauseButton->setObjectName(QStringLiteral("pauseButton"));
    connect(pauseButton, &QPushButton::clicked, this, Guarded([this] { SetPaused(!paused_); }));
    controls->addWidget(pauseButton);

    saveImageButton = new QPushButton(tr("保存图片"), this);
    saveImageButton->setObjectName(QStringLiteral("saveImageButton"));
    connect(saveImageButton, &QPushButton::clicked, this, Guarded([this] { SaveImage(); }));
    controls->addWidget(saveImageButton);

    plot = new QCustomPlot(this);
    plot->setObjectName(QStringLiteral("plot"));
    cursorReadout = new QLabel(this);
    cursorReadout->setObjectName(QStringLiteral("cursorReadout"));
    cursorReadout->setTextFormat(Qt::PlainText);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(controls);
    layout->addWidget(plot, 1);
    layout->addWidget(cursorReadout);
}

void TrendPlot::BuildPlot() {
    QCPAxisRect* rect = plot->axisRect();
    plot->xAxis->setTicker(QSharedPointer<ElapsedTicker>::create());
    plot->yAxis->setLabel(tr("速度 (RPM)"));
    plot->yAxis2->setLabel(tr("电流 (A)"));
    voltageAxis_ = rect->addAxis(QCPAxis::atRight);
    voltageAxis_->setLabel(tr("电压 (V)"));
    markAxis_ = rect->addAxis(QCPAxis::atLeft);
    markAxis_->setVisible(false);
    markAxis_->setRange(0, 1);

    // The channels ticked only on occasion are drawn under the ones drawn at first: a noisy
    // voltage fitted to its own axis would otherwise cover the speeds.
    const QString occasional = QStringLiteral("occasional");
    plot->addLayer(occasional, plot->layer(QStringLiteral("main")), QCustomPlot::limBelow);
    for (std::size_t i = 0; i < TrendChannelCount; ++i) {
        const TrendChannel& channel = TrendChannels[i];
        QCPGraph* graph = plot->addGraph(plot->xAxis, AxisFor(channel.axis));
        graph->setName(CaptionName(channel.value));
        graph->setPen(QPen(channel.color, 1));
        graph->setVisible(channel.drawnAtStart);
        if (!channel.drawnAtStart) graph->setLayer(occasional);
        graphs_[i] = graph;
    }

    alarmMarks_ = plot->addGraph(plot->xAxis, markAxis_);
    alarmMarks_->setLineStyle(QCPGraph::lsNone);
    alarmMarks_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssTriangle, AlarmRed, AlarmRed, 9));

    cursorLine_ = new QCPItemStraightLine(plot);
    cursorLine_->setPen(QPen(Qt::gray, 1, Qt::DashLine));
    cursorLine_->setVisible(false);

    const QList<QCPAxis*> valueAxes = {plot->yAxis, plot->yAxis2, voltageAxis_};
    rect->setRangeDragAxes({plot->xAxis}, valueAxes);
    rect->setRangeZoomAxes({plot->xAxis}, valueAxes);
    // Plain lines: with thousands of points a pixel apart smoothing shows little and costs a fifth
    // of a redraw.
    plot->setNotAntialiasedElements(QCP::aePlottables);
    plot->setMouseTracking(true);
    connect(plot, &QCustomPlot::mouseMove, this, Guarded([this](QMouseEvent* event) { ShowCursor(event); }));
    ShowUsedAxes();
}

QCPAxis* TrendPlot::AxisFor(TrendAxis axis) const {
    switch (axis) {
        case TrendAxis::Speed: return plot->yAxis;
        case TrendAxis::Current: return plot->yAxis2;
        case TrendAxis::Voltage: return voltageAxis_;
    }
    return plot->yAxis;
}

void TrendPlot::FollowRing() {
    const std::size_t size = ring_.Size();
    // An empty ring, or one whose clock went back, holds a new run.
    if (size == 0 || (anyTaken_ && ring_[size - 1].seconds < newestTaken_)) Restart();
    if (size > 0) {
        const double after = std::nextafter(newestTaken_, std::numeric_limits<double>::infinity());
        Append(anyTaken_ ? ring_.FirstAtOrAfter(after) : 0);
        DropEvicted();
    }
    MarkChanged(true);
}

void TrendPlot::Restart() {
    for (std::size_t i = 0; i < TrendChannelCount; ++i) {
        graphs_[i]->data()->clear();
        valueIndexes_[i].Clear();
    }
    alarmMarks_->data()->clear();
    marks_.clear();
    cursorLine_->setVisible(false);
    cursorReadout->clear();
    anyTaken_ = false;
    lastStatus_ = 0;
}

void TrendPlot::Append(std::size_t first) {
    const std::size_t size = ring_.Size();
    if (first == size) return;
    QVector<QCPGraphData> points(static_cast<int>(size - first));
    for (std::size_t i = 0; i < TrendChannelCount; ++i) {
        if (!graphs_[i]->visible()) continue;
        for (std::size_t s = first; s < size; ++s) {
            const MonitorSample& sample = ring_[s];
            const double value = NumericValue(TrendChannels[i].value, sample.words);
            points[static_cast<int>(s - first)] = QCPGraphData(sample.seconds, value);
            valueIndexes_[i].Append(sample.seconds, value);
        }
        graphs_[i]->data()->add(points, true);
    }
    // A bit already set in the first sample of a run counts as risen: the operator sees it there.
    for (std::size_t s = first; s < size; ++s) {
        const std::uint16_t status = AlarmBitsOf(ring_[s].words);
        if (const std::uint16_t risen = status & ~lastStatus_) {
            marks_.push_back({ring_[s].seconds, risen});
            alarmMarks_->addData(ring_[s].seconds, MarkHeight);
        }
        lastStatus_ = status;
    }
    anyTaken_ = true;
    newestTaken_ = ring_[size - 1].seconds;
}

void TrendPlot::DropEvicted() {
    const double oldest = ring_[0].seconds;
    for (std::size_t i = 0; i < TrendChannelCount; ++i) {
        graphs_[i]->data()->removeBefore(JustBefore(oldest));
        valueIndexes_[i].DropBefore(oldest);
    }
    alarmMarks_->data()->removeBefore(JustBefore(oldest));
    while (!marks_.empty() && marks_.front().seconds < oldest) marks_.pop_front();
}

void TrendPlot::FillGraph(std::size_t channel) {
    QVector<QCPGraphData> points(static_cast<int>(ring_.Size()));
    valueIndexes_[channel].Clear();
    for (std::size_t s = 0; s < ring_.Size(); ++s) {
        const double value = NumericValue(TrendChannels[channel].value, ring_[s].words);
        points[static_cast<int>(s)] = QCPGraphData(ring_[s].seconds, value);
        valueIndexes_[channel].Append(ring_[s].seconds, value);
    }
    graphs_[channel]->data()->set(points, true);
}

void TrendPlot::DrawChannel(std::size_t channel, bool drawn) {
    graphs_[channel]->setVisible(drawn);
    if (drawn)
        FillGraph(channel);
    else {
        graphs_[channel]->data()->clear();  // a channel not drawn keeps no copy of the ring
        valueIndexes_[channel].Clear();
    }
    ShowUsedAxes();
    MarkChanged(false);
}

void TrendPlot::ShowUsedAxes() {
    for (QCPAxis* axis : {plot->yAxis, plot->yAxis2, voltageAxis_}) axis->setVisible(false);
    for (std::size_t i = 0; i < TrendChannelCount; ++i)
        if (graphs_[i]->visible()) AxisFor(TrendChannels[i].axis)->setVisible(true);
}

void TrendPlot::SetPaused(bool paused) {
    paused_ = paused;
    pauseButton->setText(paused ? tr("继续") : tr("暂停"));
    plot->setInteractions(paused ? QCP::iRangeDrag | QCP::iRangeZoom : QCP::Interactions());
    MarkChanged(false);
}

void TrendPlot::SaveImage() {
    const QString name = chooseImageFile();
    if (name.isEmpty()) return;
    if (!plot->savePng(name))
        ShowMessageBox(this, QMessageBox::Warning, tr("无法保存图片 %1").arg(QDir::toNativeSeparators(name)));
}

// At most one redraw a RedrawInterval. New samples are drawn as soon as the event loop is free,
// which is when the next read is on the line, so that a redraw seldom keeps a reply waiting;
// until they are due they wait for the samples that follow.
void TrendPlot::MarkChanged(bool newSamples) {
    changed_ = true;
    if (!isVisible()) return;  // drawn when shown
    const int interval = newSamples ? SampleRedrawInterval() : RedrawInterval;
    const qint64 since = lastRedrawMs_ ? clockMs() - *lastRedrawMs_ : interval;
    int wait = static_cast<int>(std::max<qint64>(interval - since, 0));
    if (newSamples && wait > 0) wait += RedrawInterval;
    if (!redrawTimer_.isActive() || redrawTimer_.remainingTime() > wait) redrawTimer_.start(wait);
}

// A long window moves by a pixel only when a pixel's time has passed: new samples are drawn
// twice a pixel, at least once a second.
int TrendPlot::SampleRedrawInterval() const {
    const double secondsPerPixel = plot->xAxis->range().size() / std::max(plot->axisRect()->width(), 1);
    return std::clamp(static_cast<int>(secondsPerPixel * 1000 / 2), RedrawInterval, LongestSampleRedrawInterval);
}

std::optional<int> TrendPlot::ScheduledRedraw() const {
    if (!redrawTimer_.isActive()) return std::nullopt;
    return redrawTimer_.interval();
}

void TrendPlot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (changed_) MarkChanged(false);
}

void TrendPlot::Redraw() {
    changed_ = false;
    redrawTimer_.stop();
    lastRedrawMs_ = clockMs();
    if (!paused_) FollowLiveEdge();
    plot->replot(QCustomPlot::rpImmediateRefresh);  // painted now, while the next read is on the line
}

void TrendPlot::FollowLiveEdge() {
    if (ring_.Size() == 0) return;
    const double newest = ring_[ring_.Size() - 1].seconds;
    double span = TimeWindows[timeWindowList->currentIndex()].seconds;
    if (span == 0) span = std::max(newest - ring_[0].seconds, 1.0);
    plot->xAxis->setRange(newest - span, newest);
    FitValueAxes();
}

// Each value axis spans what its drawn channels reach within the time window, with a margin.
void TrendPlot::FitValueAxes() {
    const QCPRange keys = plot->xAxis->range();
    for (QCPAxis* axis : {plot->yAxis, plot->yAxis2, voltageAxis_}) {
        std::optional<ValueRange> reach;
        for (std::size_t i = 0; i < TrendChannelCount; ++i) {
            if (!graphs_[i]->visible() || graphs_[i]->valueAxis() != axis) continue;
            const QCPGraphDataContainer& data = *graphs_[i]->data();
            const auto range = valueIndexes_[i].Within(keys.lower, keys.upper, [&](double from, double to) {
                return ScanValues(data, from, to);
            });
            if (range) Widen(reach, *range);
        }
        if (!reach) continue;
        const double size = reach->upper - reach->lower;
        const double margin = size > 0 ? size * 0.05 : std::max(std::abs(reach->upper) * 0.05, 1.0);
        axis->setRange(reach->lower - margin, reach->upper + margin);
    }
}

// The sample under the cursor as the parameter page writes it, and the names of the alarms that
// rose at a mark under the cursor.
void TrendPlot::ShowCursor(QMouseEvent* event) {
    // A margin around the plot keeps the half of a mark at its edge within reach.
    const QRect reach = plot->axisRect()->rect().adjusted(-MarkHoverPixels, 0, MarkHoverPixels, MarkHoverPixels);
    if (ring_.Size() == 0 || !reach.contains(event->pos())) {
        QToolTip::hideText();
        return;
    }
    const MonitorSample& sample = ring_[NearestSample(ring_, plot->xAxis->pixelToCoord(event->pos().x()))];
    cursorLine_->point1->setCoords(sample.seconds, 0);
    cursorLine_->point2->setCoords(sample.seconds, 1);
    cursorLine_->setVisible(true);

    QStringList parts{ClockText(sample.time)};
    for (std::size_t i = 0; i < TrendChannelCount; ++i)
        if (graphs_[i]->visible())
            parts << QStringLiteral("%1 %2").arg(CaptionName(TrendChannels[i].value),
                                                 QString::fromStdString(TextWithUnit(TrendChannels[i].value, sample.words)));
    cursorReadout->setText(parts.join(QStringLiteral("   ")));

    const double markY = markAxis_->coordToPixel(MarkHeight);
    const QString alarms = std::abs(event->pos().y() - markY) <= 2 * MarkHoverPixels ? AlarmsNear(event->pos().x()) : QString();
    if (alarms.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), alarms, plot);
    MarkChanged(false);
}

QString TrendPlot::AlarmsNear(int x) const {
    const double from = plot->xAxis->pixelToCoord(x - MarkHoverPixels);
    const double to = plot->xAxis->pixelToCoord(x + MarkHoverPixels);
    auto mark = std::lower_bound(marks_.begin(), marks_.end(), from,
                                 [](const AlarmMark& m, double seconds) { return m.seconds < seconds; });
    QStringList names;
    for (; mark != marks_.end() && mark->seconds <= to; ++mark)
        for (std::size_t bit = 0; bit < AlarmFlags.size(); ++bit)
            if (mark->risenBits & (1u << bit)) names << CaptionName(AlarmFlags[bit]);
    names.removeDuplicates();
    return names.join(QLatin1Char('\n'));
}

}  // namespace bldcfg
