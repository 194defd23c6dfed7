#pragma once
// The Modbus RTU master of the driver: the request procedures, the reply assembler and the
// transaction model with its two action slots. One transaction at a time, no queue: a request
// resets both slots, and the operation that sent it then attaches its own follow-up.

#include <cstdint>
#include <functional>

#include "link/RequestFrames.h"
#include "link/Seams.h"
#include "params/Registers.h"

namespace bldcfg {

using Action = std::function<void()>;

class ModbusMaster {
public:
    ModbusMaster(ParameterImage& image, SerialLine& line, ReplyTimer& replyTimer, OperatorView& view);

    // Requests. Each sends its frame, sets replyAction to NoAction and timeoutAction to
    // ReportTimeout, and returns at once; none touches the reply timer.
    void WriteRegister(std::uint16_t address, std::uint16_t value);
    void ReadRegisters(std::uint16_t address, std::uint16_t count);
    void WriteRegisters(std::uint16_t address, const std::uint16_t* values, std::uint16_t count);

    // Received bytes, any chunk size.
    void ReceiveBytes(const std::uint8_t* bytes, std::uint16_t length);
    // Expiry of the reply timer: runs timeoutAction.
    void ReplyTimerExpired();
    // Drops a frame that stopped short, so that the next reply is assembled from its first byte.
    void DiscardPartialReply();

    void NoAction() {}
    void ReportTimeout();
    // The image word takes `value` only when a reply to the write just sent has been validated.
    void DeferImageUpdate(std::uint16_t& word, std::uint16_t value);
    void CommitPendingValue();

    std::uint8_t slaveAddress = 0;
    Action replyAction;    // empty until the first request: running it does nothing
    Action timeoutAction;

    // For the poll schedule, which sends only while the line is idle. onRequestSent runs after
    // each request has gone to the line, with false when the port refused it (closed).
    // onLineIdle runs when a transaction has ended and nothing new was sent: its time-out action,
    // or its reply action after a reply of the function the request asked for, ran without
    // sending a request.
    std::function<void(bool taken)> onRequestSent;
    std::function<void()> onLineIdle;

    // Reply assembler: where the next byte goes, the frame so far and the bytes still to come.
    enum class AssemblyStep { SlaveAddress, FunctionCode, ThirdByte, RestOfFrame };
    AssemblyStep assemblyStep = AssemblyStep::SlaveAddress;
    std::uint8_t replyFrame[MaxFrameBytes] = {};
    int replyLength = 0;
    std::uint8_t bytesToCome = 0;

private:
    void ResetSlots();
    void Send(const Frame& frame);
    void AssembleByte(std::uint8_t byte);
    void ProcessReplyFrame(const std::uint8_t* frame, int length);
    void CheckEcho(const std::uint8_t* frame, int length, const char* crcMessage);
    void RunReplyAction(std::uint8_t replyFunction);
    void Run(const Action& slot, bool endsTransaction);

    ParameterImage& image_;
    SerialLine& line_;
    ReplyTimer& replyTimer_;
    OperatorView& view_;
    std::uint16_t* pendingWord_ = nullptr;
    std::uint16_t pendingValue_ = 0;
    std::uint8_t requestFunction_ = 0;  // of the request in flight; 0 before the first
    unsigned long requestsSent_ = 0;
};

// The transmit-log line of a frame: each byte as two uppercase hex digits and one space.
std::string HexLogLine(const std::uint8_t* data, std::size_t length);

}  // namespace bldcfg
