#include "ui/FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <utility>

namespace bldcfg {
namespace {

class FirstPaintWatcher : public QObject {
public:
    FirstPaintWatcher(QWidget& window, std::function<void()> act) : QObject(&window), act_(std::move(act)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: it runs once the whole window has been painted and flushed.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    act_();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> act_;
};

}  // namespace

void AfterFirstPaint(QWidget& window, std::function<void()> act) {
    window.installEventFilter(new FirstPaintWatcher(window, std::move(act)));
}

void ReportFirstPaintIfAsked(QWidget& window) {
    if (!qEnvironmentVariableIsSet("BLDCFG_REPORT_FIRST_PAINT")) return;
    // exit() leaves the event loop without closing the window, so nothing is saved on the way out.
    AfterFirstPaint(window, [] {
        std::puts("first paint");
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}

}  // namespace bldcfg
