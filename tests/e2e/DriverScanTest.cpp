// The driver scan over SerialPort and the Qt reply timer against the virtual driver, which answers
// only at its own baud rate as the scan switches the pseudo-terminal from rate to rate.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "cli/ScanOnPort.h"
#include "sim/VirtualDriver.h"

namespace bldcfg {
namespace {

using namespace std::chrono_literals;

TEST(DriverScanOnPort, FindsADriverAtAnOddRateAndAddressAndNothingElse) {
    struct Case {
        const char* name;
        unsigned baud;
        std::uint8_t address;
        std::uint16_t modelCode;
        bool noiseAtOtherBaud;
        AddressRange addresses;
        std::optional<std::chrono::milliseconds> turnaround;  // the line's 1 ms unless set
    };
    const Case cases[] = {
        {"4800 baud, address 37", 4800, 37, 0x0400, false, {33, 40}, std::nullopt},
        {"56000 baud, address 200, noise at the other rates", 56000, 200, 0x0105, true, {198, 201}, std::nullopt},
        // A driver that takes the whole of the default turnaround allowance, at the rate where
        // the probe's time-out has the least to spare.
        {"115200 baud, address 9, turnaround 50 ms", 115200, 9, 0x0100, false, {8, 10}, 50ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualDriverOptions options;
        options.driver.address = c.address;
        options.driver.modelCode = c.modelCode;
        options.line.baud = c.baud;
        options.line.noiseAtOtherBaud = c.noiseAtOtherBaud;
        options.line.turnaround = c.turnaround;
        VirtualDriver driver(options);
        ScanOnPort scanner;
        scanner.Open(driver.PortName());
        ASSERT_EQ(scanner.Run(ScanPlan(ScanBaudRates, c.addresses), 30s),
                  ScanEnd::Completed)
            << scanner.portError;
        ASSERT_EQ(scanner.scan.Found().size(), 1u);
        const FoundDriver& found = scanner.scan.Found()[0];
        EXPECT_EQ(found.baud, c.baud);
        EXPECT_EQ(found.address, c.address);
        EXPECT_EQ(found.modelCode, c.modelCode);
        const std::size_t replyBytes = 7;
        if (c.noiseAtOtherBaud) {
            EXPECT_GT(scanner.bytesReceived, replyBytes) << "noise was heard and taken for no driver";
        } else {
            EXPECT_EQ(scanner.bytesReceived, replyBytes);
        }
        EXPECT_EQ(scanner.serialPort.baudRate, 56000) << "the port is left at the last rate of the plan";
    }
}

}  // namespace
}  // namespace bldcfg
