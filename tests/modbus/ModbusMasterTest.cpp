#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakes/MasterRig.h"
#include "modbus/LineTime.h"
#include "modbus/ModbusMaster.h"

namespace bldcfg {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;
using testing::Hex;

const Bytes ReadBlock = Hex("01 03 80 00 00 20 6D D2");

Bytes WithCrc(Bytes frame) {
    frame.resize(frame.size() + 2);
    AppendCrc(frame.data(), static_cast<std::uint16_t>(frame.size() - 2));
    return frame;
}

// A read reply from slave 1 whose word i is first + i.
Bytes ReadReply(std::uint16_t first, std::uint8_t byteCount = 64) {
    Bytes frame = {0x01, 0x03, byteCount};
    for (std::uint16_t i = 0; i < byteCount / 2; ++i) {
        frame.push_back(static_cast<std::uint8_t>((first + i) >> 8));
        frame.push_back(static_cast<std::uint8_t>((first + i) & 0xFF));
    }
    return WithCrc(frame);
}

Bytes Damaged(Bytes frame) {
    frame.back() ^= 0xFF;
    return frame;
}

struct ModbusMasterTest : ::testing::Test, testing::MasterRig {
    std::vector<Outcome> outcomes;

    OutcomeHandler Record() {
        return [this](const Outcome& outcome) { outcomes.push_back(outcome); };
    }
    void Read(ModbusMaster::Chain chain) { master.Send(chain, ReadRequest(0x8000, 32), Record()); }
    void Write(ModbusMaster::Chain chain, std::uint16_t address, std::uint16_t value) {
        master.Send(chain, WriteRequest(address, value), Record());
    }
};

struct OutcomeCase {
    const char* name;
    Request request;
    Bytes reply;  // empty: nothing comes
    OutcomeKind kind;
    Damage damage;
    bool heardBytes;
    std::uint8_t exceptionCode;
};

TEST_F(ModbusMasterTest, EachReplyEndsTheExchangeWithItsOutcome) {
    const Bytes echo = Hex("01 06 80 06 00 64 41 E0");
    const Bytes block = ReadReply(0x0100);
    const Request write = WriteRequest(0x8006, 100);
    const Request read = ReadRequest(0x8000, 32);
    const OutcomeCase cases[] = {
        {"read reply", read, ReadReply(0x0100), OutcomeKind::Reply, Damage::None, true, 0},
        {"echo", write, echo, OutcomeKind::Reply, Damage::None, true, 0},
        // Any echo with a good CRC completes a write, whatever register or value it carries.
        {"echo of another register", write, WithCrc(Hex("01 06 80 07 12 34")), OutcomeKind::Reply, Damage::None, true, 0},
        {"multiple write echo", WriteRequest(0x8014, std::array<std::uint16_t, 4>{1, 2, 3, 4}.data(), 4),
         Hex("01 10 80 14 00 04 A8 0E"), OutcomeKind::Reply, Damage::None, true, 0},
        {"read reply, bad CRC", read, Damaged(ReadReply(0x0100)), OutcomeKind::Damaged, Damage::Crc, true, 0},
        {"read reply of 31 registers", read, ReadReply(0x0100, 62), OutcomeKind::Damaged, Damage::ByteCount, true, 0},
        {"read reply too long to hold", read, Hex("01 03 FF 00 00"), OutcomeKind::Damaged, Damage::ByteCount, true, 0},
        {"echo, bad CRC", write, Damaged(echo), OutcomeKind::Damaged, Damage::Crc, true, 0},
        {"exception", write, Hex("01 86 02 C3 A1"), OutcomeKind::Exception, Damage::None, true, 2},
        {"exception, bad CRC", write, Hex("01 86 02 C3 A2"), OutcomeKind::Damaged, Damage::Crc, true, 0},
        {"half a reply", read, Bytes(block.begin(), block.begin() + 30), OutcomeKind::NoReply,
         Damage::None, true, 0},
        {"nothing", write, {}, OutcomeKind::NoReply, Damage::None, false, 0},
        {"noise only", write, Hex("55 AA 00"), OutcomeKind::NoReply, Damage::None, true, 0},
    };
    for (const OutcomeCase& c : cases) {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        clocks.Advance(1s);
        master.Send(master.NewChain(), c.request, Record());
        Feed(c.reply);
        if (master.Exchanging()) TimeOut();
        Quiet();
        ASSERT_EQ(outcomes.size(), 1u);
        const Outcome& outcome = outcomes.front();
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.damage, c.damage);
        EXPECT_EQ(outcome.heardBytes, c.heardBytes);
        EXPECT_EQ(outcome.exceptionCode, c.exceptionCode);
        EXPECT_EQ(outcome.function, c.request.function);
        EXPECT_FALSE(master.Busy());
    }
}

