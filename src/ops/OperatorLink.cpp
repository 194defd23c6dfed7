/*
 * Wraps the Modbus master so that each operator request belongs to a chain: writes record which
 * chain last touched each image word, accepted replies are taken in before the next step runs, and
 * failures go to the step's handler, or to Report, only while their chain is current. Repeated and
 * deferred sends are built on Send. The link is the master's observer for its whole life and logs
 * single writes.
 */
#include "ops/OperatorLink.h"

#include <utility>

namespace bldcfg {

OperatorLink::OperatorLink(ModbusMaster& master, ParameterImage& image, OperatorView& view)
    : master_(master), image_(image), view_(view) {
    // Set here and cleared in the destructor, so the master is not left holding a pointer to a
    // destroyed link.
    master_.SetObserver(this);
}

OperatorLink::~OperatorLink() { master_.SetObserver(nullptr); }

bool OperatorLink::Send(Chain chain, const Request& request, Step onReply, Step onFailure) {
    // An abandoned chain sends nothing and marks no word as its own.
    if (!master_.IsCurrent(chain)) return false;
    if (request.function != ReadHoldingRegisters) {
        for (std::uint16_t i = 0; i < request.count; ++i) {
            // Example: a write of 2 registers at BlockStart+3 marks words 3 and 4; an address
            // outside the block gives an index of BlockWords or more and is skipped.
            const std::size_t word = static_cast<std::size_t>(request.address - BlockStart) + i;
            if (word < BlockWords) lastWriter_[word] = chain;
        }
    }
    return master_.Send(chain, request, [this, chain, request, onReply = std::move(onReply),
                                         onFailure = std::move(onFailure)](const Outcome& outcome) {
        // Replies are taken in even on an abandoned chain; only failures are dropped once the
        // operator has moved on.
        if (outcome.Replied()) {
            TakeIn(request, outcome);
            if (onReply) onReply(outcome);
            return;
        }
        if (!master_.IsCurrent(chain)) return;
        if (onFailure)
            onFailure(outcome);
        else
            Report(outcome);
    });
}

// One repeated send, shared by each attempt's failure callback so its count and attempts carry
// from one attempt to the next.
struct OperatorLink::Repeated {
    Chain chain;
    Request request;
    Repetitions repetitions;
    Step onReply;
    OperationEnd onGiveUp;
    std::function<void()> onAttempt;
    int ownCount = 0;
    int attempts = 0;
};

void OperatorLink::SendRepeated(Chain chain, const Request& request, Repetitions repetitions, Step onReply,
                                OperationEnd onGiveUp, std::function<void()> onAttempt) {
    Attempt(std::make_shared<Repeated>(
        Repeated{chain, request, repetitions, std::move(onReply), std::move(onGiveUp), std::move(onAttempt)}));
}

void OperatorLink::Attempt(const std::shared_ptr<Repeated>& repeated) {
    ++repeated->attempts;
    if (repeated->onAttempt) repeated->onAttempt();
    Send(repeated->chain, repeated->request, repeated->onReply, [this, repeated](const Outcome& failure) {
        // The shared counter when one is given, else this send's own. Example: count 2 allows
        // three attempts, as spent goes 1, 2, then 3, which exceeds 2.
        int& spent = repeated->repetitions.spent ? *repeated->repetitions.spent : repeated->ownCount;
        // A refused send or a lost line gives up at once, whatever repetitions remain.
        const bool lineGone = failure.kind == OutcomeKind::NotSent || failure.kind == OutcomeKind::LineLost;
        if (++spent <= repeated->repetitions.count && !lineGone) {
            Attempt(repeated);
            return;
        }
        spent = 0;  // set back before the end is told: a box it opens lets the operator start again
        OperationResult result;
        result.end = OperationResult::End::NoGoodReply;
        result.failedRequest = repeated->request;
        result.failure = failure;
        result.attempts = repeated->attempts;
        if (repeated->onGiveUp) repeated->onGiveUp(result);
    });
}

void OperatorLink::SendDeferred(Chain chain, std::size_t word, std::uint16_t value, Repetitions repetitions,
                                OperationEnd end) {
    SendRepeated(
        chain, WriteRequest(RegisterAddress(word), value), repetitions,
        [this, chain, word, value, end](const Outcome&) {
            // Only the chain that last wrote this word sets it, so a later act's write to the word
            // wins even when this echo comes after it.
            if (lastWriter_[word] == chain) image_[word] = value;
            if (end) end(OperationResult{});
        },
        end);
}

void OperatorLink::TakeIn(const Request& request, const Outcome& reply) {
    // The gauge goes to 100 for any accepted reply; only a read copies words, and only those that
    // fall inside the block.
    view_.SetProgress(100);
    if (request.function != ReadHoldingRegisters) return;
    for (std::uint16_t i = 0; i < reply.wordCount; ++i) {
        const std::size_t word = static_cast<std::size_t>(request.address - BlockStart) + i;
        if (word < BlockWords) image_[word] = reply.words[i];
    }
    view_.ShowImage();
}

void OperatorLink::Report(const Outcome& failure) {
    switch (failure.kind) {
    case OutcomeKind::Reply:
    case OutcomeKind::NotSent:
        return;
    case OutcomeKind::NoReply:
        // Silence with no byte heard passes without a word; a reply that began and never came
        // whole reports the time-out.
        if (failure.heardBytes) ReportTimeout();
        return;
    case OutcomeKind::Damaged:
        // A damaged echo is told by its function: single and multiple writes each have their own
        // message, any other damaged reply is a time-out.
        if (failure.function == WriteSingleRegister)
            view_.ShowMessage(QT_TRANSLATE_NOOP("OperatorText", "返回帧格式错误!"));
        else if (failure.function == WriteMultipleRegisters)
            view_.ShowMessage(QT_TRANSLATE_NOOP("OperatorText", "接收校验错"));
        else
            ReportTimeout();
        return;
    case OutcomeKind::Exception:
    case OutcomeKind::LineLost:
        ReportTimeout();
        return;
    }
}

void OperatorLink::Report(const OperationResult& result) {
    if (result.end == OperationResult::End::NoGoodReply) Report(result.failure);
}

void OperatorLink::ReportTimeout() {
    view_.ShowMessage(QT_TRANSLATE_NOOP("OperatorText", "通信超时"));
    view_.SetProgress(0);
}

void OperatorLink::RequestMade(const Frame& frame) {
    // Byte 1 of a Modbus frame is its function code, so only single-register writes reach the
    // transmit log.
    if (frame.bytes[1] == WriteSingleRegister) view_.AppendTransmitLog(HexLogLine(frame.bytes.data(), frame.length));
}

}  // namespace bldcfg
