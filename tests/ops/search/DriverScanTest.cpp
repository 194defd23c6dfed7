/*
 * Tests drive a DriverScan over a fake line and a fake timer, so time only passes when the test
 * calls ReplyTimerExpired and replies only arrive when it calls ReceiveBytes. The fixture routes
 * each callback into a vector: rates set, probes announced, drivers found and end reasons. Each
 * test then checks the request order, the timer periods, the rule that the line must be quiet
 * before a request, and how a scan ends. The scan ends when it completes, when it is stopped (also
 * from inside a callback), when the port rejects a rate or the line closes, or at once on an empty
 * plan.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "ScanTestSupport.h"
#include "ops/search/DriverScan.h"

namespace bldcfg {
namespace {

using namespace std::chrono_literals;
using testing::Bytes;
using testing::ModelCodeRead;
using testing::ModelCodeReply;

// A scan on the fake line that records everything it reports.
struct Scan : ::testing::Test {
    testing::FakeLine line;
    testing::FakeTimer timer;
    DriverScan scan{line, timer};
    // The return value of setBaudRate comes from portTakesRates, so a test can make the port
    // refuse a rate.
    std::vector<unsigned> bauds;         // each rate the port was set to
    // Built as "baud/address index/total", for example "9600/2 2/4" for the third of four steps.
    std::vector<std::string> probes;     // "baud/address index/total"
    std::vector<int> intervals;          // the timer's period at each expiry
    std::vector<FoundDriver> found;
    std::vector<ScanEnd> ends;
    // Read inside setBaudRate, so setting it to false makes the next rate change fail.
    bool portTakesRates = true;

    Scan() {
        scan.setBaudRate = [this](unsigned baud) {
            bauds.push_back(baud);
            return portTakesRates;
        };
        scan.onProbe = [this](const ScanStep& step, std::size_t index, std::size_t total) {
            probes.push_back(std::to_string(step.baud) + "/" + std::to_string(step.address) + " " +
                             std::to_string(index) + "/" + std::to_string(total));
        };
        scan.onFound = [this](const FoundDriver& driver) { found.push_back(driver); };
        scan.onFinished = [this](ScanEnd end) { ends.push_back(end); };
    }

    // Records the period first, so each entry of intervals is the wait the scan had armed before
    // the expiry fired.
    void Expire() {
        intervals.push_back(timer.interval);
        scan.ReplyTimerExpired();
    }
    // Lets the timer run out until the next request has gone.
    void SendNext() {
        // Stops on either a new request or the end of the scan, so the loop cannot spin forever
        // when the scan stops sending.
        const std::size_t sent = line.sent.size();
        while (scan.Running() && line.sent.size() == sent) Expire();
    }
    // The size is narrowed to 16 bits to fit ReceiveBytes; the test frames are only a few bytes
    // long.
    void Hear(const Bytes& bytes) { scan.ReceiveBytes(bytes.data(), static_cast<std::uint16_t>(bytes.size())); }
};

TEST_F(Scan, ProbesEachStepInTurnSettingTheRateWhenItChanges) {
    // The plan reorders the rates into the scan order, 9600 before 1200, and probes address 1 at
    // both rates before address 2. The rate therefore changes at every step.
    scan.Start(ScanPlan({1200, 9600}, {1, 2}));
    // Each probe takes two expiries, the gap and then the silence: 4 probes need 8 expiries, and
    // the scan completes on the last one.
    for (int i = 0; i < 8; ++i) {
        ASSERT_TRUE(timer.enabled);
        Expire();
    }
    // Four rate changes for four probes, because consecutive steps never share a rate in this
    // plan.
    EXPECT_EQ(bauds, (std::vector<unsigned>{9600, 1200, 9600, 1200}));
    EXPECT_EQ(probes, (std::vector<std::string>{"9600/1 0/4", "1200/1 1/4", "9600/2 2/4", "1200/2 3/4"}));
    EXPECT_EQ(line.sent, (std::vector<Bytes>{ModelCodeRead(1), ModelCodeRead(1), ModelCodeRead(2), ModelCodeRead(2)}));
    // At each new rate the inter-frame gap of quiet, then the request and its silence, in whole
    // ms rounded up: 9600 baud 3.646 and 69.376 ms, 1200 baud 29.167 and 135.001 ms.
    EXPECT_EQ(intervals, (std::vector<int>{4, 70, 30, 136, 4, 70, 30, 136}));
    EXPECT_EQ(ends, std::vector<ScanEnd>{ScanEnd::Completed});
    EXPECT_FALSE(scan.Running());
    EXPECT_FALSE(timer.enabled);
    EXPECT_TRUE(found.empty());

    // The extra expiry after completion must not send a fifth request.
    Expire();
    EXPECT_EQ(line.sent.size(), 4u) << "a finished scan ignores the timer";
}

TEST_F(Scan, AfterAReplyOrNoiseTheNextRequestWaitsForQuiet) {
    // One rate, addresses 1 to 4, so only the first probe waits a gap for a rate change.
    scan.Start(ScanPlan({9600}, {1, 4}));
    SendNext();
    // The silence of address 1 ends with no traffic, so the request for address 2 goes out on the
    // same expiry with no further gap.
    Expire();
    EXPECT_EQ(line.sent.size(), 2u) << "a silent probe leaves the line quiet for long enough";
    // The reply is the answer for address 2. It re-arms the timer for the 4 ms gap instead of
    // sending the next request at once.
    Hear(ModelCodeReply(2, 0x0100));
    EXPECT_EQ(line.sent.size(), 2u);
    EXPECT_EQ(timer.interval, 4);
    Expire();
    EXPECT_EQ(line.sent.size(), 3u);
    // Two bytes that do not form a frame. The expiry after them still does not send, and the timer
    // is left on the 4 ms gap, so address 4 waits one more expiry.
    Hear(testing::Hex("00 FF"));
    Expire();
    EXPECT_EQ(line.sent.size(), 3u);
    EXPECT_EQ(timer.interval, 4);
    Expire();
    EXPECT_EQ(line.sent.size(), 4u);
    Expire();
    EXPECT_EQ(ends, std::vector<ScanEnd>{ScanEnd::Completed});
    EXPECT_EQ(found.size(), 1u);
}

TEST_F(Scan, ReportsEachDriverAsItAnswersAndGoesOn) {
    // The order is 9600/1, 19200/1, then addresses 2 and 3 at 9600, then addresses 2 and 3 at
    // 19200, as the comments on the calls trace.
    scan.Start(ScanPlan({9600, 19200}, {1, 3}));
    SendNext();                          // 9600/1
    SendNext();                          // 19200/1
    Hear(ModelCodeReply(1, 0x0400));
    SendNext();                          // 9600/2
    SendNext();                          // 9600/3
    Hear(ModelCodeReply(3, 0x0105));
    // A reply from address 3 while address 2 is probed is not reported: found stays at two.
    SendNext();                          // 19200/2: another address answers
    Hear(ModelCodeReply(3, 0x0105));
    SendNext();                          // 19200/3
    while (scan.Running()) Expire();
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].baud, 19200u);
    EXPECT_EQ(found[0].address, 1);
    EXPECT_EQ(found[0].modelCode, 0x0400);
    EXPECT_EQ(found[1].baud, 9600u);
    EXPECT_EQ(found[1].address, 3);
    EXPECT_EQ(found[1].modelCode, 0x0105);
    EXPECT_EQ(scan.Found().size(), 2u);
    EXPECT_EQ(line.sent.size(), 6u);
    EXPECT_EQ(ends, std::vector<ScanEnd>{ScanEnd::Completed});

    // Restarting on a finished scan is allowed. It clears Found and calls setBaudRate even though
    // no probe has run yet.
    scan.Start(ScanPlan({9600}, {5, 5}));
    EXPECT_TRUE(scan.Found().empty()) << "a new scan starts with no drivers found";
    EXPECT_EQ(bauds.back(), 9600u) << "and sets the rate again";
}

TEST_F(Scan, StopInTheMiddleOfAProbeEndsEverything) {
    scan.Start(ScanPlan({9600}, {1, 10}));
    SendNext();
    SendNext();
    const Bytes reply = ModelCodeReply(2, 0x0100);
    // Only the first 3 bytes of the reply arrive before Stop. The rest comes after the stop and
    // must not complete a frame or report a driver.
    Hear({reply.begin(), reply.begin() + 3});
    scan.Stop();
    EXPECT_EQ(ends, std::vector<ScanEnd>{ScanEnd::Stopped});
    EXPECT_FALSE(scan.Running());
    EXPECT_FALSE(timer.enabled);
    Hear({reply.begin() + 3, reply.end()});
    Expire();
    // A second Stop on a stopped scan reports no second end.
    scan.Stop();
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(line.sent.size(), 2u);
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(Scan, CallbacksMayStopTheScan) {
    // Stop is called from inside onFound. The scan must not arm the timer or send again after the
    // callback returns.
    scan.onFound = [this](const FoundDriver&) { scan.Stop(); };
    scan.Start(ScanPlan({9600}, {1, 10}));
    SendNext();
    Hear(ModelCodeReply(1, 0x0100));
    EXPECT_FALSE(timer.enabled);
    EXPECT_EQ(line.sent.size(), 1u) << "stopped when the first driver answered";

    scan.onProbe = [this](const ScanStep& step, std::size_t, std::size_t) {
        if (step.address == 3) scan.Stop();
    };
    // line.sent keeps the earlier request for address 1, so the total of 3 below is that request
    // plus addresses 1 and 2 of this run.
    scan.Start(ScanPlan({9600}, {1, 10}));
    SendNext();
    SendNext();
    // This expiry announces address 3 through onProbe, which stops the scan before the request is
    // written.
    Expire();
    EXPECT_EQ(line.sent.size(), 3u) << "address 3 is never sent";
    EXPECT_FALSE(timer.enabled);
    EXPECT_EQ(ends, (std::vector<ScanEnd>{ScanEnd::Stopped, ScanEnd::Stopped}));
}

TEST_F(Scan, PortThatFailsEndsTheScan) {
    portTakesRates = false;
    // The first setBaudRate inside Start fails, so the scan ends as LineFailed before announcing
    // any probe.
    scan.Start(ScanPlan({9600}, {1, 3}));
    EXPECT_TRUE(probes.empty());
    EXPECT_FALSE(timer.enabled);

    portTakesRates = true;
    scan.Start(ScanPlan({9600}, {1, 3}));
    SendNext();
    // The port accepts the rate but the line is closed, so the next request cannot go and the scan
    // ends as LineFailed.
    line.open = false;
    Expire();
    EXPECT_EQ(line.sent.size(), 1u);
    EXPECT_FALSE(scan.Running());
    EXPECT_FALSE(timer.enabled);
    EXPECT_EQ(ends, (std::vector<ScanEnd>{ScanEnd::LineFailed, ScanEnd::LineFailed}));
}

TEST_F(Scan, EmptyPlanCompletesAtOnce) {
    // With no rates there are no steps: Start reports Completed without setting a rate or arming a
    // send.
    scan.Start(ScanPlan(std::vector<unsigned>{}));
    EXPECT_EQ(ends, std::vector<ScanEnd>{ScanEnd::Completed});
    EXPECT_TRUE(line.sent.empty());
    EXPECT_TRUE(bauds.empty());
}

}  // namespace
}  // namespace bldcfg
