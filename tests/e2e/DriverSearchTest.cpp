// A read-all that gets no reply at all offers the search, and the search finds the virtual
// driver at an odd rate and address on the open port; the core then reads the block there.
#include <gtest/gtest.h>

#include "E2eSupport.h"
#include "serial/QtReplyTimer.h"
#include "ops/search/DriverSearch.h"
#include "sim/VirtualDriver.h"

namespace bldcfg {
namespace {

using namespace std::chrono_literals;
using testing::WaitUntil;

TEST(DriverSearchOnPort, ReadAllWithoutReplyFindsTheDriverAndReadsIt) {
    VirtualDriverOptions options;
    options.driver.address = 37;
    options.line.baud = 4800;
    VirtualDriver driver(options);
    testing::CoreOnPort core;
    core.Open(driver.PortName());

    QtReplyTimer searchTimer;
    DriverSearch search(core.serialPort, searchTimer, core.view);
    core.serialPort.onReceived = [&](const std::uint8_t* bytes, std::uint16_t length) {
        if (search.Running())
            search.scan.ReceiveBytes(bytes, length);
        else
            core.master.ReceiveBytes(bytes, length);
    };
    searchTimer.onExpired = [&] { search.scan.ReplyTimerExpired(); };
    search.setBaudRate = [&](unsigned baud) {
        core.serialPort.SwitchBaudRate(static_cast<int>(baud));
        return true;
    };
    search.useDriver = [&](const FoundDriver& found) {
        core.serialPort.SwitchBaudRate(static_cast<int>(found.baud));
        core.master.SetBaudRate(found.baud);
        core.master.SetSlaveAddress(found.address);
        core.ReadAll();
    };
    bool searched = false;
    core.commands.searchDriver = [&] {
        searched = true;
        search.Start(ScanPlan(ScanBaudRates, {33, 40}), static_cast<unsigned>(core.serialPort.baudRate));
    };

    core.view.answer = 0;  // 搜索
    core.commands.retryCount = 50;  // the first expiry is the read-all's last
    core.ReadAll();
    ASSERT_TRUE(WaitUntil([&] { return searched && !search.Running(); }, 20s));
    ASSERT_EQ(search.scan.Found().size(), 1u);
    search.Conclude();
    ASSERT_TRUE(WaitUntil([&] { return core.view.displays == 1; }));
    EXPECT_EQ(core.image, driver.Model().Registers());
    EXPECT_EQ(core.serialPort.baudRate, 4800);
    EXPECT_EQ(core.view.questions.size(), 1u);
    EXPECT_TRUE(core.view.messages.empty());
}

}  // namespace
}  // namespace bldcfg
