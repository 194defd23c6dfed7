// The reply assembler under arbitrary input: any bytes, any chunking, any slave address, timer
// expiries and new requests between chunks, and bytes delivered again while a message box or a
// reply action is open, as a nested event loop does.
//
// Input: byte 0 is slaveAddress. Of the rest, received bytes are taken from the front and the
// steps from the back: a step below 0xE0 delivers a chunk of step + 1 bytes; 0xE0 to 0xEF takes
// the next step byte as a length n, and delivers n bytes followed by their CRC in one chunk, so
// that frames with a correct CRC are easy to reach; 0xF0 to 0xF7 lets the reply timer expire;
// 0xF8 to 0xFB sends a read of the block; 0xFC to 0xFF takes the next step byte as the new
// slaveAddress. A nested delivery takes its length (0 to 255) from the back.
//
// Invariants: the assembler stays in its four states and never holds or expects more than its
// buffer; the image changes only through a displayed read reply, shown with the gauge at 100.
// As long as nothing was delivered from inside a callback, the bytes were processed in the order
// delivered, and a displayed image must then have come as a whole valid reply of 64 data bytes.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "link/ModbusMaster.h"

namespace bldcfg {
namespace {

constexpr std::uint8_t FirstSealedStep = 0xE0;
constexpr std::uint8_t FirstTimerStep = 0xF0;
constexpr std::uint8_t FirstRequestStep = 0xF8;
constexpr std::uint8_t FirstAddressStep = 0xFC;
constexpr int MaxNesting = 4;
constexpr std::size_t MaxNestedChunk = 255;

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

std::vector<std::uint8_t> ReadReplyOf(std::uint8_t slave, const ParameterImage& image) {
    std::vector<std::uint8_t> frame = {slave, ReadHoldingRegisters, 2 * BlockWords};
    for (const std::uint16_t word : image) {
        frame.push_back(static_cast<std::uint8_t>(word >> 8));
        frame.push_back(static_cast<std::uint8_t>(word & 0xFF));
    }
    frame.resize(frame.size() + 2);
    AppendCrc(frame.data(), static_cast<std::uint16_t>(frame.size() - 2));
    return frame;
}

class Harness final : SerialLine, ReplyTimer, OperatorView {
public:
    Harness(std::uint8_t address, FuzzedDataProvider& input) : input_(input) { master_.slaveAddress = address; }

    void Run() {
        while (input_.remaining_bytes() > 0) {
            const std::uint8_t step = input_.ConsumeIntegral<std::uint8_t>();
            if (step < FirstSealedStep) {
                if (!Deliver(input_.ConsumeBytes<std::uint8_t>(static_cast<std::size_t>(step) + 1))) return;
            } else if (step < FirstTimerStep) {
                std::vector<std::uint8_t> chunk = input_.ConsumeBytes<std::uint8_t>(input_.ConsumeIntegral<std::uint8_t>());
                chunk.resize(chunk.size() + 2);
                AppendCrc(chunk.data(), static_cast<std::uint16_t>(chunk.size() - 2));
                Deliver(chunk);
            } else if (step < FirstRequestStep) {
                master_.ReplyTimerExpired();
            } else if (step < FirstAddressStep) {
                master_.ReadRegisters(BlockStart, BlockWords);
                master_.replyAction = [this] { DeliverNested(); };  // an action that opens a message box
            } else {
                master_.slaveAddress = input_.ConsumeIntegral<std::uint8_t>();
            }
            CheckAssembler();
        }
    }

private:
    // Delivers the bytes in one receive event; false when there are none.
    bool Deliver(const std::vector<std::uint8_t>& chunk) {
        if (chunk.empty()) return false;
        if (depth_ > 0) nested_ = true;
        delivered_.insert(delivered_.end(), chunk.begin(), chunk.end());
        const ParameterImage before = image_;
        const std::uint64_t displaysBefore = displays_;
        master_.ReceiveBytes(chunk.data(), static_cast<std::uint16_t>(chunk.size()));
        CheckAssembler();
        Require(displays_ == displaysBefore ? image_ == before : image_ == displayed_);
        return true;
    }

    void DeliverNested() {
        CheckAssembler();
        if (depth_ >= MaxNesting) return;
        ++depth_;
        Deliver(input_.ConsumeBytes<std::uint8_t>(input_.ConsumeIntegralInRange<std::size_t>(0, MaxNestedChunk)));
        --depth_;
    }

    void CheckAssembler() const {
        Require(master_.replyLength >= 0 && master_.replyLength <= static_cast<int>(MaxFrameBytes));
        if (master_.assemblyStep == ModbusMaster::AssemblyStep::RestOfFrame)
            Require(master_.bytesToCome > 0 && master_.replyLength + master_.bytesToCome <= static_cast<int>(MaxFrameBytes));
    }

    bool WriteFrame(const std::uint8_t*, std::uint16_t) override { return true; }

    void SetEnabled(bool on) override { timerOn_ = on; }
    bool Enabled() const override { return timerOn_; }
    void SetInterval(int ms) override { interval_ = ms; }
    int Interval() const override { return interval_; }

    void ShowMessage(const OperatorText&) override { DeliverNested(); }
    void SetProgress(int percent) override { gauge_ = percent; }
    void ShowImage() override {
        Require(gauge_ == 100);
        ++displays_;
        displayed_ = image_;
        if (!nested_) {
            const auto reply = ReadReplyOf(master_.slaveAddress, image_);
            Require(std::search(delivered_.begin(), delivered_.end(), reply.begin(), reply.end()) != delivered_.end());
        }
    }
    void ShowSettings() override {}
    void AppendTransmitLog(const std::string&) override {}

    FuzzedDataProvider& input_;
    ParameterImage image_{};
    ModbusMaster master_{image_, *this, *this, *this};
    bool timerOn_ = false;
    int interval_ = 150;
    int gauge_ = 0;
    std::uint64_t displays_ = 0;
    ParameterImage displayed_{};
    int depth_ = 0;
    std::vector<std::uint8_t> delivered_;
    bool nested_ = false;
};

}  // namespace
}  // namespace bldcfg

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    FuzzedDataProvider input(data + 1, size - 1);
    bldcfg::Harness(data[0], input).Run();
    return 0;
}
