#include "link/ModbusMaster.h"

#include <algorithm>

namespace bldcfg {
namespace {

// A read reply holds at most 96 data bytes in replyFrame: 3 + 96 + 2 = 101. The driver's block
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

ModbusMaster::ModbusMaster(ParameterImage& image, SerialLine& line, ReplyTimer& replyTimer,
                           OperatorView& view)
    : image_(image), line_(line), replyTimer_(replyTimer), view_(view) {}

bool ModbusMaster::Send(const Frame& frame) {
    const bool taken = line_.WriteFrame(frame.bytes.data(), frame.length);  // a closed port simply sends nothing
    ResetSlots();
    requestFunction_ = frame.bytes[1];
    ++requestsSent_;
    awaitingReply_ = taken;
    if (onRequestSent) onRequestSent(taken);
    return taken;
}

void ModbusMaster::ResetSlots() {
    replyAction = [this] { NoAction(); };
    timeoutAction = [this] { ReportTimeout(); };
}

bool ModbusMaster::WriteRegister(std::uint16_t address, std::uint16_t value) {
    const Frame frame = WriteRegisterFrame(slaveAddress, address, value);
    const bool taken = Send(frame);
    view_.AppendTransmitLog(HexLogLine(frame.bytes.data(), frame.length));
    return taken;
}

bool ModbusMaster::ReadRegisters(std::uint16_t address, std::uint16_t count) {
    return Send(ReadRegistersFrame(slaveAddress, address, count));
}

bool ModbusMaster::WriteRegisters(std::uint16_t address, const std::uint16_t* values,
                                  std::uint16_t count) {
    return Send(WriteRegistersFrame(slaveAddress, address, values, count));
}

void ModbusMaster::Run(const Action& slot, bool endsTransaction) {
    // Run a copy: the action may send a request, which replaces the slot it is running from.
    const Action action = slot;
    const unsigned long sentBefore = requestsSent_;
    if (action) action();
    if (endsTransaction && requestsSent_ == sentBefore && onLineIdle) onLineIdle();
}

// A reply of another function than the request's answers an earlier request that the new one
// replaced: it runs the reply action as any valid reply does, but the new request still awaits
// its own reply.
void ModbusMaster::RunReplyAction(std::uint8_t replyFunction) { Run(replyAction, replyFunction == requestFunction_); }

void ModbusMaster::ReplyTimerExpired() {
    awaitingReply_ = false;  // unless the time-out action sends again
    Run(timeoutAction, true);
}

void ModbusMaster::DiscardPartialReply() {
    assemblyStep = AssemblyStep::SlaveAddress;
    replyLength = 0;
}

void ModbusMaster::ReportTimeout() {
    replyTimer_.SetEnabled(false);
    view_.ShowMessage(QT_TRANSLATE_NOOP("OperatorText", "通信超时"));
    view_.SetProgress(0);
}

void ModbusMaster::DeferImageUpdate(std::uint16_t& word, std::uint16_t value) {
    pendingWord_ = &word;
    pendingValue_ = value;
    replyAction = [this] { CommitPendingValue(); };
}

void ModbusMaster::CommitPendingValue() {
    if (pendingWord_) *pendingWord_ = pendingValue_;
}

void ModbusMaster::ReceiveBytes(const std::uint8_t* bytes, std::uint16_t length) {
    replyTimer_.SetEnabled(true);
    for (std::uint16_t i = 0; i < length; ++i) AssembleByte(bytes[i]);
}

void ModbusMaster::AssembleByte(std::uint8_t byte) {
    switch (assemblyStep) {
    case AssemblyStep::SlaveAddress:
        if (byte == slaveAddress) {
            replyFrame[0] = byte;
            assemblyStep = AssemblyStep::FunctionCode;
        }
        return;
    case AssemblyStep::FunctionCode:
        replyFrame[1] = byte;
        assemblyStep = (byte == ReadHoldingRegisters || byte == WriteSingleRegister || byte == WriteMultipleRegisters)
                           ? AssemblyStep::ThirdByte
                           : AssemblyStep::SlaveAddress;
        return;
    case AssemblyStep::ThirdByte:
        replyFrame[2] = byte;
        replyLength = 3;
        if (replyFrame[1] == ReadHoldingRegisters) {
            if (byte > LargestByteCount) {  // cannot be held: drop it and wait for the next start byte
                assemblyStep = AssemblyStep::SlaveAddress;
                replyLength = 0;
                return;
            }
            bytesToCome = static_cast<std::uint8_t>(byte + 2);
        } else {
            bytesToCome = 5;
        }
        assemblyStep = AssemblyStep::RestOfFrame;
        return;
    case AssemblyStep::RestOfFrame:
        replyFrame[replyLength++] = byte;
        if (--bytesToCome != 0) return;
        // Process a copy with the assembler already back at waiting: a message box shown while
        // the frame is processed runs a nested event loop, and bytes received then start afresh.
        std::uint8_t frame[MaxFrameBytes];
        const int frameLength = replyLength;
        std::copy(replyFrame, replyFrame + frameLength, frame);
        assemblyStep = AssemblyStep::SlaveAddress;
        replyLength = 0;
        ProcessReplyFrame(frame, frameLength);
        return;
    }
}

void ModbusMaster::ProcessReplyFrame(const std::uint8_t* frame, int length) {
    // A damaged read reply, or one that is not the whole block, counts as no reply: the reply
    // timer runs on, and its time-out action repeats the read or reports the time-out.
    const bool rejectedRead = frame[1] == ReadHoldingRegisters &&
                              (frame[2] != BlockByteCount || !HasValidCrc(frame, static_cast<std::size_t>(length)));
    if (rejectedRead) return;
    replyTimer_.SetEnabled(false);
    if (frame[0] != slaveAddress) return;  // the address changed while the frame came in
    if (frame[1] == requestFunction_) awaitingReply_ = false;  // answered, though an echo may be refused
    switch (frame[1]) {
    case ReadHoldingRegisters:
        for (std::size_t i = 0; i < BlockWords; ++i)
            image_[i] = static_cast<std::uint16_t>(frame[3 + 2 * i] << 8 | frame[4 + 2 * i]);
        view_.SetProgress(100);
        view_.ShowImage();
        RunReplyAction(frame[1]);
        return;
    case WriteMultipleRegisters:
        CheckEcho(frame, length, QT_TRANSLATE_NOOP("OperatorText", "接收校验错"));
        return;
    case WriteSingleRegister:
        CheckEcho(frame, length, QT_TRANSLATE_NOOP("OperatorText", "返回帧格式错误!"));
        return;
    default:
        return;
    }
}

// The echo of a write is not compared with the request: any CRC-correct echo completes it.
void ModbusMaster::CheckEcho(const std::uint8_t* frame, int length, const char* crcMessage) {
    if (!HasValidCrc(frame, static_cast<std::size_t>(length))) {
        view_.ShowMessage(crcMessage);
        return;
    }
    view_.SetProgress(100);
    RunReplyAction(frame[1]);
}

}  // namespace bldcfg