TEST_F(ModbusMasterTest, RepliesCarryTheirWords) {
    Read(master.NewChain());
    Answer(ReadReply(0x1234));
    Write(master.NewChain(), 0x8006, 100);
    Answer(Hex("01 06 80 06 00 64 41 E0"));
    ASSERT_EQ(outcomes.size(), 2u);
    ASSERT_EQ(outcomes[0].wordCount, 32);
    EXPECT_EQ(outcomes[0].words[0], 0x1234);
    EXPECT_EQ(outcomes[0].words[31], 0x1234 + 31);
    ASSERT_EQ(outcomes[1].wordCount, 2);
    EXPECT_EQ(outcomes[1].words[0], 0x8006);
    EXPECT_EQ(outcomes[1].words[1], 100);
}

TEST_F(ModbusMasterTest, ReadReplyGivesTheSameWordsWhateverTheChunking) {
    const Bytes reply = ReadReply(0x1234);
    for (std::size_t split = 0; split <= reply.size(); ++split) {
        Read(master.NewChain());
        Feed(Bytes(reply.begin(), reply.begin() + static_cast<long>(split)));
        Feed(Bytes(reply.begin() + static_cast<long>(split), reply.end()));
        clocks.Advance(1s);
    }
    Read(master.NewChain());
    FeedBytewise(reply);
    ASSERT_EQ(outcomes.size(), reply.size() + 2);
    for (const Outcome& outcome : outcomes) {
        ASSERT_TRUE(outcome.Replied());
        EXPECT_EQ(outcome.words[5], 0x1234 + 5);
    }
}

// The time-out covers the exchange's line time and the turnaround allowance: 200 ms for a read
// and 150 ms for a write where that fits, longer at the slow rates.
TEST_F(ModbusMasterTest, TimeoutCoversTheExchangeAtThePortsRate) {
    struct Case { unsigned baud; bool read; std::chrono::milliseconds timeout; };
    const Case cases[] = {
        {115200, true, 200ms}, {9600, true, 200ms}, {4800, true, 261ms}, {2400, true, 421ms}, {1200, true, 742ms},
        {115200, false, 150ms}, {9600, false, 150ms}, {2400, false, 167ms}, {1200, false, 234ms},
    };
    for (const Case& c : cases) {
        master.SetBaudRate(c.baud);
        const Request request = c.read ? ReadRequest(0x8000, 32) : WriteRequest(0x8006, 1);
        master.Send(master.NewChain(), request, Record());
        EXPECT_EQ(timer.after, c.timeout) << c.baud << (c.read ? " read" : " write");
        TimeOut();
    }
}

// At 1200 baud the block's reply alone lasts 575 ms: it arrives byte by byte past the time-out
// and is taken whole, because every byte extends the wait.
TEST_F(ModbusMasterTest, AReplyStillArrivingIsNeverCutOff) {
    master.SetBaudRate(1200);
    Read(master.NewChain());
    const auto sent = clocks.steady;
    clocks.Advance(200ms);  // request and a slow turnaround
    for (std::uint8_t b : ReadReply(7)) {
        clocks.Advance(8ms);  // one character at 1200 baud
        master.ReceiveBytes(&b, 1);
        if (timer.pending && clocks.steady >= timer.due) Expire();
    }
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].Replied());
    EXPECT_GT(clocks.steady - sent, 742ms);  // past the time-out the request began with
}

// A reply that stops arriving ends after a few characters of silence, 30 ms at least: USB
// adapters hand bytes over in chunks up to 16 ms apart.
TEST_F(ModbusMasterTest, AReplyThatStopsEndsAfterASilence) {
    struct Case { unsigned baud; std::chrono::microseconds silence; };
    for (const Case c : {Case{115200, 30000us}, Case{9600, 30000us}, Case{1200, 41667us}}) {
        SCOPED_TRACE(c.baud);
        master.SetBaudRate(c.baud);
        outcomes.clear();
        Read(master.NewChain());
        clocks.Advance(std::chrono::duration_cast<std::chrono::milliseconds>(ExchangeTimeout(8, 69, c.baud, 200ms)) - 5ms);
        Feed(Hex("01 03 40 00"));
        EXPECT_EQ(timer.after, c.silence);
        clocks.Advance(16ms);
        Feed(Hex("01 02"));  // the next chunk, 16 ms later, still extends the wait
        EXPECT_EQ(timer.after, c.silence);
        Expire();
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].kind, OutcomeKind::NoReply);
        EXPECT_TRUE(outcomes[0].heardBytes);
    }
}

