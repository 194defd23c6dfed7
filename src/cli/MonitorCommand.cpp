// monitor: the block polled at an interval, a line per sample, until Ctrl+C or the duration ends.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QTimer>

#include <optional>

#include "cli/CommandContext.h"
#include "cli/StopSignals.h"
#include "cli/ValueReport.h"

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

std::optional<qint64> DurationMs(const CommandLine& line) {
    if (!line.IsSet("duration")) return std::nullopt;
    bool ok = false;
    const double seconds = line.Value("duration").toDouble(&ok);
    if (!ok || seconds <= 0 || seconds > 1e9)
        throw CliError(ExitCode::Usage, "--duration takes a number of seconds above 0, not '" +
                                            line.Value("duration").toStdString() + "'");
    return static_cast<qint64>(seconds * 1000);
}

class SamplePrinter {
public:
    explicit SamplePrinter(const Output& out) : out_(out), values_(SampledValues()) {
        columns_ << QStringLiteral("time_s");
        for (const ParameterInfo* p : values_) columns_ << QString::fromStdString(CsvColumnName(*p));
        columns_ << QStringLiteral("alarms");
        if (!out_.Json()) out_.Line(columns_.join(' '));
    }

    void Print(qint64 elapsedMs, const ParameterImage& image) const {
        const double seconds = static_cast<double>(elapsedMs) / 1000;
        if (out_.Json()) {
            QJsonObject sample{{"time_s", seconds}};
            for (const ParameterInfo* p : values_) sample.insert(QString::fromLatin1(p->name), JsonValue(*p, image[p->word]));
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

// Waits until the clock reaches `untilMs`, or a stop request comes.
void WaitUntil(const QElapsedTimer& clock, qint64 untilMs) {
    const qint64 left = untilMs - clock.elapsed();
    if (left <= 0 || StopRequested()) return;
    QEventLoop loop;
    QuitOnStop(loop);
    QTimer::singleShot(static_cast<int>(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

ExitCode RunMonitor(CommandContext& context) {
    const int intervalMs = context.line.Integer("interval", 1, 3600 * 1000, DefaultIntervalMs);
    const std::optional<qint64> durationMs = DurationMs(context.line);
    DriverSession& session = context.Session();
    CatchStopSignals();
    const SamplePrinter printer(context.out);
    QElapsedTimer clock;
    clock.start();
    for (qint64 next = 0; !StopRequested() && !(durationMs && next >= *durationMs); next += intervalMs) {
        WaitUntil(clock, next);
        if (StopRequested()) break;
        const qint64 sampled = clock.elapsed();
        try {
            printer.Print(sampled, session.ReadBlock());
        } catch (const ExchangeInterrupted&) {
            break;
        }
        // A read that took longer than the interval skips the samples it ran over.
        while (next + intervalMs < clock.elapsed()) next += intervalMs;
    }
    return ExitCode::Success;
}

}  // namespace bldcfg
