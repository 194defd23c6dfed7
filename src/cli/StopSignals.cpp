#include "cli/StopSignals.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>

namespace bldcfg {
namespace {

// The handler may only write to a pipe; the event loop reads it.
int stopPipe[2] = {-1, -1};
volatile std::sig_atomic_t stopRequested = 0;
QSocketNotifier* stopNotifier = nullptr;

void OnStopSignal(int) {
    stopRequested = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
}

}  // namespace

void CatchStopSignals() {
    if (stopNotifier || ::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    stopNotifier = new QSocketNotifier(stopPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(stopNotifier, &QSocketNotifier::activated, stopNotifier, [] {
        char byte = 0;
        while (::read(stopPipe[0], &byte, 1) > 0) {
        }
    });
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    // A reader that goes away (monitor | head) ends the run the same way, with its files closed.
    ::sigaction(SIGPIPE, &action, nullptr);
}

bool StopRequested() { return stopRequested != 0; }

void QuitOnStop(QEventLoop& loop) {
    if (stopNotifier) QObject::connect(stopNotifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
}

}  // namespace bldcfg
