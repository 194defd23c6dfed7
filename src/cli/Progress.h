#pragma once
// Progress of a long command on stderr, one line rewritten in place; only when stderr is a
// terminal, so logs and pipes get no carriage returns.

#include <QString>

namespace bldcfg {

class Progress {
public:
    Progress(const QString& what, int total, bool quiet);
    ~Progress();  // ends the line
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Show(int done);
    // Ends the line so that a result can follow on the terminal; the next Show starts a new one.
    void Break();

private:
    const QString what_;
    const int total_;
    const bool shown_;
    bool started_ = false;
};

}  // namespace bldcfg
