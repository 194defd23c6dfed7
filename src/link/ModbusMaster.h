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
    ModbusMaster(ParameterImage& servoPra, SerialLine& comm, ReplyTimer& timer, OperatorView& view);

    // Requests. Each sends its frame, sets ReplyAction to NoAction and TimeoutAction to
    // ReportTimeout, and returns at once; none touches the reply timer.
    void ModbusSetSigReg(std::uint16_t address, std::uint16_t data);
    void ModbusReadMulReg(std::uint16_t address, std::uint16_t len);
    void ModbusWrMulReg(std::uint16_t address, const std::uint16_t* datapt, std::uint16_t len);

    // Received bytes, any chunk size.
    void Comm1ReceiveData(const std::uint8_t* buffer, std::uint16_t length);
    // Expiry of the reply timer: runs TimeoutAction.
    void Timer1Timer();

    void NoAction() {}
    void ReportTimeout();
    // The image word takes `value` only when a reply to the write just sent has been validated.
    void DeferImageUpdate(std::uint16_t& word, std::uint16_t value);
    void CommitPendingValue();

    std::uint8_t TerminalAddress = 0;
    Action ReplyAction;    // empty until the first request: running it does nothing
    Action TimeoutAction;

    // Reply assembler.
    int RxState = 0;  // 0 start byte, 1 function code, 2 third byte, 3 rest of the frame
    std::uint8_t RxFrame[MaxFrameBytes] = {};
    int RxLength = 0;
    std::uint8_t RxRemaining = 0;

private:
    void ResetSlots();
    void Send(const Frame& frame);
    void AssembleByte(std::uint8_t b);
    void ProcessReplyFrame(const std::uint8_t* frame, int length);
    void CheckEcho(const std::uint8_t* frame, int length, const char* crcMessage);
    static void Run(const Action& slot);

    ParameterImage& ServoPra;
    SerialLine& Comm1;
    ReplyTimer& Timer1;
    OperatorView& View;
    std::uint16_t* PendingWord = nullptr;
    std::uint16_t PendingValue = 0;
};

// The transmit-log line of a frame: each byte as two uppercase hex digits and one space.
std::string HexLogLine(const std::uint8_t* data, std::size_t length);

}  // namespace bldcfg
