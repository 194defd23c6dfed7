/*
 * Tests DriverSearch, which wraps a DriverScan (reachable as search.scan) and decides, when
 * Conclude is called after the scan, what to do with what it found. A single driver is handed to
 * useDriver. Several drivers go to pickDriver, unless the operator already took one with Pick
 * during the search. With none, the port is set back to the rate given to Start and the view gets
 * a message, except after a stop. The fixture advances the inner scan directly and answers as
 * address 5 with model code 0x0100.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ScanTestSupport.h"
#include "ops/search/DriverSearch.h"

namespace bldcfg {
namespace {

using testing::ModelCodeReply;

// The exact text the view must show when every probe was silent.
const std::string NoneFound = "未找到驱动器。波特率和终端号未改变。";
// The exact text shown when the search ended early with nothing found, here because the port
// refused a rate.
const std::string CutShort = "搜索中断，未找到驱动器。波特率和终端号未改变。";

// Address 5 at 9600 and at 19200 baud; the port was at 4800 before the search.
struct Search : ::testing::Test {
    testing::FakeLine line;
    testing::FakeTimer timer;
    testing::FakeView view;
    DriverSearch search{line, timer, view};
    // Lets a test check the last rate set, which is 4800 when the port is put back.
    std::vector<unsigned> rates;  // each rate the port was set to
    std::vector<std::size_t> offered;  // how many drivers each pick was offered
    // The index returned to pickDriver. A value of -1 declines every driver, so none is used and
    // the port goes back to its rate.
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
        // Two probes in order: 9600/5, then 19200/5.
        search.plan = ScanPlan({9600, 19200}, {5, 5});
        // 4800 is the rate the port had before the search, and the one restored when no driver is
        // used.
        search.Start(4800, SearchExtent::WholeRange);
    }
    // Lets the probe at `index` go out, then answers it or lets it end silent.
    void Probe(std::size_t index, bool answer) {
        while (search.Running() && line.sent.size() <= index) search.scan.ReplyTimerExpired();
        // The search can end while waiting (first driver found, stop, refused rate). In that case
        // no reply is sent.
        if (!search.Running()) return;
        if (answer) {
            const testing::Bytes reply = ModelCodeReply(5, 0x0100);
            search.scan.ReceiveBytes(reply.data(), static_cast<std::uint16_t>(reply.size()));
        }
    }
    // Conclude is called only after the scan has stopped running, as the search requires, and is
    // what applies the result.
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
    // Only the two probe rates are set; setting the driver's rate is left to useDriver, so 4800
    // never comes back.
    EXPECT_EQ(rates, (std::vector<unsigned>{9600, 19200})) << "the user of the driver sets its rate";
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(Search, TheOperatorPicksAmongSeveral) {
    // Choice 1 takes the second driver found, at 19200; choice -1 takes none.
    for (const int choice : {1, -1}) {
        SCOPED_TRACE(choice);
        used.clear();
        rates.clear();
        line.sent.clear();
        pick = choice;
        search.Start(4800, SearchExtent::WholeRange);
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
    // Both rounds offer the same two drivers: each Start begins with an empty list.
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
    // Each case ends the search after a silent first probe in a different way; the message list is
    // what the view must hold afterwards.
    const Case cases[] = {
        {"every step silent", [] {}, {NoneFound}},
        {"stopped", [&] { search.scan.Stop(); }, {}},
        {"the port refuses a rate", [&] { portTakesRates = false; }, {CutShort}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.messages.clear();
        rates.clear();
        // Reset before Start, because the third case leaves the port refusing rates.
        portTakesRates = true;
        search.Start(4800, SearchExtent::WholeRange);
        Probe(0, false);
        // In the refusing case the 19200 rate change fails, which cuts the scan short.
        c.end();
        Finish();
        EXPECT_TRUE(used.empty());
        EXPECT_EQ(rates.back(), 4800u);
        EXPECT_EQ(view.messages, c.messages);
    }
}

// "搜索" ends with the first driver that answers and uses it; "全部搜索" goes on to the end and
// offers a pick when several answered. Address 5 answers at the rates marked.
TEST_F(Search, StopsAtTheFirstDriverUnlessTheWholeRangeWasAsked) {
    struct Case {
        const char* name;
        SearchExtent extent;
        std::vector<bool> answers;  // at 9600, at 19200
        std::size_t probes;
        std::vector<unsigned> usedRates;
        std::vector<std::size_t> offered;
        std::vector<std::string> messages;
    };
    // Index 1 is the second driver, the one at 19200, whenever two are offered.
    pick = 1;
    const Case cases[] = {
        {"no driver, first", SearchExtent::FirstDriver, {false, false}, 2, {}, {}, {NoneFound}},
        {"no driver, whole", SearchExtent::WholeRange, {false, false}, 2, {}, {}, {NoneFound}},
        {"one driver, first", SearchExtent::FirstDriver, {false, true}, 2, {19200}, {}, {}},
        {"one driver, whole", SearchExtent::WholeRange, {true, false}, 2, {9600}, {}, {}},
        {"two drivers, first", SearchExtent::FirstDriver, {true, true}, 1, {9600}, {}, {}},
        {"two drivers, whole", SearchExtent::WholeRange, {true, true}, 2, {19200}, {2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        line.sent.clear();
        used.clear();
        offered.clear();
        view.messages.clear();
        search.Start(4800, c.extent);
        // Probe returns early once the search has ended, so in FirstDriver mode an answer at 9600
        // leaves only one request sent.
        for (std::size_t i = 0; i < c.answers.size(); ++i) Probe(i, c.answers[i]);
        Finish();
        EXPECT_EQ(line.sent.size(), c.probes);
        std::vector<unsigned> usedRates;
        for (const FoundDriver& driver : used) usedRates.push_back(driver.baud);
        EXPECT_EQ(usedRates, c.usedRates);
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(view.messages, c.messages);
    }
}

// A driver found can be taken at once while the whole range is searched: the scan stops there.
TEST_F(Search, ADriverFoundCanBeTakenWhileTheSearchGoesOn) {
    std::vector<std::size_t> shown;
    // Counts the drivers found at each report, to show onFound runs while the scan is still going.
    search.onFound = [&](const FoundDriver&) { shown.push_back(search.scan.Found().size()); };
    search.Start(4800, SearchExtent::WholeRange);
    // Pick before anything is found is ignored and the search keeps running.
    search.Pick(0);
    EXPECT_TRUE(search.Running()) << "nothing found yet to take";
    Probe(0, true);
    EXPECT_EQ(shown, std::vector<std::size_t>{1});
    ASSERT_TRUE(search.Running());
    // Picking the found driver stops the scan, so the 19200 probe never goes out and pickDriver is
    // not asked.
    search.Pick(0);
    EXPECT_FALSE(search.Running());
    search.Conclude();
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0].baud, 9600u);
    EXPECT_EQ(line.sent.size(), 1u);
    EXPECT_TRUE(offered.empty());
}

TEST_F(Search, AStoppedSearchUsesTheDriverItFound) {
    Probe(0, true);
    // Stopping with one driver found still uses it; only a stop with none found skips the message.
    search.scan.Stop();
    search.Conclude();
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0].baud, 9600u);
}

}  // namespace
}  // namespace bldcfg
