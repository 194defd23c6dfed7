#pragma once
// The seam through which the operations reach the operator: what the window shows, and what the
// command line leaves to its own messages. The program implements it with Qt; the tests with a
// fake.

#include <string>
#include <vector>

#include "params/OperatorText.h"

namespace bldcfg {

// What the operator sees. ShowMessage and Ask are modal: they may run a nested event loop, during
// which received bytes and timer expiries are delivered to the core again.
class OperatorView {
public:
    virtual ~OperatorView() = default;
    virtual void ShowMessage(const OperatorText& text) = 0;
    // The same for a failure the operator must act on, such as values the driver did not keep:
    // the window marks it with the warning icon.
    virtual void ShowWarning(const OperatorText& text) { ShowMessage(text); }
    // A question with buttons, in order: the index of the button chosen, -1 when the operator
    // closed it without choosing. A view without buttons shows the text and takes no choice.
    virtual int Ask(const OperatorText& text, const std::vector<OperatorText>& buttons) {
        (void)buttons;
        ShowMessage(text);
        return -1;
    }
    virtual void SetProgress(int percent) = 0;              // the progress gauge, 0 to 100
    virtual void ShowImage() = 0;                           // the whole image
    virtual void ShowSettings() = 0;                        // the settings only
    virtual void AppendTransmitLog(const std::string& line) = 0;  // one line of the transmit log
};

}  // namespace bldcfg
