#pragma once
// The trend plot of the monitor: the chosen channels of the samples in the ring over time, alarm
// marks where a StatusWord bit rises, a time window that follows the newest sample, a pause in
// which the operator zooms, pans and reads values at the cursor, and saving the plot as PNG.
// The graphs hold the values of the samples still in the ring, no more: each redraw follows the
// ring, and a channel that is not drawn holds nothing.

#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>

#include "ops/monitoring/SampleRing.h"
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

    bool IsPaused() const { return paused_; }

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
    // Milliseconds on a steady clock, which spaces the redraws. Replaceable in tests.
    std::function<qint64()> clockMs;
    // The wait the pending redraw was scheduled with; nothing when no redraw is pending.
    std::optional<int> ScheduledRedraw() const;

protected:
    void showEvent(QShowEvent* event) override;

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
    void FillGraph(std::size_t channel);
    void DrawChannel(std::size_t channel, bool drawn);
    void ShowUsedAxes();

    void SetPaused(bool paused);
    void SaveImage();
    void FollowLiveEdge();
    void FitValueAxes();
    void ShowCursor(QMouseEvent* event);
    QString AlarmsNear(int x) const;
    void MarkChanged(bool newSamples);
    int SampleRedrawInterval() const;

    const SampleRing& ring_;
    std::array<QCPGraph*, TrendChannelCount> graphs_{};
    std::array<ValueRangeIndex, TrendChannelCount> valueIndexes_;  // beside each graph's data
    QCPAxis* voltageAxis_;
    QCPAxis* markAxis_;  // hidden, 0..1: keeps the alarm marks at the foot of the plot
    QCPGraph* alarmMarks_;
    QCPItemStraightLine* cursorLine_;
    std::deque<AlarmMark> marks_;

    QTimer redrawTimer_;
    std::optional<qint64> lastRedrawMs_;
    bool changed_ = false;
    bool paused_ = false;
    bool anyTaken_ = false;       // a sample of this run has been taken in
    double newestTaken_ = 0;      // its seconds
    std::uint16_t lastStatus_ = 0;
};

}  // namespace bldcfg
