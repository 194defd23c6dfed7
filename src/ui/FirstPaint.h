#pragma once
// What runs once a window has first been painted: work that need not hold up the first sight of
// it, and for start-up measurements the report of that moment.

#include <functional>

class QWidget;

namespace bldcfg {

// Runs `act` once, after the whole window has first been painted and flushed. Acts queued on the
// same window run in the order of their first paints' watchers: the one installed last first.
void AfterFirstPaint(QWidget& window, std::function<void()> act);

// With BLDCFG_REPORT_FIRST_PAINT set in the environment, the first paint of the window prints
// "first paint" on standard output and ends the event loop without closing the window, so nothing
// is saved. Without the variable nothing is installed.
void ReportFirstPaintIfAsked(QWidget& window);

}  // namespace bldcfg
