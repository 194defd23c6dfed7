// Live monitoring in the whole window on the offscreen platform, against the virtual driver paced
// at 115200 baud, in rounds that take turns with libmodbus's modbus_read_registers back to back on
// the same driver (one client has the device open at a time). Three scenes:
//   plot:     the 实时监视 page shown, the trend plot live in its first window (1 min);
//   hour:     the same with an hour of samples held and the window 全部;
//   settings: the 参数设置 page shown, following every sample, the plot hidden.
// For each: samples a second (a share of the line limit, and against libmodbus), the busy share
// of one core of the GUI thread (its processor time over the wall time; the driver's thread is
// not counted) and the plot's redraws a second. Goals: samples >= 97 % of the line limit and not
// below libmodbus with the plot live; GUI thread < 25 %; about 20 redraws a second at the most.

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QTemporaryDir>

#include <qcustomplot.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "CoreOnPort.h"
#include "LibmodbusPoll.h"
#include "PacedLine.h"
#include "SyntheticSamples.h"
#include "WindowBench.h"
#include "ui/MainWindow.h"
#include "ui/MessageBox.h"

namespace bldcfg::bench {
namespace {

constexpr double LineShareGoal = 0.97;
constexpr double GuiBusyGoal = 0.25;
constexpr int SettleMs = 30;   // a read in flight has ended: a reply takes 7.7 ms
constexpr int WarmUpMs = 300;  // the first samples in, the page laid out
constexpr int OneMinuteWindow = 1;
constexpr int AllWindow = 3;

enum class Scene { Plot, Hour, Settings };
constexpr Scene Scenes[] = {Scene::Plot, Scene::Hour, Scene::Settings};
const char* const SceneNames[] = {"plot, 1 min", "plot, an hour held, 全部", "参数设置 page"};

struct Figures {
    std::vector<double> perSecond;
    std::vector<double> guiBusy;  // %
    std::vector<double> redraws;  // a second
};

struct MonitoredWindow {
    QTemporaryDir folder;
    MainWindow window{folder.filePath(QStringLiteral("isp.ini")), [] { return QStringList(); }};
    int redraws = 0;
    int messages = 0;  // a box would have stopped the operator: the measurement is void

    MonitoredWindow() {
        SetMessageBoxFunction([this](QWidget*, QMessageBox::Icon, const QString&) { ++messages; });
        QObject::connect(Find<MonitorPage>(window, "monitorPage").trendPlot->plot, &QCustomPlot::afterReplot,
                         [this] { ++redraws; });
        auto& baudRates = Find<QComboBox>(window, "baudRateList");
        baudRates.setCurrentIndex(baudRates.findText(QString::number(Baud)));
        window.show();
    }
    ~MonitoredWindow() { SetMessageBoxFunction({}); }

    void Round(Scene scene, const std::string& device, int milliseconds, Figures& figures) {
        MonitorPage& page = Find<MonitorPage>(window, "monitorPage");
        Find<QComboBox>(window, "portList").setCurrentText(QString::fromStdString(device));
        Find<QPushButton>(window, "connectionButton").click();  // opens the port
        Find<QTabWidget>(window, "pages").setCurrentWidget(scene == Scene::Settings ? &Find<QWidget>(window, "parameterPage")
                                                                                     : static_cast<QWidget*>(&page));
        page.trendPlot->timeWindowList->setCurrentIndex(scene == Scene::Hour ? AllWindow : OneMinuteWindow);
        page.ToggleMonitoring();
        if (scene == Scene::Hour) {
            // An hour before this run's first sample, which is still on the line.
            for (std::size_t n = 0; n < SamplesInAnHour; ++n) window.core.samples.Push(SyntheticSample(n, -3600));
            page.trendPlot->FollowRing();
        }
        RunFor(WarmUpMs);

        const long samplesBefore = window.core.monitor.Status().samples;
        const int redrawsBefore = redraws;
        const double cpuBefore = ThreadCpuMicroseconds();
        const Clock::time_point start = Clock::now();
        RunFor(milliseconds);
        const double wall = MicrosecondsBetween(start, Clock::now());
        const double cpu = ThreadCpuMicroseconds() - cpuBefore;
        figures.perSecond.push_back((window.core.monitor.Status().samples - samplesBefore) / (wall / 1e6));
        figures.guiBusy.push_back(100 * cpu / wall);
        figures.redraws.push_back((redraws - redrawsBefore) / (wall / 1e6));

        page.ToggleMonitoring();
        RunFor(SettleMs);
        if (window.core.monitor.Status().missedReplies != 0) throw std::runtime_error("replies were missed");
        Find<QPushButton>(window, "connectionButton").click();  // closes it
        if (messages != 0) throw std::runtime_error("a message box was opened");
    }
};

int Run(bool quick) {
    const int rounds = quick ? 1 : 6;
    const int roundMs = quick ? 300 : 2000;

    VirtualDriver paced(PacedDriver());
    MonitoredWindow monitored;
    Figures ours[std::size(Scenes)];
    std::vector<double> libmodbus;
    // The order changes from round to round, so that no client always follows another.
    for (int round = 0; round < rounds; ++round) {
        if (round % 2 == 1) libmodbus.push_back(LibmodbusPoll(paced.DevicePath(), roundMs).perSecond);
        for (std::size_t s = 0; s < std::size(Scenes); ++s) {
            const std::size_t scene = round % 2 == 0 ? s : std::size(Scenes) - 1 - s;
            monitored.Round(Scenes[scene], paced.DevicePath(), roundMs, ours[scene]);
        }
        if (round % 2 == 0) libmodbus.push_back(LibmodbusPoll(paced.DevicePath(), roundMs).perSecond);
    }

    const double limit = ReadLimit();
    const double reference = Median(libmodbus);
    std::printf("Monitoring in the window at %u baud, offscreen (%d rounds of %.1f s each)\n", Baud, rounds,
                roundMs / 1e3);
    std::printf("  line limit %.2f block reads/s\n", limit);
    PrintSpread("libmodbus: reads a second", libmodbus, "/s");
    for (std::size_t scene = 0; scene < std::size(Scenes); ++scene) {
        const Figures& f = ours[scene];
        const double rate = Median(f.perSecond);
        const double busy = Median(f.guiBusy);
        std::printf("%s\n", SceneNames[scene]);
        PrintSpread("samples a second", f.perSecond, "/s");
        PrintSpread("GUI thread busy", f.guiBusy, "% ");
        PrintSpread("plot redraws a second", f.redraws, "/s");
        std::printf("  samples: %.1f %% of the line limit   goal >= %.0f %%: %s\n", 100 * rate / limit,
                    100 * LineShareGoal, Verdict(rate >= LineShareGoal * limit));
        std::printf("  samples / libmodbus reads: %.3f   goal >= 1: %s\n", rate / reference, Verdict(rate >= reference));
        std::printf("  GUI thread busy %.1f %%   goal < %.0f %%: %s\n", busy, 100 * GuiBusyGoal,
                    Verdict(busy < 100 * GuiBusyGoal));
    }
    return 0;
}

}  // namespace
}  // namespace bldcfg::bench

int main(int argc, char** argv) {
    return bldcfg::bench::RunWindowBench("monitor_window_bench", argc, argv, bldcfg::bench::Run);
}
