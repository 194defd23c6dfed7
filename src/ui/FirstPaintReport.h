#pragma once
// For start-up measurements: with BLDCFG_REPORT_FIRST_PAINT set in the environment, the first
// paint of the window prints "first paint" on standard output and ends the event loop without
// closing the window, so nothing is saved. Without the variable nothing is installed.

class QWidget;

namespace bldcfg {

void ReportFirstPaintIfAsked(QWidget& window);

}  // namespace bldcfg
