// monitor: the block polled at an interval by the window's monitor, a line per read or a row of
// the monitoring page's CSV recording (with --channels only the words those channels need), until Ctrl+C, SIGTERM or the duration ends. Silences,
// damaged replies and exceptions are lines and rows of their own; a port whose device goes away
// is waited for, and monitoring goes on in the same run and file once it is back.

#include <QEventLoop>
#include <QJsonArray>
#include <QTimer>

#include <filesystem>
#include <optional>

#include "cli/CommandContext.h"
#include "cli/FailureText.h"
#include "cli/StopSignals.h"
#include "cli/ValueReport.h"
#include "ops/monitoring/CsvRecorder.h"
#include "ops/monitoring/PollSchedule.h"
#include "ops/monitoring/ReadSpans.h"
#include "ops/monitoring/ReconnectedRun.h"
#include "serial/QtSingleShotTimer.h"

namespace bldcfg {
namespace {

constexpr int DefaultIntervalMs = 200;

// The channels `--channels` names, in the line's column order, or every channel; the software
// disable follows them, and the status word they are read with sums up the alarms.
std::vector<const ParameterInfo*> ChosenChannels(const CommandLine& line) {
    std::vector<const ParameterInfo*> channels = MonitorChannels();
    if (!line.IsSet("channels")) return channels;
    const QString names = line.Value("channels");
    QStringList known;
    for (const ParameterInfo* channel : channels) known << QString::fromLatin1(channel->name);
    std::vector<bool> chosen(channels.size(), false);
    for (const QString& name : names.split(QLatin1Char(','))) {
        const int index = static_cast<int>(known.indexOf(name.trimmed()));
        if (index < 0)
            throw CliError(ExitCode::Usage, QStringLiteral("--channels: no channel '%1'; the channels are %2")
                                                .arg(name.trimmed(), known.join(QLatin1Char(',')))
                                                .toStdString());
        chosen[static_cast<std::size_t>(index)] = true;
    }
    std::vector<const ParameterInfo*> kept;
    for (std::size_t i = 0; i < channels.size(); ++i)
        if (chosen[i]) kept.push_back(channels[i]);
    return kept;
}

class SamplePrinter {
public:
    SamplePrinter(const Output& out, std::vector<const ParameterInfo*> values) : out_(out), values_(std::move(values)) {
        values_.push_back(&Parameter(ParameterId::SoftwareDisabled));
        columns_ << QStringLiteral("time_s");
        for (const ParameterInfo* p : values_) columns_ << QString::fromStdString(CsvColumnName(*p));
        columns_ << QStringLiteral("alarms");
        if (!out_.Json()) out_.Line(columns_.join(' '));
    }

    void Print(double seconds, const ParameterImage& image) const {
        if (out_.Json()) {
            QJsonObject sample{{"seconds", seconds}, {"status", QStringLiteral("ok")}};
            for (const ParameterInfo* p : values_) sample.insert(QString::fromLatin1(p->name), ValueJson(*p, image[p->word]));
            sample.insert(QStringLiteral("alarms"), QJsonArray::fromStringList(ActiveAlarms(image)));
            out_.Document(sample);
            return;
        }
        QStringList cells{QString::number(seconds, 'f', 3)};
        for (const ParameterInfo* p : values_) cells << QString::fromStdString(ValueText(*p, image[p->word]));
        cells << ActiveAlarms(image).join('+');
        if (cells.back().isEmpty()) cells.back() = QStringLiteral("none");
        QString line;
        for (int i = 0; i < cells.size(); ++i) line += cells[i].leftJustified(columns_[i].size()) + ' ';
        out_.Line(line.trimmed());
    }

    // A read without a good reply, or the port back: the time and the status in place of the values.
    void PrintStatus(double seconds, const RowStatus& status) const {
        const QString text = QString::fromStdString(StatusColumnText(status));
        if (out_.Json())
            out_.Document({{"seconds", seconds}, {"status", text}});
        else
            out_.Line(QString::number(seconds, 'f', 3).leftJustified(columns_[0].size()) + ' ' + text);
    }

private:
    const Output& out_;
    std::vector<const ParameterInfo*> values_;
    QStringList columns_;
};

CliError RecordingFailed(const QString& name, const FileResult& result) {
    return CliError(ExitCode::FileError, QStringLiteral("cannot record to %1: %2")
                                             .arg(name, QString::fromStdString(FileFailureText(result)))
                                             .toStdString());
}

// Where the reads go: the CSV file when one is named, else a line each on stdout.
class ReadSink {
public:
    ReadSink(const Output& out, const QString& csvName, std::vector<const ParameterInfo*> channels) : csvName_(csvName) {
        flushTimer_.onExpired = [this] { recorder_.FlushTimerExpired(); };
        if (csvName_.isEmpty()) {
            printer_.emplace(out, std::move(channels));
            return;
        }
        const FileResult opened = recorder_.Open(std::filesystem::path(csvName_.toStdU16String()));
        if (!opened.ok) throw RecordingFailed(csvName_, opened);
    }

    // The recording ended because its file could not be written.
    void OnFailed(const std::function<void(const CliError&)>& failed) {
        recorder_.onFailed = [this, failed](const FileResult& result) { failed(RecordingFailed(csvName_, result)); };
    }

