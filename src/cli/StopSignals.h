#pragma once
// Ctrl+C (SIGINT), SIGTERM and a closed stdout (SIGPIPE) as a request to stop, for a command that
// runs until it is told to: the signal ends the event loops that wait, and the command closes what
// it has open.

class QEventLoop;

namespace bldcfg {

// From now on the signals request a stop instead of ending the program.
void CatchStopSignals();
bool StopRequested();
// A stop request quits `loop`; nothing happens while the signals are not caught.
void QuitOnStop(QEventLoop& loop);

}  // namespace bldcfg
