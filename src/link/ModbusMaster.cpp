#include "link/ModbusMaster.h"

#include <algorithm>

#include "link/ModbusCrc16.h"

namespace bldcfg {
namespace {

// A read reply holds at most 96 data bytes in RxFrame: 3 + 96 + 2 = 101. The driver's block
// read has 64; a larger count is dropped before a byte could land past the buffer.
constexpr std::uint8_t LargestByteCount = MaxFrameBytes - 5;
constexpr std::uint8_t BlockByteCount = 2 * BlockWords;

}  // namespace

std::string HexLogLine(const std::uint8_t* data, std::size_t length) {
    static const char digits[] = "0123456789ABCDEF";
    std::string line;
    line.reserve(3 * length);
    for (std::size_t i = 0; i < length; ++i) {
        line += digits[data[i] >> 4];
        line += digits[data[i] & 0x0F];
        line += ' ';
    }
    return line;
}

ModbusMaster::ModbusMaster(ParameterImage& servoPra, SerialLine& comm, ReplyTimer& timer,
                           OperatorView& view)
    : ServoPra(servoPra), Comm1(comm), Timer1(timer), View(view) {}

void ModbusMaster::Send(const Frame& frame) {
    Comm1.WriteCommData(frame.bytes.data(), frame.length);  // a closed port simply sends nothing
    ResetSlots();
}

void ModbusMaster::ResetSlots() {
    ReplyAction = [this] { NoAction(); };
    TimeoutAction = [this] { ReportTimeout(); };
}

void ModbusMaster::ModbusSetSigReg(std::uint16_t address, std::uint16_t data) {
    const Frame frame = WriteRegisterFrame(TerminalAddress, address, data);
    Send(frame);
    View.AppendLog(HexLogLine(frame.bytes.data(), frame.length));
}

void ModbusMaster::ModbusReadMulReg(std::uint16_t address, std::uint16_t len) {
    Send(ReadRegistersFrame(TerminalAddress, address, len));
}

void ModbusMaster::ModbusWrMulReg(std::uint16_t address, const std::uint16_t* datapt,
                                  std::uint16_t len) {
    Send(WriteRegistersFrame(TerminalAddress, address, datapt, len));
}

void ModbusMaster::Run(const Action& slot) {
    // Run a copy: the action may send a request, which replaces the slot it is running from.
    const Action action = slot;
    if (action) action();
}

void ModbusMaster::Timer1Timer() { Run(TimeoutAction); }

void ModbusMaster::ReportTimeout() {
    Timer1.SetEnabled(false);
    View.ShowMessage("通信超时");
    View.SetGauge(0);
}

void ModbusMaster::DeferImageUpdate(std::uint16_t& word, std::uint16_t value) {
    PendingWord = &word;
    PendingValue = value;
    ReplyAction = [this] { CommitPendingValue(); };
}

void ModbusMaster::CommitPendingValue() {
    if (PendingWord) *PendingWord = PendingValue;
}

void ModbusMaster::Comm1ReceiveData(const std::uint8_t* buffer, std::uint16_t length) {
    Timer1.SetEnabled(true);
    for (std::uint16_t i = 0; i < length; ++i) AssembleByte(buffer[i]);
}

void ModbusMaster::AssembleByte(std::uint8_t b) {
    switch (RxState) {
    case 0:
        if (b == TerminalAddress) {
            RxFrame[0] = b;
            RxState = 1;
        }
        return;
    case 1:
        RxFrame[1] = b;
        RxState = (b == ReadHoldingRegisters || b == WriteSingleRegister || b == WriteMultipleRegisters) ? 2 : 0;
        return;
    case 2:
        RxFrame[2] = b;
        RxLength = 3;
        if (RxFrame[1] == ReadHoldingRegisters) {
            if (b > LargestByteCount) {  // cannot be held: drop it and wait for the next start byte
                RxState = 0;
                RxLength = 0;
                return;
            }
            RxRemaining = static_cast<std::uint8_t>(b + 2);
        } else {
            RxRemaining = 5;
        }
        RxState = 3;
        return;
    default:
        RxFrame[RxLength++] = b;
        if (--RxRemaining != 0) return;
        Timer1.SetEnabled(false);
        // Process a copy with the assembler already back at waiting: a message box shown while
        // the frame is processed runs a nested event loop, and bytes received then start afresh.
        std::uint8_t frame[MaxFrameBytes];
        const int frameLength = RxLength;
        std::copy(RxFrame, RxFrame + frameLength, frame);
        RxState = 0;
        RxLength = 0;
        ProcessReplyFrame(frame, frameLength);
        return;
    }
}

void ModbusMaster::ProcessReplyFrame(const std::uint8_t* frame, int length) {
    if (frame[0] != TerminalAddress) return;  // the address changed while the frame came in
    switch (frame[1]) {
    case ReadHoldingRegisters:
        if (ModbusCrc16(frame, static_cast<std::size_t>(length)) != 0) return;  // damaged: dropped silently
        if (frame[2] != BlockByteCount) return;
        for (std::size_t i = 0; i < BlockWords; ++i)
            ServoPra[i] = static_cast<std::uint16_t>(frame[3 + 2 * i] << 8 | frame[4 + 2 * i]);
        View.SetGauge(100);
        View.ServoPrarDisplay();
        Run(ReplyAction);
        return;
    case WriteMultipleRegisters:
        CheckEcho(frame, length, "接收校验错");
        return;
    case WriteSingleRegister:
        CheckEcho(frame, length, "返回帧格式错误!");
        return;
    default:
        return;
    }
}

// The echo of a write is not compared with the request: any CRC-correct echo completes it.
void ModbusMaster::CheckEcho(const std::uint8_t* frame, int length, const char* crcMessage) {
    if (!HasValidCrc(frame, static_cast<std::size_t>(length))) {
        View.ShowMessage(crcMessage);
        return;
    }
    View.SetGauge(100);
    Run(ReplyAction);
}

}  // namespace bldcfg
