#include "ui/MonitorPage.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "ops/monitoring/ReadSpans.h"
#include "ops/monitoring/ReconnectedRun.h"
#include "ui/Application.h"
#include "ui/DocumentFile.h"
#include "ui/MessageBox.h"
#include "ui/TranslatedText.h"

namespace bldcfg {
namespace {

struct Interval {
    const char* text;
    int milliseconds;  // from the start of one read to the start of the next; 0: back to back
};
constexpr Interval Intervals[] = {{QT_TRANSLATE_NOOP("bldcfg::MonitorPage", "尽快"), 0},
                                  {"10 ms", 10},   {"20 ms", 20},   {"50 ms", 50},   {"100 ms", 100},
                                  {"200 ms", 200}, {"500 ms", 500}, {"1000 ms", 1000}};

QString Number(double value) { return QString::number(value, 'f', 1); }

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

QString Reason(const FileResult& result) { return Translated(ReasonText(result)); }

const QString Gap = QStringLiteral("   ");

QString ExceptionCode(std::uint8_t code) { return QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper(); }

// "无应答 3 次   应答损坏 0 次   异常应答 2 次 (最后 02)"
QString MissCounts(const PollStatus& status) {
    const QString exceptions = status.exceptionReplies == 0
                                   ? MonitorPage::tr("异常应答 %1 次").arg(0)
                                   : MonitorPage::tr("异常应答 %1 次 (最后 %2)")
                                         .arg(QString::number(status.exceptionReplies), ExceptionCode(status.lastExceptionCode));
    return MonitorPage::tr("无应答 %1 次").arg(status.noReplies) + Gap + MonitorPage::tr("应答损坏 %1 次").arg(status.damagedReplies) +
           Gap + exceptions;
}

}  // namespace

// The driver counts as silent once a read and its reply time-out have passed with no sample; the
// time since the last sample then names how the latest read ended.
QString MonitorPage::RunningStatus(const PollStatus& status, double silentAfterSeconds) {
    const QString since = Number(status.secondsSinceSample);
    QString last = tr("上次采样 %1 s 前").arg(since);
    if (status.secondsSinceSample >= silentAfterSeconds) {
        switch (status.lastRead.kind) {
        case RowStatus::Kind::Damaged:
            last = tr("应答损坏 %1 s").arg(since);
            break;
        case RowStatus::Kind::Exception:
            last = tr("异常应答 %1，%2 s").arg(ExceptionCode(status.lastRead.exceptionCode), since);
            break;
        case RowStatus::Kind::Ok:  // the first read is still on its way
        case RowStatus::Kind::NoReply:
        case RowStatus::Kind::Reconnected:
            last = tr("无应答 %1 s").arg(since);
            break;
        }
    }
    return tr("采样 %1 次/秒").arg(Number(status.samplesPerSecond)) + Gap + MissCounts(status) + Gap + last +
           CaptureStatus(status);
}

QString MonitorPage::StoppedStatus(const PollStatus& status, const QString& because) {
    const QString stopped = because.isEmpty() ? tr("监视已停止") : because;
    return stopped + Gap + tr("采样 %1 个").arg(status.samples) + Gap + MissCounts(status) + CaptureStatus(status);
}

// Fast capture that fell back to the block read, and why, on a line of its own: beside the counts
// it would not fit the page in English. Nothing otherwise.
QString MonitorPage::CaptureStatus(const PollStatus& status) {
    if (!status.partialReadRefused) return QString();
    const RowStatus& refusal = *status.partialReadRefused;
    const QString why = refusal.kind == RowStatus::Kind::Exception
                            ? tr("驱动器拒绝部分读取（异常应答 %1）").arg(ExceptionCode(refusal.exceptionCode))
                            : tr("驱动器不应答部分读取");
    return QLatin1Char('\n') + why + tr("，已改为读取全部寄存器");
}

MonitorPage::MonitorPage(PollSchedule& schedule, SampleRing& samples, CsvRecorder& recorder, QWidget* parent)
    : QWidget(parent), schedule_(schedule), samples_(samples), recorder_(recorder) {
    monitorButton = new QPushButton(tr("开始监视"), this);
    monitorButton->setObjectName(QStringLiteral("monitorButton"));
    monitorButton->setEnabled(false);  // until the port is open
    auto* intervalCaption = new QLabel(tr("采样间隔："), this);
    intervalCaption->setObjectName(QStringLiteral("intervalCaption"));
    intervalList = new QComboBox(this);
    intervalList->setObjectName(QStringLiteral("intervalList"));
    for (const Interval& interval : Intervals) intervalList->addItem(tr(interval.text));
    auto* captureCaption = new QLabel(tr("采样内容："), this);
    captureCaption->setObjectName(QStringLiteral("captureCaption"));
    captureList = new QComboBox(this);
    captureList->setObjectName(QStringLiteral("captureList"));
    captureList->addItem(tr("全部寄存器"));
    captureList->addItem(tr("仅曲线通道"));
    captureList->setToolTip(tr("仅曲线通道：只读取勾选的曲线和报警指示所需的寄存器，采样更快"));
    recordButton = new QPushButton(tr("开始记录"), this);
    recordButton->setObjectName(QStringLiteral("recordButton"));
    recordButton->setEnabled(false);  // while monitoring only
    recordFileLabel = new QLabel(this);
    recordFileLabel->setObjectName(QStringLiteral("recordFileLabel"));
    recordFileLabel->setTextFormat(Qt::PlainText);
    trendPlot = new TrendPlot(samples_, this);
    trendPlot->setObjectName(QStringLiteral("trendPlot"));
    statusLine = new QLabel(tr("未监视"), this);
    statusLine->setObjectName(QStringLiteral("statusLine"));
    statusLine->setTextFormat(Qt::PlainText);

    auto* controls = new QHBoxLayout;
    controls->addWidget(monitorButton);
    controls->addSpacing(12);
    controls->addWidget(intervalCaption);
    controls->addWidget(intervalList);
    controls->addSpacing(12);
    controls->addWidget(captureCaption);
    controls->addWidget(captureList);
    controls->addSpacing(24);
    controls->addWidget(recordButton);
    controls->addWidget(recordFileLabel, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(trendPlot, 1);
    layout->addWidget(statusLine);

    connect(monitorButton, &QPushButton::clicked, this, Guarded([this] { ToggleMonitoring(); }));
    connect(intervalList, &QComboBox::activated, this, Guarded([this] { SelectInterval(); }));
    connect(captureList, &QComboBox::activated, this, Guarded([this] { SelectCapture(); }));
    connect(trendPlot, &TrendPlot::DrawnChannelsChanged, this, Guarded([this] { SelectCapture(); }));
    connect(recordButton, &QPushButton::clicked, this, Guarded([this] { ToggleRecording(); }));
    statusTimer_.setInterval(StatusInterval);
    connect(&statusTimer_, &QTimer::timeout, this, Guarded([this] { ShowStatus(); }));
    // The plot's time axis goes on while the driver is silent.
    connect(&statusTimer_, &QTimer::timeout, this, Guarded([this] { trendPlot->AdvanceTo(schedule_.Now().seconds); }));

    schedule_.onSample = [this](const MonitorSample& sample) { TakeSample(sample); };
    schedule_.onMissed = [this](const MissedRead& missed) { TakeMissed(missed); };
    recorder_.onFailed = [this](const FileResult& failed) {
        const QString path = recordPath_;
        StopRecording();
        RecordingFailed(tr("记录已停止，无法写入文件 %1：%2").arg(Native(path), Reason(failed)));
    };
    // A device that went away: the port refused the schedule's read.
    schedule_.onPortClosed = [this] { PortClosed(); };

    chooseRecordFile = [this] {
        return QFileDialog::getSaveFileName(this, tr("开始记录"), DefaultDocumentFile(QStringLiteral("csv")),
                                            QStringLiteral("CSV (*.csv)"));
    };
}

void MonitorPage::PortOpened() {
    monitorButton->setEnabled(true);
}

void MonitorPage::PortClosed() {
    trendPlot->HideCursor();  // it read a driver that is no longer there
    if (monitoring_) {
        stoppedBecause_ = tr("串口已关闭，监视已停止");
        StopMonitoring();
    }
    monitorButton->setEnabled(false);
}

void MonitorPage::ToggleMonitoring() {
    if (monitoring_) {
        stoppedBecause_.clear();
        StopMonitoring();
    } else {
        StartMonitoring();
    }
}

void MonitorPage::StartMonitoring() {
    samples_.Clear();
    trendPlot->FollowRing();
    SelectCapture();
    RunSchedule([this] { schedule_.Start(); });
}

bool MonitorPage::Pause(const QString& because) {
    trendPlot->HideCursor();  // the line is going away or taken
    if (!monitoring_) return false;
    stoppedBecause_ = because;
    StopSchedule();
    ShowStatus();
    return true;
}

void MonitorPage::Resume() {
    RunSchedule([this] { schedule_.Resume(); });
}

void MonitorPage::ResumeReconnected() {
    if (recorder_.IsOpen())
        recordFileLabel->setText(tr("%1（%2 串口恢复，记录继续）")
                                     .arg(QFileInfo(recordPath_).fileName(), QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
    RunSchedule([this] { bldcfg::ResumeReconnected(schedule_, recorder_); });
}

void MonitorPage::AbandonPaused(const QString& because) {
    if (monitoring_ || !recorder_.IsOpen()) return;
    const QString path = recordPath_;
    StopRecording();
    RecordingFailed(tr("记录已结束，文件 %1：%2").arg(Native(path), because));
}

void MonitorPage::RunSchedule(const std::function<void()>& start) {
    monitoring_ = true;
    stoppedBecause_.clear();
    monitorButton->setText(tr("停止监视"));
    recordButton->setEnabled(true);
    statusTimer_.start();
    start();  // a port that refuses the first read stops it at once, through PortClosed
    if (monitoring_) ShowStatus();
    emit SampledWordsChanged();
}

void MonitorPage::StopMonitoring() {
    StopSchedule();
    StopRecording();
    ShowStatus();
}

// A recording stays open: Resume goes on in it.
void MonitorPage::StopSchedule() {
    monitoring_ = false;
    schedule_.Stop();
    monitorButton->setText(tr("开始监视"));
    recordButton->setEnabled(false);
    statusTimer_.stop();
    emit SampledWordsChanged();
}

// An answered read takes at most its reply time-out, so samples come at least that often.
void MonitorPage::SelectInterval() {
    schedule_.SetInterval(IntervalMs());
    trendPlot->SetPollingPeriod(std::max(IntervalMs(), schedule_.ReplyTimeoutMs()) / 1000.0);
}

// Only the curves' words and the alarm lamps' status word, or the whole block. The samples'
// longest step follows what a sample reads.
void MonitorPage::SelectCapture() {
    const bool curvesOnly = captureList->currentIndex() == 1;
    schedule_.SetCapture(curvesOnly ? CaptureWords(trendPlot->DrawnValues()) : AllWords);
    SelectInterval();
    emit SampledWordsChanged();
}

int MonitorPage::IntervalMs() const { return Intervals[intervalList->currentIndex()].milliseconds; }

void MonitorPage::TakeSample(const MonitorSample& sample) {
    samples_.Push(sample);
    trendPlot->FollowRing();
    recorder_.Append(sample);
}

void MonitorPage::TakeMissed(const MissedRead& missed) {
    recorder_.AppendStatus(missed.time, missed.seconds, missed.status);
    trendPlot->TakeMiss(missed.seconds, missed.status);
}

void MonitorPage::ToggleRecording() {
    if (recorder_.IsOpen())
        StopRecording();
    else
        StartRecording();
}

void MonitorPage::StartRecording() {
    const QString path = chooseRecordFile();
    if (path.isEmpty()) return;
    const FileResult opened = recorder_.Open(std::filesystem::path(path.toStdU16String()));
    if (!opened.ok) {
        ShowMessageBox(this, QMessageBox::Warning, tr("无法记录到文件 %1：%2").arg(Native(path), Reason(opened)));
        return;
    }
    recordPath_ = path;
    recordButton->setText(tr("停止记录"));
    recordFileLabel->setText(QFileInfo(path).fileName());
    recordFileLabel->setToolTip(Native(path));
}

void MonitorPage::StopRecording() {
    const FileResult closed = recorder_.Close();
    recordButton->setText(tr("开始记录"));
    recordFileLabel->clear();
    recordFileLabel->setToolTip(QString());
    if (!closed.ok)
        RecordingFailed(tr("记录文件 %1 未能完整写入：%2").arg(Native(recordPath_), Reason(closed)));
}

// The box waits for the event loop: a sample is still being handed on, and the schedule sends
// its next read only after that, so a box opened here would hold monitoring up until closed.
void MonitorPage::RecordingFailed(const QString& text) {
    QTimer::singleShot(0, this, Guarded([this, text] { ShowMessageBox(this, QMessageBox::Warning, text); }));
}

void MonitorPage::ShowStatus() {
    const PollStatus status = schedule_.Status();
    if (monitoring_)
        statusLine->setText(RunningStatus(status, (IntervalMs() + schedule_.ReplyTimeoutMs()) / 1000.0));
    else if (recorder_.IsOpen())  // paused
        statusLine->setText(StoppedStatus(status, stoppedBecause_) + Gap + tr("记录在恢复后继续"));
    else
        statusLine->setText(StoppedStatus(status, stoppedBecause_));
}

}  // namespace bldcfg
