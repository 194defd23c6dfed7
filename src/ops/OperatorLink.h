#pragma once
// The operator's side of the master: each act of the operator starts a chain of requests, and
// every exchange ends for the operator as the window has always shown it. An accepted reply sets
// the gauge to 100, and a read's registers go into the image and onto the screen, before the
// operation's next step. A failed exchange is reported unless the operation handles it itself:
// a damaged echo with its checksum message ("返回帧格式错误!" for a single write, "接收校验错"
// for a multiple one), a reply that began and never came whole, a damaged read, an exception or
// a port whose device went away under the exchange with "通信超时" and the gauge at 0. A request that heard nothing at all, or that the port
// refused, passes without a word. Once the operator has moved on to another act, a failure of
// the abandoned chain is not reported.

#include <array>
#include <functional>
#include <memory>

#include "modbus/ModbusMaster.h"
#include "modbus/Seams.h"
#include "ops/OperatorView.h"
#include "modbus/Transaction.h"
#include "ops/OperationResult.h"
#include "params/Registers.h"

namespace bldcfg {

class OperatorLink : private LineObserver {
public:
    using Chain = ModbusMaster::Chain;
    using Step = std::function<void(const Outcome& outcome)>;

    OperatorLink(ModbusMaster& master, ParameterImage& image, OperatorView& view);
    ~OperatorLink() override;
    OperatorLink(const OperatorLink&) = delete;
    OperatorLink& operator=(const OperatorLink&) = delete;

    // Starts the chain of a new act of the operator, abandoning the one that runs.
    Chain Begin() { return master_.NewChain(); }
    bool IsCurrent(Chain chain) const { return master_.IsCurrent(chain); }

    // Sends `request` on `chain`. An accepted reply is taken in, then `onReply` runs, even when the
    // chain has been abandoned meanwhile (what the driver answered is true all the same). Any
    // other outcome goes to `onFailure` while the chain is current, or is reported when none is
    // given. False when the chain had been abandoned and nothing was sent.
    bool Send(Chain chain, const Request& request, Step onReply = {}, Step onFailure = {});

    // Sends `request` on `chain`, and again after an attempt without a good reply as `repetitions`
    // allows; `onAttempt` runs before each attempt. `onReply` runs after an accepted reply,
    // `onGiveUp` with the last failure once no attempt is left; while the chain is current.
    void SendRepeated(Chain chain, const Request& request, Repetitions repetitions, Step onReply,
                      OperationEnd onGiveUp, std::function<void()> onAttempt = {});

    // Writes `value` into the register of image word `word`, repeated as `repetitions` allows;
    // the image takes it from the echo, unless a later act of the operator's has written that
    // word meanwhile.
    void SendDeferred(Chain chain, std::size_t word, std::uint16_t value, Repetitions repetitions, OperationEnd end);

    // An accepted reply: the gauge at 100, and a read's registers into the image and on show.
    void TakeIn(const Request& request, const Outcome& reply);
    // What the operator is told of a failed exchange, as described above.
    void Report(const Outcome& failure);
    // The same for an operation that got no good reply; nothing for any other end.
    void Report(const OperationResult& result);
    // "通信超时", then the gauge at 0 once the message is closed.
    void ReportTimeout();

    ModbusMaster& Master() { return master_; }

private:
    struct Repeated;
    void Attempt(const std::shared_ptr<Repeated>& repeated);
    void RequestMade(const Frame& frame) override;  // the transmit log keeps each single write

    ModbusMaster& master_;
    ParameterImage& image_;
    OperatorView& view_;
    std::array<Chain, BlockWords> lastWriter_{};  // the chain that last wrote each word
};

}  // namespace bldcfg
