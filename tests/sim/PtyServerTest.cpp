/*
 * Tests PtyServer, which serves a RegisterModel on a pseudo-terminal, together with VirtualDriver,
 * which wraps it. In each test a server is built on the fixture's model, and a PortClient opens
 * the device path (or a link to it), writes request frames and reads replies. Writes made through
 * the device show up in the same model the test checks. The tests cover split and noisy requests,
 * the silence before an unknown function is answered, clients reconnecting across Stop and Start,
 * and Close removing the device and link. They also cover pacing at a baud rate, refusing other
 * rates, and the driver's lifetime.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "sim/PtyServer.h"
#include "sim/VirtualDriver.h"
#include "SimTestSupport.h"

namespace bldcfg {
namespace {

using testing::Bytes;
using testing::Hex;
using testing::PortClient;
using testing::ReadRequest;
using testing::Sealed;
using testing::WriteRequest;

// lstat does not follow links, so a dangling symlink still counts as existing.
bool Exists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

// blockRead asks for 32 registers. Its reply is 69 bytes: address, function and byte count, then
// 64 data bytes, then 2 CRC bytes.
struct PtyServerTest : ::testing::Test {
    RegisterModel model;
    const Bytes blockRead = ReadRequest(0x8000, 32);
};

TEST_F(PtyServerTest, AClientReadsAndWritesThroughTheDevice) {
    PtyServer server(model);
    server.Start();
    // rfind with position 0 only matches at the start, so this is a prefix check.
    ASSERT_EQ(server.DevicePath().rfind("/dev/pts/", 0), 0u) << server.DevicePath();
    PortClient client(server.DevicePath());
    ASSERT_TRUE(client.IsOpen());
    // The 7-byte reply carries one word: address, function, byte count 2, the word, then the CRC.
    EXPECT_EQ(client.Transact(Hex("01 03 80 00 00 01 AD CA"), 7), Hex("01 03 02 01 00 B9 D4"));
    // A single write is answered by echoing the 8-byte request.
    EXPECT_EQ(client.Transact(WriteRequest(0x8006, 321), 8), WriteRequest(0x8006, 321));
    EXPECT_EQ(model.Register(SpeedKp), 321);
    const Bytes reply = client.Transact(blockRead, 69);
    ASSERT_EQ(reply.size(), 69u);
    // The 3 header bytes are skipped and each word takes 2 bytes.
    EXPECT_EQ(WordAt(&reply[3 + 2 * SpeedKp]), 321);
}

TEST_F(PtyServerTest, RequestsArrivingInPiecesOrBehindNoise) {
    PtyOptions options;
    options.silenceGap = std::chrono::seconds(10);  // the pieces must not be taken for two frames
    PtyServer server(model, options);
    server.Start();
    PortClient client(server.DevicePath());
    // Cuts after 1, 3 and 7 bytes split the 8-byte request at different places. Each split must
    // still give exactly one whole reply.
    for (std::size_t cut : {1, 3, 7}) {
        client.Write(Bytes(blockRead.begin(), blockRead.begin() + static_cast<std::ptrdiff_t>(cut)));
        client.Write(Bytes(blockRead.begin() + static_cast<std::ptrdiff_t>(cut), blockRead.end()));
        const Bytes reply = client.Read(69);
        ASSERT_EQ(reply.size(), 69u) << cut;
        EXPECT_TRUE(HasValidCrc(reply.data(), reply.size())) << cut;
    }
    // The five noise bytes sit ahead of a whole request. The server must slide past them and still
    // answer the request.
    Bytes noisy = Hex("FF 00 01 03 80");
    noisy.insert(noisy.end(), blockRead.begin(), blockRead.end());
    client.Write(noisy);
    EXPECT_EQ(client.Read(69).size(), 69u);
}

// Instantly, and on the paced line, where the request also takes its line time before the silence.
TEST_F(PtyServerTest, UnknownFunctionIsAnsweredAfterTheSilence) {
    // 0x2B is not a function the model serves, so the request's length is not known and it can
    // only be ended by the silence. The reply is an exception for 0x2B.
    const Bytes request = Sealed(Hex("01 2B 0E 01 00"));
    // baud 0 is the instant case. 9600 is the paced line.
    for (const unsigned baud : {0u, 9600u}) {
        SCOPED_TRACE(baud);
        PtyOptions options;
        options.baud = baud;
        PtyServer server(model, options);
        server.Start();
        PortClient client(server.DevicePath());
        const auto written = std::chrono::steady_clock::now();
        EXPECT_EQ(client.Transact(request, 5), Hex("01 AB 01 9E F0"));
        // Each byte takes 10 bits. At 9600 baud that is 10'000'000 / 9600 = 1041 µs per byte, and
        // the 7-byte request takes 7287 µs before the silence starts.
        const auto lineTime = std::chrono::microseconds(baud == 0 ? 0 : 10'000'000 / baud * request.size());
        EXPECT_GE(std::chrono::steady_clock::now() - written, lineTime + options.silenceGap);
    }
}

// Each client in the loop closes when its round ends. Stop halts serving but keeps the device, so
// a later Start serves on the same path.
TEST_F(PtyServerTest, ClientsComeAndGoWhileTheServerRuns) {
    PtyServer server(model);
    server.Start();
    for (int round = 0; round < 3; ++round) {
        PortClient client(server.DevicePath());
        EXPECT_EQ(client.Transact(WriteRequest(0x8007, static_cast<std::uint16_t>(round)), 8).size(), 8u) << round;
    }
    server.Stop();
    EXPECT_FALSE(server.Running());
    EXPECT_TRUE(Exists(server.DevicePath())) << "stopping keeps the device";
    server.Start();
    PortClient client(server.DevicePath());
    EXPECT_EQ(client.Transact(blockRead, 69).size(), 69u);
}

// Close, unlike Stop, removes both the device and the link. The client then reads nothing, and a
// zero-timeout poll reports POLLHUP at once.
TEST_F(PtyServerTest, CloseRemovesTheDeviceAndItsLinkAndHangsUpTheClient) {
    testing::TempDir dir;
    PtyOptions options;
    options.linkPath = dir.File("driver-port");
    PtyServer server(model, options);
    server.Start();
    const std::string device = server.DevicePath();
    // Start creates linkPath as a symlink to the device, and the client opens the device through
    // it.
    ASSERT_EQ(std::filesystem::read_symlink(options.linkPath), device);
    PortClient client(options.linkPath);
    EXPECT_EQ(client.Transact(blockRead, 69).size(), 69u);

    server.Close();
    EXPECT_FALSE(Exists(device));
    EXPECT_FALSE(Exists(options.linkPath));
    EXPECT_TRUE(client.Read(1).empty());
    pollfd hangup{client.Descriptor(), POLLIN, 0};
    ASSERT_EQ(::poll(&hangup, 1, 0), 1);
    EXPECT_NE(hangup.revents & POLLHUP, 0);
}

// A symlink left at linkPath is replaced. A regular file there makes Start throw, leaves the
// server closed and keeps the file's 7 bytes of "keep me".
TEST_F(PtyServerTest, LinkReplacesAStaleLinkButNeverAFile) {
    testing::TempDir dir;
    PtyOptions options;
    options.linkPath = dir.File("port");
    std::filesystem::create_symlink("/dev/pts/stale", options.linkPath);
    {
        // The scope ends the first server before the regular file is written over the link path.
        PtyServer server(model, options);
        server.Start();
        EXPECT_EQ(std::filesystem::read_symlink(options.linkPath), server.DevicePath());
    }
    std::ofstream(options.linkPath) << "keep me";
    PtyServer server(model, options);
    EXPECT_THROW(server.Start(), std::runtime_error);
    EXPECT_FALSE(server.IsOpen());
    EXPECT_EQ(std::filesystem::file_size(options.linkPath), 7u);
}

TEST_F(PtyServerTest, PacedLineStillDeliversWholeReplies) {
    PtyOptions options;
    options.baud = 38400;
    // A 2 ms turnaround separates the end of each request from the start of its reply.
    options.turnaround = std::chrono::milliseconds(2);
    PtyServer server(model, options);
    server.Start();
    // The client's rate must match the server's 38400.
    PortClient client(server.DevicePath(), B38400);
    for (int i = 0; i < 2; ++i) {
        const Bytes reply = client.Transact(blockRead, 69);
        ASSERT_EQ(reply.size(), 69u) << i;
        // reply[2] is the byte count: 32 words times 2 gives 64.
        EXPECT_EQ(reply[2], 64);
        EXPECT_TRUE(HasValidCrc(reply.data(), reply.size()));
    }
    EXPECT_EQ(client.Transact(WriteRequest(0x8006, 5), 8), WriteRequest(0x8006, 5));
}

// A request at another rate than the driver's reaches it as noise: nothing is carried out, and
// nothing or noise comes back. Without a rate of its own the driver answers at any rate.
TEST_F(PtyServerTest, DriverAnswersOnlyAtItsOwnBaudRate) {
    // The driver listens at 9600 and the client starts at 19200, so the 8-byte write arrives
    // garbled.
    const Bytes modelRead = ReadRequest(0x8000, 1);
    const Bytes modelReply = Sealed(Hex("01 03 02 01 00"));
    constexpr auto NothingComes = std::chrono::milliseconds(300);
    for (const bool noise : {false, true}) {
        SCOPED_TRACE(noise ? "noise" : "silence");
        RegisterModel driver;
        PtyOptions options;
        options.baud = 9600;
        options.noiseAtOtherBaud = noise;
        PtyServer server(driver, options);
        server.Start();
        PortClient client(server.DevicePath(), B19200);
        client.Write(WriteRequest(0x8006, 77));
        // Waits at most 300 ms for up to 8 bytes, and may return fewer.
        const Bytes heard = client.Read(8, NothingComes);
        if (noise) {
            // With noiseAtOtherBaud, 7 bytes come back and their CRC fails. Without it, nothing
            // comes back.
            EXPECT_EQ(heard.size(), 7u);
            EXPECT_FALSE(HasValidCrc(heard.data(), heard.size()));
        } else {
            EXPECT_TRUE(heard.empty());
        }
        // In both modes the garbled write must not be carried out.
        EXPECT_NE(driver.Register(SpeedKp), 77);

        // Once the client's rate matches the driver's, the same port answers normally.
        client.SetSpeed(B9600);
        EXPECT_EQ(client.Transact(modelRead, 7), modelReply);
    }

    // With default options no baud is set, so the server answers at 1200 and at 115200 alike.
    PtyServer server(model);
    server.Start();
    for (const speed_t speed : {B1200, B115200}) {
        PortClient client(server.DevicePath(), speed);
        EXPECT_EQ(client.Transact(modelRead, 7), modelReply) << speed;
    }
}

// address 7 makes the driver answer only frames sent to 7. RaiseAlarm(2) sets bit 2 of the word at
// 0x800C, which reads back as 0x0004. Leaving the scope destroys the driver, which removes its
// device.
TEST_F(PtyServerTest, VirtualDriverServesFromConstructionToDestruction) {
    std::string device;
    {
        VirtualDriverOptions options;
        options.driver.address = 7;
        VirtualDriver driver(options);
        device = driver.DevicePath();
        EXPECT_EQ(driver.PortName(), device);
        PortClient client(device);
        const Bytes reply = client.Transact(ReadRequest(0x8000, 1, 7), 7);
        EXPECT_EQ(reply, Sealed(Hex("07 03 02 01 00")));
        driver.Model().RaiseAlarm(2);
        EXPECT_EQ(client.Transact(ReadRequest(0x800C, 1, 7), 7), Sealed(Hex("07 03 02 00 04")));
    }
    EXPECT_FALSE(Exists(device));
}

}  // namespace
}  // namespace bldcfg
