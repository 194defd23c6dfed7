// The master's exchanges under arbitrary input: any bytes, any chunking, any slave address,
// block reads and writes made by the operator between chunks, expiries of the line timer, and
// bytes delivered again while a message box or the display is open, as a nested event loop does.
//
// Input: byte 0 is the slave address. Then steps, each a byte, some followed by their operands:
//   below 0xC0   a chunk of (step % 32) + 1 received bytes;
//   0xC0-0xCF    a chunk of n bytes (the next byte % 100) followed by their CRC, so that frames with
//                a correct CRC are easy to reach;
//   0xD0-0xD7    the line timer expires, with the clock at its time;
//   0xD8-0xDF    the read of the block;
//   0xE0-0xEF    an entry: word (next byte % 32) written with the next two bytes, the image taking
//                the value from the echo;
//   0xF0-0xF7    "确定" of a dialog: the four words from SegmentSpeed written at once, from the next
//                eight bytes, the image taking them before the write;
//   0xF8-0xFF    the next byte becomes the slave address.
// A nested delivery takes its length (0 to 255) and bytes from the input.
//
// Invariants: an exchange on the line always has the line timer pending. The image changes only
// through a displayed read reply, shown with the gauge at 100, through a dialog's confirm, or
// through an entry's echo: a word takes an entered value only once a single-write echo with a
// good CRC has come after that entry's write went out. As long as nothing was delivered from
// inside a callback, a displayed image must have come as a whole valid reply of 64 data bytes.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "modbus/ModbusMaster.h"
#include "ops/OperatorLink.h"

namespace bldcfg {
namespace {

constexpr std::uint8_t FirstSealedStep = 0xC0;
constexpr std::uint8_t FirstTimerStep = 0xD0;
constexpr std::uint8_t FirstReadStep = 0xD8;
constexpr std::uint8_t FirstEntryStep = 0xE0;
constexpr std::uint8_t FirstConfirmStep = 0xF0;
constexpr std::uint8_t FirstAddressStep = 0xF8;
constexpr int MaxNesting = 4;
constexpr std::size_t MaxNestedChunk = 255;
constexpr std::size_t ConfirmWords = 4;

using Bytes = std::vector<std::uint8_t>;

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

Bytes ReadReplyOf(std::uint8_t slave, const ParameterImage& image) {
    Bytes frame = {slave, ReadHoldingRegisters, 2 * BlockWords};
    for (const std::uint16_t word : image) {
        frame.push_back(static_cast<std::uint8_t>(word >> 8));
        frame.push_back(static_cast<std::uint8_t>(word & 0xFF));
    }
    frame.resize(frame.size() + 2);
    AppendCrc(frame.data(), static_cast<std::uint16_t>(frame.size() - 2));
    return frame;
}

// Whether `bytes` hold a single-write echo from `slave` with a good CRC.
bool HoldsValidEcho(const Bytes& bytes, std::uint8_t slave) {
    for (std::size_t i = 0; i + 8 <= bytes.size(); ++i)
        if (bytes[i] == slave && bytes[i + 1] == WriteSingleRegister && HasValidCrc(&bytes[i], 8)) return true;
    return false;
}

class Harness final : SerialLine, LineTimer, OperatorView {
public:
    Harness(std::uint8_t address, FuzzedDataProvider& input) : input_(input) { master_.SetSlaveAddress(address); }

    void Run() {
        while (input_.remaining_bytes() > 0) {
            const std::uint8_t step = input_.ConsumeIntegral<std::uint8_t>();
            const ParameterImage before = image_;
            const std::uint64_t displaysBefore = displays_;
            bool confirmed = false;
            if (step < FirstSealedStep) {
                if (!Deliver(input_.ConsumeBytes<std::uint8_t>(static_cast<std::size_t>(step % 32) + 1))) return;
            } else if (step < FirstTimerStep) {
                Bytes chunk = input_.ConsumeBytes<std::uint8_t>(input_.ConsumeIntegral<std::uint8_t>() % 100);
                chunk.resize(chunk.size() + 2);
                AppendCrc(chunk.data(), static_cast<std::uint16_t>(chunk.size() - 2));
                Deliver(chunk);
            } else if (step < FirstReadStep) {
                Expire();
            } else if (step < FirstEntryStep) {
                link_.Send(link_.Begin(), ReadRequest(BlockStart, BlockWords));
            } else if (step < FirstConfirmStep) {
                const std::size_t word = input_.ConsumeIntegral<std::uint8_t>() % BlockWords;
                const std::uint16_t value = input_.ConsumeIntegral<std::uint16_t>();
                entries_.push_back({word, value});
                link_.SendDeferred(link_.Begin(), word, value, {}, [this](const OperationResult& result) { link_.Report(result); });
            } else if (step < FirstAddressStep) {
                for (std::size_t k = 0; k < ConfirmWords; ++k) image_[SegmentSpeed + k] = input_.ConsumeIntegral<std::uint16_t>();
                link_.Send(link_.Begin(), WriteRequest(RegisterAddress(SegmentSpeed), &image_[SegmentSpeed], ConfirmWords));
                confirmed = true;
            } else {
                master_.SetSlaveAddress(input_.ConsumeIntegral<std::uint8_t>());
            }
            CheckImage(before, displaysBefore, confirmed);
            Require(!master_.Exchanging() || timerPending_);
        }
    }

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    struct Entry {
        std::size_t word;
        std::uint16_t value;
        bool echoed = false;        // a valid single-write echo came after its write went out
        std::size_t sentAt = npos;  // bytes delivered when its write went out
        std::uint8_t slave = 0;     // that the write went to
    };

