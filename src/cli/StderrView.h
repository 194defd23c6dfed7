#pragma once
// The operator's view of the command-line program: what the core would show in a message box
// goes to stderr, in English; the gauge and the transmit log have no place here. It also counts
// the block reads the master has accepted, so a session can tell a block from an echo.

#include <string>

#include "link/Seams.h"

namespace bldcfg {

class StderrView : public OperatorView {
public:
    void ShowMessage(const OperatorText& text) override;
    void SetProgress(int) override {}
    void ShowImage() override { ++blocksShown; }
    void ShowSettings() override {}
    void AppendTransmitLog(const std::string&) override {}

    int blocksShown = 0;
};

}  // namespace bldcfg
