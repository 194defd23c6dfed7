#pragma once
// Fakes for the seams of the core: the serial line, the master's line timer, the search's reply
// timer, the operator's view, and the poll schedule's wait timer and clocks.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "modbus/Seams.h"
#include "ops/OperatorView.h"
#include "modbus/SingleShotTimer.h"
#include "params/Registers.h"

namespace bldcfg::testing {

using Bytes = std::vector<std::uint8_t>;

struct FakeLine : SerialLine {
    bool open = true;
    std::vector<Bytes> sent;
    // Bytes received but not handed over yet: DeliverReceived hands them over.
    std::function<void()> deliverReceived;
    bool WriteFrame(const std::uint8_t* data, std::uint16_t length) override {
        if (!open) return false;
        sent.emplace_back(data, data + length);
        return true;
    }
    void DeliverReceived() override {
        if (deliverReceived) deliverReceived();
    }
};

// Steady and wall clocks that move only when the test moves them, both together.
struct FakeClocks {
    std::chrono::steady_clock::time_point steady{std::chrono::hours(1)};
    std::chrono::system_clock::time_point wall{std::chrono::seconds(1'700'000'000)};
    void Advance(std::chrono::milliseconds by) {
        steady += by;
        wall += by;
    }
    auto Steady() {
        return [this] { return steady; };
    }
    auto Wall() {
        return [this] { return wall; };
    }
};

// Expires only when the test says so; keeps when it would expire by the fake steady clock.
struct FakeLineTimer : LineTimer {
    explicit FakeLineTimer(const FakeClocks& clocks) : clocks(clocks) {}
    const FakeClocks& clocks;
    bool pending = false;
    std::chrono::microseconds after{0};  // of the last Start
    std::chrono::steady_clock::time_point due{};
    void Start(std::chrono::microseconds later) override {
        pending = true;
        after = later;
        due = clocks.steady + later;
    }
    void Stop() override { pending = false; }
};

// Counts the periods it starts, with the rules of the real timer.
struct FakeTimer : ReplyTimer {
    bool enabled = false;
    int interval = 150;
    int periodsStarted = 0;
    void SetEnabled(bool on) override {
        if (on && !enabled) ++periodsStarted;
        enabled = on;
    }
    bool Enabled() const override { return enabled; }
    void SetInterval(int ms) override {
        if (ms != interval && enabled) ++periodsStarted;
        interval = ms;
    }
    int Interval() const override { return interval; }
};

struct FakeView : OperatorView {
    std::vector<std::string> messages;   // warnings among them
    std::vector<std::string> warnings;
    std::vector<std::string> questions;  // the text of each question asked
    int answer = -1;                     // the button every question gets; -1: closed without a choice
    std::vector<int> gauge;  // every value set, in order
    int displays = 0;
    int settingsDisplays = 0;
    std::vector<std::string> log;
    // Runs while a message is "open", as a nested event loop would.
    std::function<void(const std::string&)> whileMessageOpen;

    // Messages and questions are kept as the window shows them in Chinese.
    void ShowMessage(const OperatorText& text) override {
        messages.push_back(text.Chinese());
        const auto nestedLoop = whileMessageOpen;  // it may replace itself
        if (nestedLoop) nestedLoop(messages.back());
    }
    void ShowWarning(const OperatorText& text) override {
        warnings.push_back(text.Chinese());
        ShowMessage(text);
    }
    int Ask(const OperatorText& text, const std::vector<OperatorText>&) override {
        questions.push_back(text.Chinese());
        return answer;
    }
    void SetProgress(int percent) override { gauge.push_back(percent); }
    void ShowImage() override { ++displays; }
    void ShowSettings() override { ++settingsDisplays; }
    void AppendTransmitLog(const std::string& line) override { log.push_back(line); }
    int Gauge() const { return gauge.empty() ? 0 : gauge.back(); }
};

// Expires only when the test says so.
struct FakeWaitTimer : SingleShotTimer {
    bool pending = false;
    int milliseconds = 0;  // of the last Start
    void Start(int ms) override {
        pending = true;
        milliseconds = ms;
    }
    void Stop() override { pending = false; }
};

// An image whose word i is first + i.
inline ParameterImage ImageFrom(std::uint16_t first) {
    ParameterImage image{};
    for (std::size_t i = 0; i < BlockWords; ++i) image[i] = static_cast<std::uint16_t>(first + i);
    return image;
}

// Parses "01 03 80 00" into bytes.
inline Bytes Hex(const std::string& text) {
    Bytes bytes;
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') { ++i; continue; }
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return bytes;
}

}  // namespace bldcfg::testing
