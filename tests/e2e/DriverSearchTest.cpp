// A read-all that gets no reply at all offers the search, and the search finds the virtual
// driver at an odd rate and address on the open port; the core then reads the block there.
#include <gtest/gtest.h>

#include <vector>

#include "E2eSupport.h"
#include "serial/QtReplyTimer.h"
#include "ops/search/DriverSearch.h"
#include "sim/VirtualDriver.h"

namespace bldcfg {
namespace {

using namespace std::chrono_literals;
using testing::WaitUntil;

// The core on the virtual driver's port with a search that reads the block of the driver it
// settles on.
struct SearchOnPort {
    explicit SearchOnPort(const VirtualDriverOptions& options, unsigned portBaud) : driver(options) {
        core.Open(driver.PortName(), portBaud);
        core.serialPort.onReceived = [this](const std::uint8_t* bytes, std::uint16_t length) {
            if (search.Running())
                search.scan.ReceiveBytes(bytes, length);
            else
                core.master.ReceiveBytes(bytes, length);
        };
        searchTimer.onExpired = [this] { search.scan.ReplyTimerExpired(); };
        search.setBaudRate = [this](unsigned baud) {
            core.serialPort.SwitchBaudRate(static_cast<int>(baud));
            return true;
        };
        search.useDriver = [this](const FoundDriver& found) {
            core.serialPort.SwitchBaudRate(static_cast<int>(found.baud));
            core.master.SetBaudRate(found.baud);
            core.master.SetSlaveAddress(found.address);
            core.ReadAll();
        };
        search.pickDriver = [](const std::vector<FoundDriver>&) { return 0; };
    }
    VirtualDriver driver;
    testing::CoreOnPort core;
    QtReplyTimer searchTimer;
    DriverSearch search{core.serialPort, searchTimer, core.view};
};

TEST(DriverSearchOnPort, ReadAllWithoutReplyFindsTheDriverAndReadsIt) {
    VirtualDriverOptions options;
    options.driver.address = 37;
    options.line.baud = 4800;
    SearchOnPort port(options, 115200);
    testing::CoreOnPort& core = port.core;
    DriverSearch& search = port.search;
    bool searched = false;
    core.commands.searchDriver = [&](SearchExtent extent) {
        searched = true;
        search.plan = ScanPlan(ScanBaudRates, {33, 40});
        search.Start(static_cast<unsigned>(core.serialPort.baudRate), extent);
    };

    core.view.answer = 0;  // 搜索
    core.commands.retryCount = 50;  // the first expiry is the read-all's last
    core.ReadAll();
    ASSERT_TRUE(WaitUntil([&] { return searched && !search.Running(); }, 20s));
    ASSERT_EQ(search.scan.Found().size(), 1u);
    search.Conclude();
    ASSERT_TRUE(WaitUntil([&] { return core.view.displays == 1; }));
    EXPECT_EQ(core.image, port.driver.Model().Registers());
    EXPECT_EQ(core.serialPort.baudRate, 4800);
    EXPECT_EQ(core.view.questions.size(), 1u);
    EXPECT_TRUE(core.view.messages.empty());
}

// On the paced half-duplex line: "搜索" ends with the first driver that answers, "全部搜索" goes
// through the plan. A search that finds nothing takes the time the question announced: not less
// (the probe's timer never fires early), and not much more (each probe's wait ends with its
// timer, the event loop adds little). The driver answers at one rate, at every rate (a driver
// seen twice), or not at the plan's addresses.
TEST(DriverSearchOnPort, StopsAtTheFirstDriverUnlessAskedForAllAndTakesTheTimeItAnnounced) {
    struct Case {
        const char* name;
        unsigned driverBaud;  // 0: at every rate
        std::uint8_t address;
        SearchExtent extent;
        std::size_t found;
    };
    const Case cases[] = {
        {"no driver", 9600, 60, SearchExtent::WholeRange, 0},
        {"one driver, up to the first", 19200, 5, SearchExtent::FirstDriver, 1},
        {"two drivers, up to the first", 0, 5, SearchExtent::FirstDriver, 1},
        {"two drivers, all", 0, 5, SearchExtent::WholeRange, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualDriverOptions options;
        options.driver.address = c.address;
        options.line.baud = c.driverBaud;
        options.line.turnaround = 5ms;
        SearchOnPort port(options, 9600);
        port.search.plan = ScanPlan({9600, 19200, 4800}, {3, 8});
        const auto announced = std::chrono::duration_cast<std::chrono::milliseconds>(port.search.plan.SilentLineTime());
        const auto start = std::chrono::steady_clock::now();
        port.search.Start(9600, c.extent);
        ASSERT_TRUE(WaitUntil([&] { return !port.search.Running(); }, 20s));
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        EXPECT_EQ(port.search.scan.Found().size(), c.found);
        if (c.found == 0) {
            EXPECT_GE(took, announced);
            EXPECT_LE(took, announced * 3 / 2 + 300ms) << "announced " << announced.count() << " ms";
        } else if (c.extent == SearchExtent::FirstDriver) {
            EXPECT_LT(took, announced / 2) << "the search ends with the first driver";
        }
        port.search.Conclude();
        EXPECT_EQ(port.core.view.messages.empty(), c.found > 0);
    }
}

}  // namespace
}  // namespace bldcfg