    bool Deliver(const Bytes& chunk) {
        if (chunk.empty()) return false;
        if (depth_ > 0) nested_ = true;
        delivered_.insert(delivered_.end(), chunk.begin(), chunk.end());
        for (Entry& entry : entries_)
            if (entry.sentAt != npos && HoldsValidEcho(Bytes(delivered_.begin() + static_cast<long>(entry.sentAt), delivered_.end()),
                                                     entry.slave))
                entry.echoed = true;
        master_.ReceiveBytes(chunk.data(), static_cast<std::uint16_t>(chunk.size()));
        return true;
    }

    void Expire() {
        if (!timerPending_) return;
        now_ = std::max(now_, due_);
        timerPending_ = false;
        master_.TimerExpired();
    }

    void DeliverNested() {
        if (depth_ >= MaxNesting) return;
        ++depth_;
        Deliver(input_.ConsumeBytes<std::uint8_t>(input_.ConsumeIntegralInRange<std::size_t>(0, MaxNestedChunk)));
        --depth_;
    }

    // Every word that changed in a step changed by a display, the confirm, or an echoed entry.
    void CheckImage(const ParameterImage& before, std::uint64_t displaysBefore, bool confirmed) const {
        if (displays_ != displaysBefore) return;  // ShowImage checked the whole image
        for (std::size_t word = 0; word < BlockWords; ++word) {
            if (image_[word] == before[word]) continue;
            if (confirmed && word >= SegmentSpeed && word < SegmentSpeed + ConfirmWords) continue;
            Require(std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
                return entry.word == word && entry.value == image_[word] && entry.echoed;
            }));
        }
    }

    bool WriteFrame(const std::uint8_t* data, std::uint16_t length) override {
        if (data[1] == ReadHoldingRegisters) readSlaves_.push_back(data[0]);
        // The entry whose write this is now waits for its echo from here on.
        if (length == 8 && data[1] == WriteSingleRegister) {
            const std::size_t word = static_cast<std::size_t>(((data[2] << 8 | data[3]) - BlockStart) & 0xFFFF);
            const std::uint16_t value = static_cast<std::uint16_t>(data[4] << 8 | data[5]);
            for (Entry& entry : entries_)
                if (entry.word == word && entry.value == value && entry.sentAt == npos) {
                    entry.sentAt = delivered_.size();
                    entry.slave = data[0];
                    break;
                }
        }
        return true;
    }
    void DeliverReceived() override {}

    void Start(std::chrono::microseconds after) override {
        timerPending_ = true;
        due_ = now_ + after;
    }
    void Stop() override { timerPending_ = false; }

    void ShowMessage(const OperatorText&) override { DeliverNested(); }
    void SetProgress(int percent) override { gauge_ = percent; }
    void ShowImage() override {
        Require(gauge_ == 100);
        ++displays_;
        if (!nested_)
            Require(std::any_of(readSlaves_.begin(), readSlaves_.end(), [&](std::uint8_t slave) {
                const Bytes reply = ReadReplyOf(slave, image_);
                return std::search(delivered_.begin(), delivered_.end(), reply.begin(), reply.end()) != delivered_.end();
            }));
        DeliverNested();
    }
    void ShowSettings() override {}
    void AppendTransmitLog(const std::string&) override {}

    FuzzedDataProvider& input_;
    std::chrono::steady_clock::time_point now_{std::chrono::hours(1)};
    std::chrono::steady_clock::time_point due_{};
    bool timerPending_ = false;
    ParameterImage image_{};
    ModbusMaster master_{*this, *this, [this] { return now_ += std::chrono::microseconds(100); }};
    OperatorLink link_{master_, image_, *this};
    int gauge_ = 0;
    std::uint64_t displays_ = 0;
    int depth_ = 0;
    Bytes delivered_;
    bool nested_ = false;
    std::vector<Entry> entries_;
    std::vector<std::uint8_t> readSlaves_;  // the slave addresses block reads went to
};

}  // namespace
}  // namespace bldcfg

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    FuzzedDataProvider input(data + 1, size - 1);
    bldcfg::Harness(data[0], input).Run();
    return 0;
}
