#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ScanTestSupport.h"
#include "ops/search/DriverSearch.h"

namespace bldcfg {
namespace {

using testing::ModelCodeReply;

const std::string NoneFound = "未找到驱动器。波特率和终端号未改变。";
const std::string CutShort = "搜索中断，未找到驱动器。波特率和终端号未改变。";

// Address 5 at 9600 and at 19200 baud; the port was at 4800 before the search.
struct Search : ::testing::Test {
    testing::FakeLine line;
    testing::FakeTimer timer;
    testing::FakeView view;
    DriverSearch search{line, timer, view};
    std::vector<unsigned> rates;  // each rate the port was set to
    std::vector<std::size_t> offered;  // how many drivers each pick was offered
    int pick = -1;
    std::vector<FoundDriver> used;
    bool portTakesRates = true;

    Search() {
        search.setBaudRate = [this](unsigned baud) {
            rates.push_back(baud);
            return portTakesRates;
        };
        search.pickDriver = [this](const std::vector<FoundDriver>& found) {
            offered.push_back(found.size());
            return pick;
        };
        search.useDriver = [this](const FoundDriver& driver) { used.push_back(driver); };
        search.Start(ScanPlan({9600, 19200}, {5, 5}), 4800);
    }
    // Lets the probe at `index` go out, then answers it or lets it end silent.
    void Probe(std::size_t index, bool answer) {
        while (search.Running() && line.sent.size() <= index) search.scan.ReplyTimerExpired();
        if (!search.Running()) return;
        if (answer) {
            const testing::Bytes reply = ModelCodeReply(5, 0x0100);
            search.scan.ReceiveBytes(reply.data(), static_cast<std::uint16_t>(reply.size()));
        }
    }
    void Finish() {
        while (search.Running()) search.scan.ReplyTimerExpired();
        search.Conclude();
    }
};

TEST_F(Search, TheOnlyDriverFoundIsUsed) {
    Probe(0, false);
    Probe(1, true);
    Finish();
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0].baud, 19200u);
    EXPECT_EQ(used[0].address, 5);
    EXPECT_EQ(used[0].modelCode, 0x0100);
    EXPECT_TRUE(offered.empty());
    EXPECT_EQ(rates, (std::vector<unsigned>{9600, 19200})) << "the user of the driver sets its rate";
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(Search, TheOperatorPicksAmongSeveral) {
    for (const int choice : {1, -1}) {
        SCOPED_TRACE(choice);
        used.clear();
        rates.clear();
        line.sent.clear();
        pick = choice;
        search.Start(ScanPlan({9600, 19200}, {5, 5}), 4800);
        Probe(0, true);
        Probe(1, true);
        Finish();
        if (choice == 1) {
            ASSERT_EQ(used.size(), 1u);
            EXPECT_EQ(used[0].baud, 19200u);
        } else {
            EXPECT_TRUE(used.empty());
            EXPECT_EQ(rates.back(), 4800u) << "the port goes back to its rate";
        }
    }
    EXPECT_EQ(offered, (std::vector<std::size_t>{2, 2}));
    EXPECT_TRUE(view.messages.empty());
}

// Without a driver nothing changes but the port's rate, which goes back; the operator learns why
// unless he stopped the search himself.
TEST_F(Search, WithoutADriverThePortGoesBackToItsRate) {
    struct Case {
        const char* name;
        std::function<void()> end;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"every step silent", [] {}, {NoneFound}},
        {"stopped", [&] { search.scan.Stop(); }, {}},
        {"the port refuses a rate", [&] { portTakesRates = false; }, {CutShort}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.messages.clear();
        rates.clear();
        portTakesRates = true;
        search.Start(ScanPlan({9600, 19200}, {5, 5}), 4800);
        Probe(0, false);
        c.end();
        Finish();
        EXPECT_TRUE(used.empty());
        EXPECT_EQ(rates.back(), 4800u);
        EXPECT_EQ(view.messages, c.messages);
    }
}

TEST_F(Search, AStoppedSearchUsesTheDriverItFound) {
    Probe(0, true);
    search.scan.Stop();
    search.Conclude();
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0].baud, 9600u);
}

}  // namespace
}  // namespace bldcfg