    void Take(const MonitorSample& sample) {
        if (printer_)
            printer_->Print(sample.seconds, sample.words);
        else
            recorder_.Append(sample);
    }
    void TakeStatus(std::chrono::system_clock::time_point time, double seconds, const RowStatus& status) {
        if (printer_)
            printer_->PrintStatus(seconds, status);
        else
            recorder_.AppendStatus(time, seconds, status);
    }

    // Monitoring goes on after the device came back.
    void Resume(PollSchedule& monitor) {
        if (printer_) {
            const PollSchedule::Stamp now = monitor.Now();
            printer_->PrintStatus(now.seconds, {RowStatus::Kind::Reconnected});
            monitor.Resume();
        } else {
            ResumeReconnected(monitor, recorder_);
        }
    }

    // Closes the file; how many rows it holds.
    long Finish() {
        const FileResult closed = recorder_.Close();
        if (!closed.ok) throw RecordingFailed(csvName_, closed);
        return recorder_.Rows();
    }

private:
    const QString csvName_;
    std::optional<SamplePrinter> printer_;
    QtSingleShotTimer flushTimer_;
    CsvRecorder recorder_{flushTimer_};
};

}  // namespace

ExitCode RunMonitor(CommandContext& context) {
    const int intervalMs = context.line.Integer("interval", 0, 3600 * 1000, DefaultIntervalMs);
    const std::optional<double> duration = context.line.Seconds("duration", 1e6);
    const QString csvName = context.line.Value("csv");
    const std::vector<const ParameterInfo*> channels = ChosenChannels(context.line);
    std::vector<ParameterId> channelValues;
    for (const ParameterInfo* channel : channels) channelValues.push_back(channel->id);
    ReadSink sink(context.out, csvName, channels);  // a record that cannot be written fails before the port opens
    CliDriver& driver = context.Driver();
    CatchStopSignals();
    // The window's monitor: a read that gets no good reply is missed, and monitoring goes on.
    DriverCore& core = driver.Core();
    PollSchedule& monitor = core.monitor;
    const QString port = context.line.link.port;
    QEventLoop loop;
    QuitOnStop(loop);
    std::optional<CliError> failure;
    const auto fail = [&](const CliError& error) {
        failure = error;
        loop.quit();
    };
    sink.OnFailed(fail);
    // What the sink throws (stdout closed, a line that did not get out whole) ends the monitor;
    // it never passes through the event loop.
    const auto guarded = [&](const std::function<void()>& take) {
        try {
            take();
        } catch (const CliError& error) {
            fail(error);
        }
    };
    monitor.onSample = [&](const MonitorSample& sample) { guarded([&] { sink.Take(sample); }); };
    monitor.onMissed = [&](const MissedRead& missed) {
        guarded([&] { sink.TakeStatus(missed.time, missed.seconds, missed.status); });
    };
    // The device went away: the run pauses until it is back, whether or not a read was on its way.
    driver.FollowLostDevice();
    core.recovery.pauseMonitoring = [&] {
        monitor.Stop();
        return true;
    };
    core.recovery.onLost = [&] { Output::Warn(QStringLiteral("the port %1 is gone; waiting for it to come back").arg(port)); };
    core.recovery.onReconnected = [&] { Output::Warn(QStringLiteral("the port %1 is back; monitoring goes on").arg(port)); };
    core.recovery.resumeMonitoring = [&] { guarded([&] { sink.Resume(monitor); }); };
    // A read the port refused, ahead of the news that its device went away: that news follows in
    // the event loop. A port that failed otherwise ends the monitor.
    QTimer portCheck;
    portCheck.setSingleShot(true);
    portCheck.setInterval(PortReopener::CheckIntervalMs);
    QObject::connect(&portCheck, &QTimer::timeout, &loop, [&] {
        if (!core.recovery.Waiting() && !monitor.IsRunning())
            fail(CliError(ExitCode::NoReply, "the port " + port.toStdString() + " refused the read"));
    });
    monitor.onPortClosed = [&] { portCheck.start(); };
    QTimer durationTimer;
    durationTimer.setSingleShot(true);
    durationTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&durationTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (duration) durationTimer.start(static_cast<int>(*duration * 1000));
    monitor.onPartialReadRefused = [](const RowStatus& refusal) {
        Output::Warn(QStringLiteral("the driver refused a partial read (%1); reading the whole block from now on")
                         .arg(QString::fromStdString(StatusColumnText(refusal))));
    };
    monitor.SetInterval(intervalMs);
    monitor.SetCapture(context.line.IsSet("channels") ? CaptureWords(channelValues) : AllWords);
    monitor.Start();
    if (!StopRequested() && !failure) loop.exec();
    monitor.Stop();
    monitor.onSample = nullptr;
    monitor.onMissed = nullptr;
    monitor.onPortClosed = nullptr;
    monitor.onPartialReadRefused = nullptr;
    core.recovery.resumeMonitoring = nullptr;
    const long recorded = sink.Finish();
    if (failure) throw *failure;
    if (csvName.isEmpty()) return ExitCode::Success;
    if (context.out.Json())
        context.out.Document({{"file", csvName}, {"recorded", static_cast<qint64>(recorded)}});
    else
        context.out.Confirm(QStringLiteral("recorded %1 rows in %2").arg(recorded).arg(csvName));
    return ExitCode::Success;
}

}  // namespace bldcfg
