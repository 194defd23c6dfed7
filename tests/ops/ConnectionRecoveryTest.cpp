#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ops/ConnectionRecovery.h"
#include "ops/commands/DriveCommands.h"
#include "ops/entry/ParameterEntry.h"
#include "ops/files/ParameterFile.h"
#include "ops/files/ParameterUpload.h"
#include "ops/ParameterTestSupport.h"

namespace bldcfg {
namespace {

using testing::Bytes;

const std::string Timeout = "通信超时";

// The reply to the read of the block, every word 0x0101.
Bytes BlockReply() {
    Bytes frame = {0x01, 0x03, 0x40};
    frame.resize(3 + 64, 0x01);
    frame.resize(frame.size() + 2);
    AppendCrc(frame.data(), static_cast<std::uint16_t>(frame.size() - 2));
    return frame;
}

struct Recovery : ::testing::Test, testing::LineRig {
    DriveCommands commands{link, image, view};
    ParameterEntry entry{link, image, view};
    ParameterUpload upload{link, image, view};
    ConnectionRecovery recovery{master};
    testing::ScratchFolder folder;
    std::vector<std::string> events;  // what the window and the monitoring were told
    bool sampling = false;

    Recovery() {
        recovery.onLost = [this] { events.push_back("lost"); };
        recovery.onReconnected = [this] { events.push_back("back"); };
        recovery.pauseMonitoring = [this] {
            events.push_back("pause");
            return std::exchange(sampling, false);
        };
        recovery.resumeMonitoring = [this] {
            events.push_back("resume");
            sampling = true;
        };
        recovery.abandonMonitoring = [this] { events.push_back("abandon"); };
    }
    // The port closes itself, then says so.
    void Unplug() {
        line.open = false;
        recovery.DeviceLost();
    }
    void PlugBackIn(std::uint8_t address = 1, unsigned baud = 9600) {
        line.open = true;
        recovery.Reconnected(address, baud);
    }
};

// The operator may change the rate and the address while the port is gone: the returned port
// asks the driver at those, not at the ones it was lost with.
TEST_F(Recovery, TheReturnedPortAsksAtTheAddressAndRateHeldNow) {
    struct Case {
        const char* name;
        std::uint8_t address;
        unsigned baud;
    };
    for (const Case& c : {Case{"rate changed", 1, 19200}, Case{"address changed", 7, 9600}, Case{"both", 7, 1200}}) {
        SCOPED_TRACE(c.name);
        master.SetSlaveAddress(1);
        master.SetBaudRate(9600);
        Unplug();
        PlugBackIn(c.address, c.baud);
        EXPECT_FALSE(recovery.Waiting());
        EXPECT_EQ(master.SlaveAddress(), c.address);
        EXPECT_EQ(master.BaudRate(), c.baud);
        line.sent.clear();
        commands.ReadDriver(false);
        Quiet();  // the read waits for the quiet after the one the last loss ended
        ASSERT_EQ(line.sent.size(), 1u);
        EXPECT_EQ(line.sent[0][0], c.address) << "the next loss ends the read";
    }
}

TEST_F(Recovery, LossWhileIdleShowsNoBoxAndTheReturnRestoresTheState) {
    commands.ReadDriver(false);
    Answer(BlockReply());
    view.gauge.clear();
    Unplug();
    EXPECT_TRUE(recovery.Waiting());
    EXPECT_TRUE(view.messages.empty());
    EXPECT_TRUE(view.gauge.empty());
    EXPECT_FALSE(master.Busy());
    PlugBackIn();
    EXPECT_FALSE(recovery.Waiting());
    EXPECT_EQ(events, (std::vector<std::string>{"pause", "lost", "back"}));
    EXPECT_EQ(line.sent.size(), 1u);
}

// Each transaction still awaiting its reply ends as a time-out: one message, the gauge at 0, and
// nothing that goes on by itself once the device is back.
TEST_F(Recovery, TransactionInFlightEndsAsItsTimeout) {
    const auto file = folder / "drive.esp";
    ASSERT_TRUE(SaveParameterFile(file, ParameterImage{}).ok);
    struct Case {
        const char* name;
        std::function<void()> start;
        std::string message = Timeout;  // the upload says how far it got instead
    };
    const Case cases[] = {
        {"read-all while it repeats",
         [&] {
             commands.ReadDriver(false);
             TimeOut();
         }},
        {"read-all with a part of its reply", [&] {
             commands.ReadDriver(false);
             const Bytes reply = BlockReply();
             master.ReceiveBytes(reply.data(), 20);
         }},
        {"upload between two echoes",
         [&] {
             upload.LoadAndUpload(file);
             Echo();
             Echo();
         },
         "上传中断: 已写入 2/24\n停在: 过流时间"},
        {"entry awaiting its echo", [&] { entry.EnterPressed(EntryField::SpeedKp, "250"); }},
        {"command awaiting its echo", [&] { commands.DisableDrive(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
        ASSERT_TRUE(master.Exchanging());
        const std::size_t sent = line.sent.size();
        view.messages.clear();
        Unplug();
        Rest();
        EXPECT_EQ(view.messages, std::vector<std::string>{c.message});
        EXPECT_EQ(view.Gauge(), 0);
        EXPECT_FALSE(master.Busy());
        EXPECT_EQ(commands.retryCount, 0);
        EXPECT_EQ(image[SpeedKp], 0) << "an entry without its echo leaves the image";
        PlugBackIn();
        EXPECT_EQ(line.sent.size(), sent);
        EXPECT_EQ(view.messages.size(), 1u);
    }
    EXPECT_EQ(upload.uploadIndex, 3) << "the upload stalls where it was";

    // The returned device's first reply is assembled from its first byte.
    commands.ReadDriver(false);
    Answer(BlockReply());
    EXPECT_EQ(image[SpeedKp], 0x0101);
}

TEST_F(Recovery, MonitoringResumesOnlyIfItWasSampling) {
    sampling = true;
    Unplug();
    EXPECT_FALSE(sampling);
    PlugBackIn();
    EXPECT_TRUE(sampling);

    sampling = false;
    Unplug();
    PlugBackIn();
    EXPECT_FALSE(sampling);

    // The operator opens the port himself while waiting: monitoring stays as the loss left it,
    // and the run that was waiting for the device is over.
    EXPECT_EQ(std::count(events.begin(), events.end(), "abandon"), 0);
    sampling = true;
    Unplug();
    recovery.CancelWaiting();
    EXPECT_FALSE(recovery.Waiting());
    EXPECT_FALSE(sampling);
    EXPECT_EQ(std::count(events.begin(), events.end(), "resume"), 1);
    EXPECT_EQ(events.back(), "abandon");
    recovery.CancelWaiting();  // not waiting: nothing to abandon
    sampling = false;
    Unplug();
    recovery.CancelWaiting();  // nothing was sampling
    EXPECT_EQ(std::count(events.begin(), events.end(), "abandon"), 1);
}

}  // namespace
}  // namespace bldcfg
