/*
 * Shows a "what done/total" counter on stderr, redrawn in place with a carriage return, but only
 * when not quiet and stderr is a terminal. Break ends the line once something was drawn, and the
 * destructor calls Break too.
 */
#include "cli/Progress.h"

#include <unistd.h>

#include <cstdio>

namespace bldcfg {

Progress::Progress(const QString& what, int total, bool quiet)
    : what_(what), total_(total), shown_(!quiet && ::isatty(STDERR_FILENO)) {}

Progress::~Progress() { Break(); }

void Progress::Break() {
    // started_ stays false when nothing was shown, so a quiet run or a non-terminal stderr gets no
    // stray newline.
    if (started_) std::fputc('\n', stderr);
    started_ = false;
}

void Progress::Show(int done) {
    if (!shown_) return;
    started_ = true;
    std::fprintf(stderr, "\r%s %d/%d", what_.toUtf8().constData(), done, total_);
    std::fflush(stderr);
}

}  // namespace bldcfg
