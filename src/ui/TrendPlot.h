#pragma once
// The trend plot of the monitor: the chosen channels of the samples in the ring over time, alarm
// marks where a StatusWord bit rises, a time window that follows the run's clock, a pause in
// which the operator zooms, pans and reads values at the cursor, and saving the plot as PNG.
// The graphs hold the values of the samples still in the ring, no more: each redraw follows the
// ring, and a channel that is not drawn holds nothing. A trace breaks where reads were missed
// (TraceGaps), and the stretch in which the driver was silent is shaded, with why on hover.

#include <QImage>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "ops/monitoring/SampleRing.h"
#include "ops/monitoring/TraceGaps.h"
#include "ui/TrendChannels.h"
#include "ui/ValueRangeIndex.h"

class QCheckBox;
class QComboBox;
class QCPAxis;
class QCPGraph;
class QCPItemStraightLine;
class QCustomPlot;
class QLabel;
class QMouseEvent;
class QPushButton;
class QWheelEvent;

namespace bldcfg {

class TrendPlot : public QWidget {
    Q_OBJECT

public:
    explicit TrendPlot(const SampleRing& ring, QWidget* parent = nullptr);

    // Takes in what the ring gained and lost since the last call; call after each Push and after
    // Clear. The plot is drawn again later, at most once a RedrawInterval.
    void FollowRing();
    // Moves the view to the live edge unless paused, and replots.
    void Redraw();

    // The longest step between two samples while every read is answered; a step longer than two
    // of these breaks the traces.
    void SetPollingPeriod(double seconds);
    // A read without a good reply, `seconds` into the run: the traces break, and the stretch
    // without replies is shaded until the next sample.
    void TakeMiss(double seconds, const RowStatus& reason);
    // The run's clock while monitoring: the time axis goes on while the driver is silent.
    void AdvanceTo(double seconds);
    // The line under the cursor and its readout go, as when the mouse leaves the plot.
    void HideCursor();

    // The plot as saved: the channels' names in their colours, the clock time of the first and
    // last sample in view and the driver (ImageCaptions) above the plot, without the cursor.
    QImage Picture();
    QStringList ImageCaptions() const;

    bool IsPaused() const { return paused_; }
    // The values of the channels ticked.
    std::vector<ParameterId> DrawnValues() const;

    static constexpr int RedrawInterval = 50;  // ms: about 20 redraws a second at most
    static constexpr int LongestSampleRedrawInterval = 1000;  // ms, for the longest windows

    QCustomPlot* plot;
    std::array<QCheckBox*, TrendChannelCount> channelBoxes{};
    QComboBox* timeWindowList;
    QPushButton* pauseButton;
    QPushButton* saveImageButton;
    QLabel* cursorReadout;  // the sample under the cursor

    // The file the plot is saved to; empty when the operator cancels. Replaceable in tests.
    std::function<QString()> chooseImageFile;
    // The port, baud rate and terminal number, for the picture.
    std::function<QString()> describeLine;
    // Milliseconds on a steady clock, which spaces the redraws. Replaceable in tests.
    std::function<qint64()> clockMs;
    // The wait the pending redraw was scheduled with; nothing when no redraw is pending.
    std::optional<int> ScheduledRedraw() const;

signals:
    // The operator ticked or cleared a channel.
    void DrawnChannelsChanged();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct AlarmMark {
        double seconds;
        std::uint16_t risenBits;
    };

    void BuildControls();
    void BuildPlot();
    QCPAxis* AxisFor(TrendAxis axis) const;

    void Restart();
    void Append(std::size_t first);
    void DropEvicted();
    void AddTrace(std::size_t channel, std::size_t first);
    void DrawChannel(std::size_t channel, bool drawn);
    void ShowUsedAxes();

    void SetPaused(bool paused);
    void SaveImage();
    void FollowLiveEdge();
    void FitValueAxes();
    void ShowLiveValues();
    void ShowSilences();
    void ShowCursor(QMouseEvent* event);
    QString AlarmsNear(int x) const;
    QString SilenceAt(int x) const;
    static QString MissText(const RowStatus& reason);
    QCPAxis* ValueAxisAt(int x) const;
    void ZoomValueAxis(const QWheelEvent& wheel);
    void MarkChanged(bool newSamples);
    int SampleRedrawInterval() const;

    const SampleRing& ring_;
    std::array<QCPGraph*, TrendChannelCount> graphs_{};
    std::array<ValueRangeIndex, TrendChannelCount> valueIndexes_;  // beside each graph's data
    QCPAxis* voltageAxis_;
    QCPAxis* markAxis_;  // hidden, 0..1: keeps the alarm marks at the foot of the plot
    QCPGraph* alarmMarks_;
    QCPGraph* silences_;  // on the hidden axis: 1 across each silent stretch
    QCPItemStraightLine* cursorLine_;
    std::deque<AlarmMark> marks_;
    TraceGaps gaps_;
    double periodSeconds_ = 0;
    double liveEdge_ = 0;  // the run's clock as last heard, at or after the newest sample
    bool silencesChanged_ = false;

    QTimer redrawTimer_;
    std::optional<qint64> lastRedrawMs_;
    bool changed_ = false;
    bool paused_ = false;
    bool anyTaken_ = false;       // a sample of this run has been taken in
    double newestTaken_ = 0;      // its seconds
    std::uint16_t lastStatus_ = 0;
};

}  // namespace bldcfg
