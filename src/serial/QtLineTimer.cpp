/*
 * Arms a one-shot line timer and calls onExpired from the event loop of the thread that built it.
 * On Linux, Start sets a timerfd to the given microseconds, and a socket notifier wakes Expired
 * when it fires. Elsewhere a single-shot precise QTimer is used, with the time rounded up to whole
 * milliseconds. Start rearms the timer and Stop disarms it in either form.
 */
#include "serial/QtLineTimer.h"

#include <QSocketNotifier>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#endif

namespace bldcfg {

#ifdef Q_OS_LINUX

QtLineTimer::QtLineTimer() {
    timerFd_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timerFd_ < 0) throw std::runtime_error("cannot create the line timer");
    notifier_ = new QSocketNotifier(timerFd_, QSocketNotifier::Read, &context_);
    QObject::connect(notifier_, &QSocketNotifier::activated, &context_, [this] { Expired(); });
}

QtLineTimer::~QtLineTimer() {
    // The notifier is deleted before the descriptor is closed, so it never watches a closed
    // descriptor.
    delete notifier_;
    ::close(timerFd_);
}

void QtLineTimer::Start(std::chrono::microseconds after) {
    // A zero time disarms a timerfd: the soonest expiry is a nanosecond away.
    const long long nanoseconds = std::max<long long>(1, std::chrono::nanoseconds(after).count());
    itimerspec spec{};
    // For example, 1750 µs is 1750000 ns, which gives 0 s and 1750000 ns.
    spec.it_value.tv_sec = static_cast<time_t>(nanoseconds / 1000000000);
    spec.it_value.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
    ::timerfd_settime(timerFd_, 0, &spec, nullptr);
}

void QtLineTimer::Stop() {
    // An all-zero it_value disarms the timerfd.
    const itimerspec disarmed{};
    ::timerfd_settime(timerFd_, 0, &disarmed, nullptr);
}

// An expiry read after the timer was stopped or started again is stale: reading finds nothing.
void QtLineTimer::Expired() {
    std::uint64_t expirations = 0;
    if (::read(timerFd_, &expirations, sizeof expirations) != sizeof expirations || expirations == 0) return;
    if (onExpired) onExpired();
}

#else

QtLineTimer::QtLineTimer() {
    timer_ = new QTimer(&context_);
    timer_->setSingleShot(true);
    timer_->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer_, &QTimer::timeout, &context_, [this] { Expired(); });
}

QtLineTimer::~QtLineTimer() = default;

void QtLineTimer::Start(std::chrono::microseconds after) {
    // For example, 1750 µs becomes 2 ms.
    timer_->start(std::chrono::ceil<std::chrono::milliseconds>(after));
}

void QtLineTimer::Stop() { timer_->stop(); }

void QtLineTimer::Expired() {
    if (onExpired) onExpired();
}

#endif

}  // namespace bldcfg
