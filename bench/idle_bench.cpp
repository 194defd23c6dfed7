// The program at rest: the main window shown, the port closed, no transaction. Over a quiet
// spell it should do no periodic work: the reply timer is off, and the event loop sleeps. Counts
// the timer events delivered (by receiver) and the times each thread woke up, leaving out the
// one timer that ends the spell.

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMap>
#include <QTemporaryDir>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <string>

#include "WindowBench.h"
#include "ui/MainWindow.h"

namespace bldcfg::bench {
namespace {

// Voluntary context switches of every thread of this process but the calling one: each is a
// thread going to sleep, so each wake-up of a background thread shows here.
long BackgroundThreadSwitches() {
    long switches = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    const QString self = QString::number(gettid());
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (task == self) continue;
        std::ifstream status(tasks.filePath(task + QStringLiteral("/status")).toStdString());
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) switches += std::stol(line.substr(24));
    }
    return switches;
}

long MainThreadSwitches() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

class TimerEventCounter : public QObject {
public:
    explicit TimerEventCounter(const QObject* ignored) : ignored_(ignored) {}
    QMap<QString, int> byReceiver;
    int total = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer && watched != ignored_) {
            ++total;
            ++byReceiver[QString::fromLatin1(watched->metaObject()->className()) + ' ' + watched->objectName()];
        }
        return false;
    }

private:
    const QObject* ignored_;
};

int Run(bool quick) {
    const int quietMs = quick ? 200 : 2000;
    QTemporaryDir folder;
    if (!folder.isValid()) throw std::runtime_error("no temporary folder");
    MainWindow window(folder.filePath(QStringLiteral("isp.ini")));
    window.show();
    window.activateWindow();
    // Let the start settle: the first paint and whatever the window schedules at start.
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();

    QEventLoop quiet;
    QTimer end;
    end.setSingleShot(true);
    QObject::connect(&end, &QTimer::timeout, &quiet, &QEventLoop::quit);
    TimerEventCounter counter(&end);
    qApp->installEventFilter(&counter);
    const long mainBefore = MainThreadSwitches();
    const long backgroundBefore = BackgroundThreadSwitches();
    const double cpuBefore = ThreadCpuMicroseconds();
    end.start(quietMs);
    quiet.exec();
    const double cpu = ThreadCpuMicroseconds() - cpuBefore;
    const long mainWakeUps = MainThreadSwitches() - mainBefore - 1;  // less the end of the spell
    const long backgroundWakeUps = BackgroundThreadSwitches() - backgroundBefore;
    qApp->removeEventFilter(&counter);

    std::printf("At rest for %d ms: main window shown, port closed, no transaction\n", quietMs);
    std::printf("  active window: %s, focus on: %s\n", window.isActiveWindow() ? "yes" : "no",
                QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    std::printf("  port open: %s   line busy: %s\n", window.serialPort.IsOpen() ? "yes" : "no",
                window.core.master.Busy() ? "yes" : "no");
    std::printf("  timer events: %d\n", counter.total);
    for (auto it = counter.byReceiver.cbegin(); it != counter.byReceiver.cend(); ++it)
        std::printf("    %3d  %s\n", it.value(), qPrintable(it.key()));
    std::printf("  wake-ups: main thread %ld, other threads %ld; main thread processor time %.0f us\n", mainWakeUps,
                backgroundWakeUps, cpu);
    // Everything measured counts: a background thread that wakes is periodic work too.
    std::printf("  no periodic work (line idle, no timer event, no wake-up of any thread): %s\n",
                Verdict(!window.core.master.Busy() && counter.total == 0 && mainWakeUps <= 0 && backgroundWakeUps == 0));
    return 0;
}

}  // namespace
}  // namespace bldcfg::bench

int main(int argc, char** argv) {
    return bldcfg::bench::RunWindowBench("idle_bench", argc, argv, bldcfg::bench::Run);
}
