#include "ui/TrendPlot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QBuffer>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStringList>
#include <QToolTip>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <filesystem>
#include <limits>
#include <string_view>

#include "ops/files/WholeFileSave.h"
#include "ops/monitoring/ValueAxisScale.h"
#include "ui/Application.h"
#include "ui/DocumentFile.h"
#include "ui/MessageBox.h"
#include "ui/TranslatedText.h"

namespace bldcfg {
namespace {

const QColor AlarmRed(255, 0, 0);
constexpr double MarkHeight = 0.04;         // on the hidden 0..1 axis
constexpr int MarkHoverPixels = 6;

struct TimeWindow {
    const char* text;
    double seconds;  // 0: every sample in the ring
};
constexpr TimeWindow TimeWindows[] = {{QT_TRANSLATE_NOOP("bldcfg::TrendPlot", "10 秒"), 10},
                                     {QT_TRANSLATE_NOOP("bldcfg::TrendPlot", "1 分钟"), 60},
                                     {QT_TRANSLATE_NOOP("bldcfg::TrendPlot", "10 分钟"), 600},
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

// The values of a graph with keys in [from, to]; a break has none.
std::optional<ValueRange> ScanValues(const QCPGraphDataContainer& data, double from, double to) {
    std::optional<ValueRange> range;
    for (auto point = data.findBegin(from, false), end = data.findEnd(to, false); point != end; ++point)
        if (!std::isnan(point->value)) Widen(range, {point->value, point->value});
    return range;
}

const ValueAxisScale& ScaleOf(TrendAxis axis) {
    switch (axis) {
        case TrendAxis::Speed: return SpeedScale;
        case TrendAxis::Current: return CurrentScale;
        case TrendAxis::Voltage: return VoltageScale;
    }
    return SpeedScale;
}

QDateTime ClockTime(std::chrono::system_clock::time_point time) {
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

QString ClockText(std::chrono::system_clock::time_point time) {
    return ClockTime(time).toString(QStringLiteral("HH:mm:ss.zzz"));
}

const QColor SilenceGrey(128, 128, 128, 48);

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
    // The boxes in two rows of three above the plot, each as wide as its caption with a long
    // value, so that the live values move neither the boxes nor the plot.
    auto* controls = new QGridLayout;
    controls->setContentsMargins(0, 0, 0, 0);
    const ParameterImage zero{};
    for (std::size_t i = 0; i < TrendChannelCount; ++i) {
        const TrendChannel& channel = TrendChannels[i];
        auto* box = new QCheckBox(CaptionName(channel.value) + QStringLiteral(" -0000") +
                                      QString::fromStdString(TextWithUnit(channel.value, zero)),
                                  this);
        box->setMinimumWidth(box->sizeHint().width());
        box->setText(CaptionName(channel.value));
        box->setObjectName(QStringLiteral("channelBox%1").arg(i));
        QPalette palette = box->palette();
        palette.setColor(QPalette::WindowText, channel.color);
        box->setPalette(palette);
        box->setChecked(channel.drawnAtStart);
        connect(box, &QCheckBox::toggled, this, Guarded([this, i](bool drawn) {
                    DrawChannel(i, drawn);
                    emit DrawnChannelsChanged();
                }));
        channelBoxes[i] = box;
        controls->addWidget(box, static_cast<int>(i / 3), static_cast<int>(i % 3));
    }
    controls->setColumnStretch(3, 1);

    timeWindowList = new QComboBox(this);
    timeWindowList->setObjectName(QStringLiteral("timeWindowList"));
    for (const TimeWindow& window : TimeWindows) timeWindowList->addItem(tr(window.text));
    timeWindowList->setCurrentIndex(InitialTimeWindow);
    // Choosing a window asks for the newest samples: back to the live edge.
    connect(timeWindowList, &QComboBox::activated, this, Guarded([this] {
                SetPaused(false);
                MarkChanged(false);
            }));

    pauseButton = new QPushButton(tr("暂停"), this);
    pauseButton->setObjectName(QStringLiteral("pauseButton"));
    connect(pauseButton, &QPushButton::clicked, this, Guarded([this] { SetPaused(!paused_); }));

    saveImageButton = new QPushButton(tr("保存图片"), this);
    saveImageButton->setObjectName(QStringLiteral("saveImageButton"));
    connect(saveImageButton, &QPushButton::clicked, this, Guarded([this] { SaveImage(); }));

    plot = new QCustomPlot(this);
    plot->setObjectName(QStringLiteral("plot"));
    cursorReadout = new QLabel(this);
    cursorReadout->setObjectName(QStringLiteral("cursorReadout"));
    cursorReadout->setTextFormat(Qt::PlainText);
    cursorReadout->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);  // a long reading never widens the page

    // Under the plot: what the cursor reads, and how the view moves.
    auto* viewControls = new QHBoxLayout;
    viewControls->setContentsMargins(0, 0, 0, 0);
    viewControls->addWidget(cursorReadout, 1);
    viewControls->addWidget(timeWindowList);
    viewControls->addWidget(pauseButton);
    viewControls->addWidget(saveImageButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(controls);
    layout->addWidget(plot, 1);
    layout->addLayout(viewControls);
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
    alarmMarks_->removeFromLegend();

    // Silent stretches lie under every trace.
    const QString silences = QStringLiteral("silences");
    plot->addLayer(silences, plot->layer(occasional), QCustomPlot::limBelow);
    silences_ = plot->addGraph(plot->xAxis, markAxis_);
    silences_->setLayer(silences);
    silences_->setLineStyle(QCPGraph::lsStepLeft);
    silences_->setPen(Qt::NoPen);
    silences_->setBrush(SilenceGrey);
    silences_->removeFromLegend();

    cursorLine_ = new QCPItemStraightLine(plot);
    cursorLine_->setPen(QPen(Qt::gray, 1, Qt::DashLine));
    cursorLine_->setVisible(false);

    // Dragging moves every trace with the mouse; the wheel zooms time only, and with Ctrl the
    // value axis under the mouse (eventFilter). Either leaves the live edge: the view pauses.
    rect->setRangeDragAxes({plot->xAxis}, {plot->yAxis, plot->yAxis2, voltageAxis_});
    rect->setRangeZoomAxes({plot->xAxis}, {});
    plot->setInteractions(QCP::iRangeDrag | QCP::iRangeZoom);
    connect(plot, &QCustomPlot::mouseWheel, this, Guarded([this] { SetPaused(true); }));
    // Plain lines: with thousands of points a pixel apart smoothing shows little and costs a fifth
    // of a redraw.
    plot->setNotAntialiasedElements(QCP::aePlottables);
    plot->setMouseTracking(true);
    plot->installEventFilter(this);
    connect(plot, &QCustomPlot::mouseMove, this, Guarded([this](QMouseEvent* event) {
                if (event->buttons() & Qt::LeftButton) SetPaused(true);  // a drag begins
                ShowCursor(event);
            }));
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
    gaps_.Clear();
    gaps_.SetPeriod(periodSeconds_);
    silencesChanged_ = true;
    HideCursor();
    anyTaken_ = false;
    liveEdge_ = 0;
    lastStatus_ = 0;
}

void TrendPlot::Append(std::size_t first) {
    const std::size_t size = ring_.Size();
    if (first == size) return;
    for (std::size_t s = first; s < size; ++s) {
        if (gaps_.Silent()) silencesChanged_ = true;  // the sample ends the silent stretch
        gaps_.TakeSample(ring_[s].seconds);
    }
    for (std::size_t i = 0; i < TrendChannelCount; ++i)
        if (graphs_[i]->visible()) AddTrace(i, first);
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
    liveEdge_ = std::max(liveEdge_, newestTaken_);
}

// The channel's points of the samples from `first` on, with the breaks among them.
void TrendPlot::AddTrace(std::size_t channel, std::size_t first) {
    const ParameterId value = TrendChannels[channel].value;
    ValueRangeIndex& index = valueIndexes_[channel];
    QVector<QCPGraphData> points;
    points.reserve(static_cast<int>(ring_.Size() - first));
    TraceOf(
        ring_, first, gaps_.Breaks(),
        [value, word = Parameter(value).word](const MonitorSample& sample) {
            return sample.Read(word) ? NumericValue(value, sample.words) : std::numeric_limits<double>::quiet_NaN();
        },
        [&](double key, double drawn) {
            points.append(QCPGraphData(key, drawn));
            if (!std::isnan(drawn)) index.Append(key, drawn);
        });
    graphs_[channel]->data()->add(points, true);
}

void TrendPlot::DropEvicted() {
    const double oldest = ring_[0].seconds;
    for (std::size_t i = 0; i < TrendChannelCount; ++i) {
        graphs_[i]->data()->removeBefore(JustBefore(oldest));
        valueIndexes_[i].DropBefore(oldest);
    }
    alarmMarks_->data()->removeBefore(JustBefore(oldest));
    while (!marks_.empty() && marks_.front().seconds < oldest) marks_.pop_front();
    const std::size_t stretches = gaps_.Stretches().size();
    gaps_.DropBefore(oldest);
    if (gaps_.Stretches().size() != stretches) silencesChanged_ = true;
}

void TrendPlot::DrawChannel(std::size_t channel, bool drawn) {
    graphs_[channel]->setVisible(drawn);
    graphs_[channel]->data()->clear();  // a channel not drawn keeps no copy of the ring
    valueIndexes_[channel].Clear();
    if (drawn)
        AddTrace(channel, 0);
    else
        HideCursor();  // its value would stay in the readout
    ShowUsedAxes();
    MarkChanged(false);
}

std::vector<ParameterId> TrendPlot::DrawnValues() const {
    std::vector<ParameterId> values;
    for (std::size_t i = 0; i < TrendChannelCount; ++i)
        if (channelBoxes[i]->isChecked()) values.push_back(TrendChannels[i].value);
    return values;
}

void TrendPlot::ShowUsedAxes() {
    for (QCPAxis* axis : {plot->yAxis, plot->yAxis2, voltageAxis_}) axis->setVisible(false);
    for (std::size_t i = 0; i < TrendChannelCount; ++i)
        if (graphs_[i]->visible()) AxisFor(TrendChannels[i].axis)->setVisible(true);
}

void TrendPlot::SetPollingPeriod(double seconds) {
    periodSeconds_ = seconds;
    gaps_.SetPeriod(seconds);
}

void TrendPlot::TakeMiss(double seconds, const RowStatus& reason) {
    gaps_.TakeMiss(seconds, reason);
    silencesChanged_ = true;
    AdvanceTo(seconds);
    MarkChanged(true);
}

void TrendPlot::AdvanceTo(double seconds) {
    if (seconds <= liveEdge_) return;
    liveEdge_ = seconds;
    gaps_.AdvanceTo(seconds);
    if (gaps_.Silent()) silencesChanged_ = true;
    // Arriving samples move the view; without them it moves from here, once they are overdue.
    if (gaps_.Silent() || seconds - newestTaken_ > TraceGaps::GapPeriods * periodSeconds_) MarkChanged(true);
}

void TrendPlot::SetPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    pauseButton->setText(paused ? tr("继续") : tr("暂停"));
    if (!paused) HideCursor();  // the view jumps to the newest samples, away from the one read
    MarkChanged(false);
}

void TrendPlot::HideCursor() {
    QToolTip::hideText();
    if (!cursorLine_->visible() && cursorReadout->text().isEmpty()) return;
    cursorLine_->setVisible(false);
    cursorReadout->clear();
    MarkChanged(false);
}

QStringList TrendPlot::ImageCaptions() const {
    QStringList captions;
    if (ring_.Size() > 0) {
        // The clock time at either edge of the view, from the sample nearest to it.
        const auto clockAt = [this](double seconds) {
            const MonitorSample& sample = ring_[NearestSample(ring_, seconds)];
            return ClockTime(sample.time).addMSecs(std::llround((seconds - sample.seconds) * 1000));
        };
        const QCPRange keys = plot->xAxis->range();
        const QDateTime from = clockAt(std::max(keys.lower, ring_[0].seconds));
        const QDateTime to = clockAt(std::min(keys.upper, liveEdge_));
        const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
        captions << tr("%1 至 %2").arg(from.toString(format),
                                       to.toString(to.date() == from.date() ? QStringLiteral("HH:mm:ss") : format));
    }
    QString driver = describeLine ? describeLine() : QString();
    if (ring_.Size() > 0) {
        const std::uint16_t model = ring_[ring_.Size() - 1].words[ModelCode];
        driver += (driver.isEmpty() ? QString() : QStringLiteral("   ")) +
                  tr("型号 0x%1").arg(QString::number(model, 16).rightJustified(4, QLatin1Char('0')).toUpper());
    }
    if (!driver.isEmpty()) captions << driver;
    return captions;
}

QImage TrendPlot::Picture() {
    const bool cursorShown = cursorLine_->visible();
    cursorLine_->setVisible(false);
    const QPixmap drawn = plot->toPixmap();
    cursorLine_->setVisible(cursorShown);

    const QFontMetrics metrics(font());
    const int line = metrics.height() + 4;
    const int margin = 8;
    const QStringList captions = ImageCaptions();
    const int header = margin + line * (1 + static_cast<int>(captions.size()));
    QImage picture(drawn.width(), header + drawn.height(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setFont(font());
    // The legend: each drawn channel's name after a stroke of its pen.
    int x = margin;
    const int legendBaseline = margin + metrics.ascent();
    for (std::size_t i = 0; i < TrendChannelCount; ++i) {
        if (!graphs_[i]->visible()) continue;
        const int middle = margin + metrics.height() / 2;
        painter.setPen(QPen(TrendChannels[i].color, 3));
        painter.drawLine(x, middle, x + 24, middle);
        painter.setPen(Qt::black);
        const QString name = CaptionName(TrendChannels[i].value);
        painter.drawText(x + 30, legendBaseline, name);
        x += 30 + metrics.horizontalAdvance(name) + 2 * margin;
    }
    painter.setPen(Qt::black);
    for (qsizetype i = 0; i < captions.size(); ++i)
        painter.drawText(margin, legendBaseline + line * static_cast<int>(i + 1), captions[i]);
    painter.drawPixmap(0, header, drawn);
    return picture;
}

void TrendPlot::SaveImage() {
    const QString name = chooseImageFile();
    if (name.isEmpty()) return;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    Picture().save(&buffer, "PNG");
    const FileResult saved =
        SaveWholeFile(std::filesystem::path(name.toStdU16String()), std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
    if (!saved.ok)
        ShowMessageBox(this, QMessageBox::Warning,
                       tr("无法保存图片 %1：%2").arg(QDir::toNativeSeparators(name), Translated(ReasonText(saved))));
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
    if (silencesChanged_) ShowSilences();
    ShowLiveValues();
    plot->replot(QCustomPlot::rpImmediateRefresh);  // painted now, while the next read is on the line
}

// The newest time heard at the right edge: the newest sample, or the run's clock while the
// driver is silent.
void TrendPlot::FollowLiveEdge() {
    if (ring_.Size() == 0 && gaps_.Stretches().empty()) return;
    const double oldest = ring_.Size() > 0 ? ring_[0].seconds : 0;
    double span = TimeWindows[timeWindowList->currentIndex()].seconds;
    if (span == 0) span = std::max(liveEdge_ - oldest, 1.0);
    plot->xAxis->setRange(liveEdge_ - span, liveEdge_);
    FitValueAxes();
}

void TrendPlot::ShowSilences() {
    silencesChanged_ = false;
    QVector<QCPGraphData> points;
    for (const SilentStretch& stretch : gaps_.Stretches())
        points << QCPGraphData(stretch.from, 1) << QCPGraphData(stretch.to, 0);
    silences_->data()->set(points, true);
}

// Each box reads its channel's newest value as the parameter page writes it.
void TrendPlot::ShowLiveValues() {
    for (std::size_t i = 0; i < TrendChannelCount; ++i) {
        const ParameterId value = TrendChannels[i].value;
        QString text = CaptionName(value);
        if (ring_.Size() > 0 && ring_[ring_.Size() - 1].Read(Parameter(value).word))
            text += QLatin1Char(' ') + QString::fromStdString(TextWithUnit(value, ring_[ring_.Size() - 1].words));
        if (channelBoxes[i]->text() != text) channelBoxes[i]->setText(text);
    }
}

// Each value axis spans what its drawn channels reach within the time window, as ValueAxisScale
// chooses for its unit.
void TrendPlot::FitValueAxes() {
    const QCPRange keys = plot->xAxis->range();
    for (const TrendAxis unit : {TrendAxis::Speed, TrendAxis::Current, TrendAxis::Voltage}) {
        QCPAxis* axis = AxisFor(unit);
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
        const AxisSpan span = ChooseAxisSpan({reach->lower, reach->upper}, ScaleOf(unit));
        axis->setRange(span.lower, span.upper);
    }
}

// The sample under the cursor as the parameter page writes it, and the names of the alarms that
// rose at a mark under the cursor.
void TrendPlot::ShowCursor(QMouseEvent* event) {
    // A margin around the plot keeps the half of a mark at its edge within reach.
    const QRect reach = plot->axisRect()->rect().adjusted(-MarkHoverPixels, 0, MarkHoverPixels, MarkHoverPixels);
    if (ring_.Size() == 0 || !reach.contains(event->pos())) {
        HideCursor();
        return;
    }
    const MonitorSample& sample = ring_[NearestSample(ring_, plot->xAxis->pixelToCoord(event->pos().x()))];
    cursorLine_->point1->setCoords(sample.seconds, 0);
    cursorLine_->point2->setCoords(sample.seconds, 1);
    cursorLine_->setVisible(true);

    QStringList parts{ClockText(sample.time)};
    for (std::size_t i = 0; i < TrendChannelCount; ++i)
        if (graphs_[i]->visible() && sample.Read(Parameter(TrendChannels[i].value).word))
            parts << QStringLiteral("%1 %2").arg(CaptionName(TrendChannels[i].value),
                                                 QString::fromStdString(TextWithUnit(TrendChannels[i].value, sample.words)));
    cursorReadout->setText(parts.join(QStringLiteral("   ")));

    const double markY = markAxis_->coordToPixel(MarkHeight);
    QStringList hints;
    if (std::abs(event->pos().y() - markY) <= 2 * MarkHoverPixels) hints << AlarmsNear(event->pos().x());
    hints << SilenceAt(event->pos().x());
    hints.removeAll(QString());
    if (hints.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPosition().toPoint(), hints.join(QLatin1Char('\n')), plot);
    MarkChanged(false);
}

// Why the driver was silent at the cursor.
QString TrendPlot::SilenceAt(int x) const {
    const SilentStretch* stretch = gaps_.StretchAt(plot->xAxis->pixelToCoord(x));
    if (!stretch) return {};
    QStringList reasons;
    for (const RowStatus& reason : stretch->reasons) reasons << MissText(reason);
    return reasons.join(QLatin1Char('\n'));
}

QString TrendPlot::MissText(const RowStatus& reason) {
    switch (reason.kind) {
        case RowStatus::Kind::Damaged: return tr("应答损坏");
        case RowStatus::Kind::Exception:
            return tr("异常应答 %1").arg(reason.exceptionCode, 2, 16, QLatin1Char('0')).toUpper();
        case RowStatus::Kind::Ok:
        case RowStatus::Kind::NoReply:
        case RowStatus::Kind::Reconnected: break;
    }
    return tr("无应答");
}

bool TrendPlot::eventFilter(QObject* watched, QEvent* event) {
    if (watched == plot && event->type() == QEvent::Leave) HideCursor();
    if (watched == plot && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            ZoomValueAxis(*wheel);
            return true;  // not the time axis too
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The axis drawn on the mouse's side: the speeds in the left half, the current (or, without it,
// the voltages) in the right, and over the right margin the axis there.
QCPAxis* TrendPlot::ValueAxisAt(int x) const {
    const QRect rect = plot->axisRect()->rect();
    if (x < rect.center().x()) return plot->yAxis->visible() ? plot->yAxis : nullptr;
    QCPAxis* chosen = nullptr;
    for (QCPAxis* axis : {plot->yAxis2, voltageAxis_})
        if (axis->visible() && (!chosen || x - rect.right() >= axis->offset())) chosen = axis;
    return chosen;
}

void TrendPlot::ZoomValueAxis(const QWheelEvent& wheel) {
    QCPAxis* axis = ValueAxisAt(qRound(wheel.position().x()));
    if (!axis) return;
    SetPaused(true);
    const double steps = wheel.angleDelta().y() / 120.0;
    axis->scaleRange(std::pow(plot->axisRect()->rangeZoomFactor(Qt::Vertical), steps),
                     axis->pixelToCoord(wheel.position().y()));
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