// Bytes the port has received by the time the time-out expires count before it does.
TEST_F(ModbusMasterTest, BytesWaitingAtTheTimeoutAreTakenFirst) {
    Read(master.NewChain());
    line.deliverReceived = [this] { Feed(ReadReply(3)); };
    Expire();
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].Replied());
}

// The operator's requests made while an exchange is on the line wait for it to end and for 3.5
// characters of quiet, then go out one after the other in the order made.
TEST_F(ModbusMasterTest, RequestsWaitForTheLineAndGoOutInTheOrderMade) {
    struct Case { unsigned baud; std::chrono::microseconds gap; };
    for (const Case c : {Case{9600, 3646us}, Case{19200, 1823us}, Case{115200, 1750us}}) {
        SCOPED_TRACE(c.baud);
        master.SetBaudRate(c.baud);
        line.sent.clear();
        clocks.Advance(1s);
        Read(master.NewChain());
        Write(master.NewChain(), 0x8006, 1);
        Write(master.NewChain(), 0x8007, 2);
        ASSERT_EQ(line.sent, std::vector<Bytes>{ReadBlock});
        Feed(ReadReply(5));
        EXPECT_EQ(line.sent.size(), 1u);
        ASSERT_TRUE(timer.pending);
        EXPECT_EQ(timer.after, c.gap + 1us);
        Expire();
        ASSERT_EQ(line.sent.size(), 2u);
        EXPECT_EQ(line.sent[1], WithCrc(Hex("01 06 80 06 00 01")));
        TimeOut();  // no reply at all: the next goes once the time-out has passed
        ASSERT_EQ(line.sent.size(), 3u);
        EXPECT_EQ(line.sent[2][3], 0x07);
        EchoLast();
        EXPECT_FALSE(master.Busy());
    }
}

// Bytes nobody asked for keep the line busy as well: the next request waits for their quiet.
TEST_F(ModbusMasterTest, StrayBytesDelayTheNextRequest) {
    Feed(Hex("01 03 40"));
    Read(master.NewChain());
    EXPECT_TRUE(line.sent.empty());
    Expire();
    EXPECT_EQ(line.sent, std::vector<Bytes>{ReadBlock});
}

// The monitor reads only when the operator has nothing waiting or being answered: the
// operator's request goes before the monitor's next read, which follows once the operator's
// chain has ended.
TEST_F(ModbusMasterTest, TheMonitorWaitsBehindTheOperatorsChain) {
    std::vector<std::string> order;
    const auto monitorRead = [&] {
        master.SendWhenIdle(ReadRequest(0x8000, 32), [&](const Outcome&) { order.push_back("sample"); });
    };
    monitorRead();
    ASSERT_EQ(line.sent.size(), 1u);
    const ModbusMaster::Chain chain = master.NewChain();
    master.Send(chain, WriteRequest(0x800C, 0x40), [&](const Outcome&) {
        order.push_back("echo");
        master.Send(chain, ReadRequest(0x8000, 32), [&](const Outcome&) { order.push_back("refresh"); });
        monitorRead();  // asked for inside the chain: waits behind its next step
    });
    monitorRead();
    Answer(ReadReply(1));  // the monitor's read in flight ends first
    ASSERT_EQ(line.sent.size(), 2u);
    EXPECT_EQ(line.sent[1][1], WriteSingleRegister);
    EchoLast();
    ASSERT_EQ(line.sent.size(), 3u);
    EXPECT_EQ(line.sent[2], ReadBlock);
    Answer(ReadReply(2));
    ASSERT_EQ(line.sent.size(), 4u);  // the chain has ended: the monitor's read goes
    Answer(ReadReply(3));
    EXPECT_EQ(order, (std::vector<std::string>{"sample", "echo", "refresh", "sample"}));
    EXPECT_FALSE(master.Busy());
}

