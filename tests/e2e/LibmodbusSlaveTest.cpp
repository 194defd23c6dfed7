// An independent Modbus RTU slave, libmodbus, on the other end of a pseudo-terminal line: the
// core reads the block and writes single and multiple registers to it as it does to the driver;
// over an instant null modem, and over one that takes each byte's line time at 9600 and 1200 baud.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "LibmodbusSlave.h"
#include "LineKind.h"
#include "NullModem.h"
#include "ops/entry/SpeedDialog.h"

namespace bldcfg {
namespace {

using testing::LibmodbusSlave;
using testing::NullModem;
using testing::WaitUntil;

// Every word different, both bytes of each word different, so that an order mix-up shows.
ParameterImage DistinctWords() {
    ParameterImage words{};
    for (std::size_t i = 0; i < BlockWords; ++i) words[i] = static_cast<std::uint16_t>(0x1100 * (i % 15 + 1) + 2 * i + 1);
    return words;
}

struct LibmodbusAsSlave : ::testing::TestWithParam<testing::LineKind> {
    const testing::LineKind& lineKind = GetParam();
    NullModem line{lineKind.baud};
    LibmodbusSlave slave{line.PathB(), lineKind.PortBaud()};
    testing::CoreOnPort core;

    void SetUp() override {
        ASSERT_TRUE(line.IsValid());
        ASSERT_TRUE(slave.IsServing()) << modbus_strerror(errno);
        slave.SetRegisters(DistinctWords());
        core.Open(line.PathA(), lineKind.PortBaud());
    }
};

TEST_P(LibmodbusAsSlave, ReadAllFillsTheImageWithTheSlavesRegisters) {
    core.ReadAll();
    ASSERT_TRUE(WaitUntil([&] { return core.view.Gauge() == 100; }, lineKind.deadline));
    ASSERT_TRUE(core.Settle());
    EXPECT_EQ(core.image, DistinctWords());
    EXPECT_EQ(core.view.displays, 1);
    EXPECT_TRUE(core.view.messages.empty());
    EXPECT_EQ(core.line.sent.size(), 1u) << "no repetition";
}

TEST_P(LibmodbusAsSlave, SingleWriteEchoCommitsTheValueAndACommandRefreshes) {
    core.entry.EnterPressed(EntryField::SpeedKi, "4660");  // SpeedKi, 0x1234
    ASSERT_TRUE(WaitUntil([&] { return core.image[SpeedKi] == 0x1234; }, lineKind.deadline));
    EXPECT_EQ(slave.Registers()[SpeedKi], 0x1234);

    core.commands.DisableDrive();  // software disable, then the read of the block
    ASSERT_TRUE(WaitUntil([&] { return core.view.displays == 1; }, lineKind.deadline));
    ASSERT_TRUE(core.Settle());
    EXPECT_EQ(core.image[StatusWord], SoftwareDisableBit);
    EXPECT_EQ(core.image, slave.Registers());
    EXPECT_TRUE(core.view.messages.empty());
}

TEST_P(LibmodbusAsSlave, MultipleWriteEchoIsAccepted) {
    SpeedDialog dialog(DecodedSegmentSpeeds, core.link, core.image, core.view);
    const std::vector<std::string> rpm = {"60", "600", "1200", "1800", "2400", "3000", "3600", "39321"};
    dialog.Confirm(rpm);
    ASSERT_TRUE(WaitUntil([&] { return core.view.Gauge() == 100; }, lineKind.deadline));
    ASSERT_TRUE(core.Settle());

    EXPECT_EQ(core.line.sent.at(0).at(1), 0x10);
    const ParameterImage registers = slave.Registers();
    const std::uint16_t raw[] = {100, 1000, 2000, 3000, 4000, 5000, 6000, 65535};  // RPM x 100 / 60
    for (std::size_t n = 0; n < SegmentCount; ++n) EXPECT_EQ(registers[SegmentSpeed + n], raw[n]) << "segment " << n;
    EXPECT_EQ(registers[SegmentSpeed - 1], DistinctWords()[SegmentSpeed - 1]) << "nothing written before the segments";
    EXPECT_EQ(registers[SegmentSpeed + SegmentCount], DistinctWords()[SegmentSpeed + SegmentCount]) << "nor after them";
    EXPECT_TRUE(core.view.messages.empty()) << "a correct echo is not a checksum error";
}

INSTANTIATE_TEST_SUITE_P(Line, LibmodbusAsSlave, ::testing::ValuesIn(testing::LineKinds), testing::LineName);

}  // namespace
}  // namespace bldcfg
