#include "ui/FirstPaintReport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>

namespace bldcfg {
namespace {

class FirstPaintWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: it runs once the whole window has been painted and flushed. exit() leaves
            // the event loop without closing the window, so nothing is saved on the way out.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [] {
                    std::puts("first paint");
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

}  // namespace

void ReportFirstPaintIfAsked(QWidget& window) {
    if (qEnvironmentVariableIsSet("BLDCFG_REPORT_FIRST_PAINT")) window.installEventFilter(new FirstPaintWatcher(&window));
}

}  // namespace bldcfg