// A new act of the operator abandons the chain that runs: its next step, queued or sent later,
// is dropped; the first requests of all acts go out.
TEST_F(ModbusMasterTest, ANewChainAbandonsTheNextStepsOfTheOldOne) {
    const ModbusMaster::Chain upload = master.NewChain();
    bool nextStepSent = true;
    master.Send(upload, WriteRequest(0x8001, 1), [&](const Outcome& outcome) {
        outcomes.push_back(outcome);
        nextStepSent = master.Send(upload, WriteRequest(0x8002, 2), Record());
    });
    const ModbusMaster::Chain entry = master.NewChain();  // made while the upload's write is on the line
    Write(entry, 0x8006, 100);
    EchoLast();
    EXPECT_FALSE(nextStepSent);
    ASSERT_EQ(line.sent.size(), 2u);
    EXPECT_EQ(line.sent[1][3], 0x06);
    EXPECT_FALSE(master.IsCurrent(upload));

    // A next step already queued when the new act comes is dropped too; first requests stay.
    const ModbusMaster::Chain first = master.NewChain();
    Write(first, 0x8010, 1);
    master.Send(first, WriteRequest(0x8011, 2), Record());  // queued behind the echo still owed
    Write(master.NewChain(), 0x8012, 3);
    EchoLast();
    EchoLast();
    EchoLast();
    std::vector<int> registers;
    for (const Bytes& frame : line.sent) registers.push_back(frame[3]);
    EXPECT_EQ(registers, (std::vector<int>{0x01, 0x06, 0x10, 0x12}));
}

// Event scripts: what a later request finds after an earlier one ended one way or another.
TEST_F(ModbusMasterTest, ANewRequestAfterAReplyATimeoutOrALateReply) {
    struct Script {
        const char* name;
        std::function<void()> firstEnds;
        std::vector<OutcomeKind> outcomes;
    };
    const Bytes echo = Hex("01 06 80 06 00 64 41 E0");
    const Script scripts[] = {
        {"after its reply", [&] { Feed(echo); }, {OutcomeKind::Reply, OutcomeKind::Reply}},
        {"after its time-out", [&] { TimeOut(); }, {OutcomeKind::NoReply, OutcomeKind::Reply}},
        // The echo of the write comes after its time-out, while the read waits: it is not the
        // read's reply, which still counts.
        {"after a late reply", [&] {
             TimeOut();
             Feed(echo);
         }, {OutcomeKind::NoReply, OutcomeKind::Reply}},
        // A cut-short echo leaves nothing behind in the assembler for the next reply.
        {"after a reply cut short", [&] {
             Feed(Bytes(echo.begin(), echo.begin() + 3));
             TimeOut();
         }, {OutcomeKind::NoReply, OutcomeKind::Reply}},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        outcomes.clear();
        clocks.Advance(1s);
        Write(master.NewChain(), 0x8006, 100);
        Read(master.NewChain());
        script.firstEnds();
        Quiet();
        Answer(ReadReply(9));
        std::vector<OutcomeKind> kinds;
        for (const Outcome& outcome : outcomes) kinds.push_back(outcome.kind);
        EXPECT_EQ(kinds, script.outcomes);
        EXPECT_FALSE(master.Busy());
    }
}

// A handler may run a nested event loop (a modal box) that brings more bytes: the master has
// ended the exchange before the handler runs, and a flood of bytes cannot overflow anything.
TEST_F(ModbusMasterTest, BytesArrivingInsideAHandlerNeitherOverflowNorDisturb) {
    Bytes flood(500, 0x01);
    for (std::size_t i = 1; i < flood.size(); i += 3) flood[i] = 0x03;
    const ModbusMaster::Chain chain = master.NewChain();
    master.Send(chain, WriteRequest(0x8006, 100), [&](const Outcome& outcome) {
        outcomes.push_back(outcome);
        Feed(flood);
        Read(chain);
        Quiet();
        Answer(ReadReply(0x0500));
    });
    Feed(Damaged(Hex("01 06 80 06 00 64 41 E0")));
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].kind, OutcomeKind::Damaged);
    EXPECT_TRUE(outcomes[1].Replied());
    EXPECT_EQ(outcomes[1].words[0], 0x0500);
}

TEST_F(ModbusMasterTest, AClosedPortRefusesEveryRequestAndTheLineLostEndsTheExchange) {
    Read(master.NewChain());
    Write(master.NewChain(), 0x8006, 1);
    line.open = false;
    master.LineLost();
    Quiet();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes[0].kind, OutcomeKind::LineLost);
    EXPECT_EQ(outcomes[1].kind, OutcomeKind::NotSent);
    Write(master.NewChain(), 0x8007, 1);  // refused at once
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[2].kind, OutcomeKind::NotSent);
    EXPECT_EQ(line.sent.size(), 1u);
    EXPECT_FALSE(master.Busy());
}

}  // namespace
}  // namespace bldcfg
