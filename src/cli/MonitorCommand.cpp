// monitor: the block polled at an interval by the window's monitor, a line per sample or a row of
// the monitoring page's CSV recording, until Ctrl+C or the duration ends.

#include <QEventLoop>
#include <QJsonArray>
#include <QTimer>

#include <filesystem>
#include <optional>

#include "cli/CommandContext.h"
#include "cli/StopSignals.h"
#include "cli/ValueReport.h"
#include "ops/monitoring/CsvRecorder.h"
#include "ops/monitoring/PollSchedule.h"

namespace bldcfg {
namespace {

constexpr int DefaultIntervalMs = 200;

// The monitored values of a sample line; the status flags are summed up in the last two columns.
std::vector<const ParameterInfo*> SampledValues() {
    std::vector<const ParameterInfo*> values;
    for (const ParameterInfo& p : ParameterTable())
        if (p.kind == ParameterKind::Monitored && p.id != ParameterId::ModelCode && p.word != StatusWord)
            values.push_back(&p);
    values.push_back(&Parameter(ParameterId::SoftwareDisabled));
    return values;
}

class SamplePrinter {
public:
    explicit SamplePrinter(const Output& out) : out_(out), values_(SampledValues()) {
        columns_ << QStringLiteral("time_s");
        for (const ParameterInfo* p : values_) columns_ << QString::fromStdString(CsvColumnName(*p));
        columns_ << QStringLiteral("alarms");
        if (!out_.Json()) out_.Line(columns_.join(' '));
    }

    void Print(double seconds, const ParameterImage& image) const {
        if (out_.Json()) {
            QJsonObject sample{{"seconds", seconds}};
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

private:
    const Output& out_;
    const std::vector<const ParameterInfo*> values_;
    QStringList columns_;
};

[[noreturn]] void RecordingFailed(const QString& name, const FileResult& result) {
    throw CliError(ExitCode::FileError, QStringLiteral("cannot record to %1: %2").arg(name, QString::fromStdString(result.reason)).toStdString());
}

// Where the samples go: the CSV file when one is named, else a line each on stdout.
class SampleSink {
public:
    SampleSink(const Output& out, const QString& csvName) : csvName_(csvName) {
        if (csvName_.isEmpty()) {
            printer_.emplace(out);
            return;
        }
        const FileResult opened = recorder_.Open(std::filesystem::path(csvName_.toStdU16String()));
        if (!opened.ok) RecordingFailed(csvName_, opened);
    }

    void Take(const MonitorSample& sample) {
        if (printer_) {
            printer_->Print(sample.seconds, sample.words);
            return;
        }
        const FileResult appended = recorder_.Append(sample);
        if (!appended.ok) RecordingFailed(csvName_, appended);
    }

    // Closes the file; how many samples it holds.
    long Finish() {
        const FileResult closed = recorder_.Close();
        if (!closed.ok) RecordingFailed(csvName_, closed);
        return recorder_.Rows();
    }

private:
    const QString csvName_;
    std::optional<SamplePrinter> printer_;
    CsvRecorder recorder_;
};

}  // namespace

ExitCode RunMonitor(CommandContext& context) {
    const int intervalMs = context.line.Integer("interval", 0, 3600 * 1000, DefaultIntervalMs);
    const std::optional<double> duration = context.line.Seconds("duration", 1e6);
    const QString csvName = context.line.Value("csv");
    SampleSink sink(context.out, csvName);  // a record that cannot be written fails before the port opens
    CliDriver& driver = context.Driver();
    CatchStopSignals();
    // The window's monitor: a read that gets no good reply is missed, and monitoring goes on.
    PollSchedule& monitor = driver.Core().monitor;
    QEventLoop loop;
    QuitOnStop(loop);
    std::optional<CliError> failure;
    monitor.onSample = [&](const MonitorSample& sample) {
        try {
            sink.Take(sample);
        } catch (const CliError& error) {
            failure = error;
            loop.quit();
        }
    };
    monitor.onPortClosed = [&] {
        failure = CliError(ExitCode::NoReply, "the port " + context.line.link.port.toStdString() + " closed, its device gone");
        loop.quit();
    };
    QTimer durationTimer;
    durationTimer.setSingleShot(true);
    durationTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&durationTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (duration) durationTimer.start(static_cast<int>(*duration * 1000));
    monitor.SetInterval(intervalMs);
    monitor.Start();
    if (!StopRequested() && !failure) loop.exec();
    monitor.Stop();
    monitor.onSample = nullptr;
    monitor.onPortClosed = nullptr;
    const long recorded = sink.Finish();
    if (failure) throw *failure;
    if (csvName.isEmpty()) return ExitCode::Success;
    if (context.out.Json())
        context.out.Document({{"file", csvName}, {"recorded", static_cast<qint64>(recorded)}});
    else
        context.out.Confirm(QStringLiteral("recorded %1 samples in %2").arg(recorded).arg(csvName));
    return ExitCode::Success;
}

}  // namespace bldcfg
