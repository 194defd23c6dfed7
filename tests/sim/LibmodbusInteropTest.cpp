// An independent Modbus master, libmodbus, against the virtual driver.
#include <gtest/gtest.h>
#include <modbus.h>

#include <cerrno>
#include <memory>

#include "sim/VirtualDriver.h"
#include "SimTestSupport.h"

namespace bldcfg {
namespace {

// Fixture giving each test its own VirtualDriver and a libmodbus RTU context on the driver's
// device. Members are destroyed in reverse order, so the context is freed by modbus_free before
// the driver goes away. TearDown closes the connection first.
struct LibmodbusInterop : ::testing::Test {
    VirtualDriver driver;
    std::unique_ptr<modbus_t, void (*)(modbus_t*)> context{nullptr, modbus_free};

    void SetUp() override {
        // The context uses 115200 baud, no parity, 8 data bits and 1 stop bit. An ASSERT failing
        // in SetUp ends the test before its body runs.
        context.reset(modbus_new_rtu(driver.DevicePath().c_str(), 115200, 'N', 8, 1));
        ASSERT_NE(context, nullptr);
        ASSERT_EQ(modbus_set_slave(context.get(), 1), 0);
        // The response timeout is 5 seconds.
        modbus_set_response_timeout(context.get(), 5, 0);
        ASSERT_EQ(modbus_connect(context.get()), 0) << modbus_strerror(errno);
    }
    void TearDown() override {
        if (context) modbus_close(context.get());
    }
};

TEST_F(LibmodbusInterop, ReadsTheBlock) {
    std::uint16_t words[32] = {};
    // libmodbus returns the number of registers read. The whole 32-word block is read from 0x8000,
    // so indexes such as ModelCode are offsets into it.
    ASSERT_EQ(modbus_read_registers(context.get(), 0x8000, 32, words), 32) << modbus_strerror(errno);
    EXPECT_EQ(words[ModelCode], 0x0100);
    EXPECT_EQ(words[SpeedKp], 100);
    EXPECT_EQ(words[MotorConfig], 0x0104);
    std::uint16_t tail[3] = {};
    // tail holds 0x801D to 0x801F, so tail[2] is the block's last word. A short read at an offset
    // must give the same value as the full read.
    ASSERT_EQ(modbus_read_registers(context.get(), 0x801D, 3, tail), 3);
    EXPECT_EQ(tail[2], words[ThresholdSpeed]);
}

TEST_F(LibmodbusInterop, WritesSingleAndMultipleRegisters) {
    ASSERT_EQ(modbus_write_register(context.get(), 0x8007, 42), 1) << modbus_strerror(errno);
    const std::uint16_t segments[8] = {11, 22, 33, 44, 55, 66, 77, 88};
    ASSERT_EQ(modbus_write_registers(context.get(), 0x8014, 8, segments), 8) << modbus_strerror(errno);
    std::uint16_t words[9] = {};
    // Reading 0x8013 to 0x801B puts the first segment write at words[1] and the last at words[8].
    ASSERT_EQ(modbus_read_registers(context.get(), 0x8013, 9, words), 9);
    EXPECT_EQ(words[1], 11);
    EXPECT_EQ(words[8], 88);
    EXPECT_EQ(driver.Model().Register(SpeedKi), 42);
}

TEST_F(LibmodbusInterop, ExceptionsReachTheMasterAsModbusErrors) {
    std::uint16_t word = 0;
    // 0x8020 is one past the 32-word block, and function 0x04 is not served. libmodbus turns each
    // exception reply into -1 with errno set.
    EXPECT_EQ(modbus_read_registers(context.get(), 0x8020, 1, &word), -1);
    EXPECT_EQ(errno, EMBXILADD);
    EXPECT_EQ(modbus_read_input_registers(context.get(), 0x8000, 1, &word), -1);
    EXPECT_EQ(errno, EMBXILFUN);
    // The armed fault makes the next write fail with a slave failure, and the write after it
    // succeeds.
    driver.Model().SetFault(FaultMode::Exception, 1);
    EXPECT_EQ(modbus_write_register(context.get(), 0x8006, 1), -1);
    EXPECT_EQ(errno, EMBXSFAIL);
    EXPECT_EQ(modbus_write_register(context.get(), 0x8006, 1), 1);
}

}  // namespace
}  // namespace bldcfg
