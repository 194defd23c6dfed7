#pragma once
// The live monitoring page: starts and stops the poll schedule and sets its interval, keeps the
// samples in the ring and draws them in the trend plot, records them to a CSV file, and says in
// its status line how the line is doing. A driver that stops answering never opens a box from
// here: the status line says so and the schedule keeps trying.

#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "ops/monitoring/CsvRecorder.h"
#include "ops/monitoring/PollSchedule.h"
#include "ops/monitoring/SampleRing.h"
#include "ui/TrendPlot.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace bldcfg {

class MonitorPage : public QWidget {
    Q_OBJECT

public:
    // Takes over the schedule's onSample, onMissed and onPortClosed, and the recorder's onFailed.
    MonitorPage(PollSchedule& schedule, SampleRing& samples, CsvRecorder& recorder, QWidget* parent = nullptr);

    // The port is open: monitoring may start.
    void PortOpened();
    // The port is closed: monitoring and recording stop, and cannot start again until it opens.
    void PortClosed();

    // Handlers.
    void ToggleMonitoring();
    void SelectInterval();
    void ToggleRecording();
    void SelectCapture();  // the "采样内容" list, or the channels ticked

    void StopMonitoring();  // and the recording

    // Something else needs the line, or it is gone: monitoring stops, the page, its plot and
    // the recording staying, and the status line says `because`, whole. True when it was
    // monitoring.
    bool Pause(const QString& because);
    // Monitoring starts again after Pause, its plot and its recording going on from where they stopped.
    void Resume();
    // As Resume, once the port's device is back: the recording notes it in a row and on the page.
    void ResumeReconnected();
    // Monitoring will not resume after Pause: a recording still open ends, and a box says `because`.
    void AbandonPaused(const QString& because);

    static constexpr int StatusInterval = 250;  // ms between refreshes of the status line

    QPushButton* monitorButton;  // "开始监视" / "停止监视"
    QComboBox* intervalList;
    QComboBox* captureList;  // "全部寄存器" / "仅曲线通道"
    QPushButton* recordButton;   // "开始记录" / "停止记录"
    QLabel* recordFileLabel;     // the file being recorded
    TrendPlot* trendPlot;
    QLabel* statusLine;

    // The file to record to; empty when the operator cancels. Replaceable in tests.
    std::function<QString()> chooseRecordFile;

signals:
    // Monitoring started or stopped, or what it reads changed.
    void SampledWordsChanged();

private:
    void StartMonitoring();
    void RunSchedule(const std::function<void()>& start);
    void StopSchedule();
    void TakeSample(const MonitorSample& sample);
    void TakeMissed(const MissedRead& missed);
    void StartRecording();
    void StopRecording();
    void RecordingFailed(const QString& text);
    void ShowStatus();
    int IntervalMs() const;
    static QString RunningStatus(const PollStatus& status, double silentAfterSeconds);
    static QString StoppedStatus(const PollStatus& status, const QString& because);
    static QString CaptureStatus(const PollStatus& status);

    PollSchedule& schedule_;
    SampleRing& samples_;
    CsvRecorder& recorder_;
    QTimer statusTimer_;
    QString recordPath_;
    bool monitoring_ = false;
    QString stoppedBecause_;  // why monitoring last stopped without the operator
};

}  // namespace bldcfg
