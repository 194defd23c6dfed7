// Redrawing the trend plot with one hour of samples held (130 a second, the line limit at
// 115200 baud) and the time window "全部", on the offscreen platform. Between redraws the
// ring takes in the samples of one redraw period (7), so that each redraw has new points and
// evicted ones, as while monitoring. Timed: Redraw() (the view to the live edge, the value axes
// fitted, the replot) and the repaint it causes. References in the same run: the same plot with
// the window "10 s", and "全部" with QCustomPlot's adaptive sampling switched off. Goal: the
// median redraw under 16 ms. The processor time of the thread is printed beside, for a machine
// shared with other work.

#include <QApplication>
#include <QComboBox>

#include <qcustomplot.h>

#include <cstdio>
#include <vector>

#include "SyntheticSamples.h"
#include "WindowBench.h"
#include "ops/monitoring/SampleRing.h"
#include "params/Registers.h"
#include "ui/TrendPlot.h"

namespace bldcfg::bench {
namespace {

constexpr double GoalMilliseconds = 16;
constexpr int SamplesPerRedraw = 7;  // 130 a second at 20 redraws a second
constexpr int AllWindow = 3;         // "全部" in the time-window list
constexpr int TenSecondWindow = 0;

struct Redraws {
    std::vector<double> redraw;
    std::vector<double> withRepaint;
    std::vector<double> processorTime;  // of the redraw and repaint, this thread
};

// `count` redraws, each after the samples of one redraw period.
Redraws TimeRedraws(SampleRing& ring, TrendPlot& plot, std::size_t& next, int count) {
    Redraws r;
    for (int i = 0; i < count; ++i) {
        for (int s = 0; s < SamplesPerRedraw; ++s) {
            ring.Push(SyntheticSample(next++));
            plot.FollowRing();
        }
        const double cpuStart = ThreadCpuMicroseconds();
        const Clock::time_point start = Clock::now();
        plot.Redraw();
        const Clock::time_point drawn = Clock::now();
        plot.plot->repaint();
        r.redraw.push_back(MicrosecondsBetween(start, drawn) / 1e3);
        r.withRepaint.push_back(MicrosecondsBetween(start, Clock::now()) / 1e3);
        r.processorTime.push_back((ThreadCpuMicroseconds() - cpuStart) / 1e3);
    }
    return r;
}

int Run(bool quick) {
    const std::size_t held = quick ? SamplesInAnHour / 60 : SamplesInAnHour;
    const int count = quick ? 5 : 200;

    SampleRing ring(held);
    TrendPlot plot(ring);
    plot.resize(740, 380);
    plot.show();
    std::size_t next = 0;
    const Clock::time_point fillStart = Clock::now();
    for (; next < held; ++next) ring.Push(SyntheticSample(next));
    plot.FollowRing();
    const double fillMs = MicrosecondsBetween(fillStart, Clock::now()) / 1e3;
    for (int n = 0; n < 10; ++n) QCoreApplication::processEvents();

    std::printf("Trend plot redraw, %zu samples held (%.0f min at %.0f/s), %d redraws, %d new samples before each\n",
                held, static_cast<double>(held) / SyntheticRate / 60, SyntheticRate, count, SamplesPerRedraw);
    std::printf("  filling the ring and the graphs: %.0f ms; points per drawn channel: %d\n", fillMs,
                plot.plot->graph(0)->dataCount());

    plot.timeWindowList->setCurrentIndex(AllWindow);
    const Redraws all = TimeRedraws(ring, plot, next, count);
    plot.timeWindowList->setCurrentIndex(TenSecondWindow);
    const Redraws tenSeconds = TimeRedraws(ring, plot, next, count);
    plot.timeWindowList->setCurrentIndex(AllWindow);
    for (int i = 0; i < plot.plot->graphCount(); ++i) plot.plot->graph(i)->setAdaptiveSampling(false);
    const Redraws unsampled = TimeRedraws(ring, plot, next, quick ? 1 : 5);

    PrintSpread("\"全部\": Redraw", all.redraw, "ms");
    PrintSpread("\"全部\": Redraw and repaint", all.withRepaint, "ms");
    PrintSpread("\"全部\": processor time of both", all.processorTime, "ms");
    PrintSpread("reference \"10 s\": Redraw", tenSeconds.redraw, "ms");
    PrintSpread("reference \"10 s\": Redraw and repaint", tenSeconds.withRepaint, "ms");
    PrintSpread("reference \"全部\" unsampled: Redraw", unsampled.redraw, "ms");
    std::printf("  ratio \"全部\" / \"10 s\": %.2f; unsampled / sampled: %.1f\n",
                Median(all.withRepaint) / Median(tenSeconds.withRepaint), Median(unsampled.redraw) / Median(all.redraw));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("  peak resident memory: %.1f MB (ring %.1f MB)\n", static_cast<double>(usage.ru_maxrss) / 1024,
                static_cast<double>(held * sizeof(MonitorSample)) / 1e6);
    const double median = Median(all.withRepaint);
    std::printf("  redraw with repaint, \"全部\": %.2f ms median, goal < %.0f ms: %s\n", median, GoalMilliseconds,
                Verdict(median < GoalMilliseconds));
    return 0;
}

}  // namespace
}  // namespace bldcfg::bench

int main(int argc, char** argv) {
    return bldcfg::bench::RunWindowBench("trend_redraw_bench", argc, argv, bldcfg::bench::Run);
}
