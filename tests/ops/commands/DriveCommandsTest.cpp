#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fakes/Fakes.h"
#include "ops/commands/DriveCommands.h"
#include "ops/ParameterTestSupport.h"

namespace bldcfg {
namespace {

using testing::Bytes;
using testing::Hex;
using testing::ReadReply;

const Bytes ReadBlock = Hex("01 03 80 00 00 20 6D D2");
const Bytes SoftwareDisable = Hex("01 06 80 0C 00 40 61 F9");
const Bytes SoftwareEnable = Hex("01 06 80 0C 00 00 60 09");
const Bytes SaveEeprom = Hex("01 06 80 00 00 01 61 CA");
const Bytes TestWrite = Hex("01 06 80 10 00 82 21 AE");
const std::string Timeout = "通信超时";

ParameterImage DriverWords(std::uint16_t statusWord) {
    ParameterImage words{};
    for (std::size_t i = 0; i < BlockWords; ++i) words[i] = static_cast<std::uint16_t>(0x0300 + i);
    words[StatusWord] = statusWord;
    return words;
}

struct DriveCommandsTest : ::testing::Test, testing::LineRig {
    DriveCommands commands{link, image, view};

    // Time-outs until "通信超时" shows; the number of the time-out that showed it.
    int TimeoutsUntilTheMessage(int most) {
        for (int timeout = 1; timeout <= most; ++timeout) {
            TimeOut();
            if (!view.messages.empty()) return timeout;
        }
        return 0;
    }
};

TEST(DriveCommands, FramesOnTheWire) {
    struct Case { const char* button; std::function<void(DriveCommands&)> click; const Bytes& frame; };
    const Case cases[] = {
        {"read-all", [](DriveCommands& c) { c.ReadDriver(false); }, ReadBlock},
        {"software disable", [](DriveCommands& c) { c.DisableDrive(); }, SoftwareDisable},
        {"software enable", [](DriveCommands& c) { c.EnableDrive(); }, SoftwareEnable},
        {"clear alarms", [](DriveCommands& c) { c.ClearAlarms(); }, SoftwareEnable},
        {"save read", [](DriveCommands& c) { c.SaveToEeprom(); }, ReadBlock},
        {"test write", [](DriveCommands& c) { c.WriteTestInputMode(); }, TestWrite},
    };
    for (const Case& c : cases) {
        testing::LineRig rig;
        DriveCommands commands{rig.link, rig.image, rig.view};
        c.click(commands);
        EXPECT_EQ(rig.line.sent, std::vector<Bytes>{c.frame}) << c.button;
        EXPECT_EQ(rig.image, ParameterImage{}) << "no command writes the image itself";
    }
}

TEST_F(DriveCommandsTest, ReadAllWithThePortClosedOnlyShowsTheMessage) {
    commands.retryCount = 7;
    commands.ReadDriver(true);
    EXPECT_EQ(view.messages, std::vector<std::string>{"请连接直流无刷驱动器，并选择与之相连的串口打开!"});
    EXPECT_TRUE(line.sent.empty());
    EXPECT_FALSE(master.Busy());
    EXPECT_TRUE(view.gauge.empty());
    EXPECT_EQ(commands.retryCount, 7);
}

TEST_F(DriveCommandsTest, SilentDriverGetsFiftyRepetitionsThenOneTimeout) {
    commands.ReadDriver(false);
    EXPECT_EQ(timer.after, std::chrono::milliseconds(200));
    EXPECT_EQ(view.gauge, std::vector<int>{50});

    int retryCountWhileOpen = -1;
    view.whileMessageOpen = [&](const std::string&) {
        retryCountWhileOpen = commands.retryCount;
        EXPECT_NE(view.Gauge(), 0);  // the gauge drops only once the message is closed
    };
    EXPECT_EQ(TimeoutsUntilTheMessage(60), 51);
    EXPECT_EQ(line.sent, std::vector<Bytes>(51, ReadBlock));
    EXPECT_EQ(view.messages, std::vector<std::string>{Timeout});
    EXPECT_EQ(retryCountWhileOpen, 0);
    EXPECT_EQ(view.Gauge(), 0);
    EXPECT_FALSE(master.Busy());
    EXPECT_EQ(commands.retryCount, 0);

    // The give-up leaves RetryReadAll in the slot, and the next read-all starts from 0 again.
    line.sent.clear();
    view.messages.clear();
    commands.ReadDriver(false);
    EXPECT_EQ(TimeoutsUntilTheMessage(60), 51);
    EXPECT_EQ(line.sent.size(), 51u);
}

TEST_F(DriveCommandsTest, RepetitionsOfEarlierReadAllsCountAgainstLaterOnes) {
    commands.ReadDriver(false);
    for (int i = 0; i < 3; ++i) TimeOut();
    const ParameterImage words = DriverWords(0x0041);
    Answer(ReadReply(words));
    EXPECT_EQ(image, words);
    EXPECT_EQ(view.Gauge(), 100);
    EXPECT_EQ(view.displays, 1);
    EXPECT_FALSE(master.Busy());
    EXPECT_EQ(commands.retryCount, 3);
    EXPECT_TRUE(view.messages.empty());

    line.sent.clear();
    commands.ReadDriver(false);
    EXPECT_EQ(TimeoutsUntilTheMessage(60), 48);
    EXPECT_EQ(line.sent.size(), 1u + 47u);
}

// With a search at hand, the give-up asks whether to search, up to the first driver or through
// the whole range, whose time it tells; any other answer leaves everything as the time-out
// message does.
TEST_F(DriveCommandsTest, GiveUpOffersTheSearchWhenTheProgramHasOne) {
    const std::string question = "通信超时\n未收到驱动器应答。是否自动搜索波特率和终端号?\n"
                                 "搜索在找到第一个驱动器时停止；全部搜索最长约需 68 秒。";
    std::vector<int> gaugeAtSearch;
    std::vector<SearchExtent> extents;
    commands.searchDriver = [&](SearchExtent extent) {
        gaugeAtSearch.push_back(view.Gauge());
        extents.push_back(extent);
    };
    commands.wholeSearchTime = [] { return std::chrono::microseconds(67'000'001); };
    struct Case {
        int answer;
        std::vector<SearchExtent> extents;
    };
    for (const Case& c : {Case{2, {}}, Case{-1, {}}, Case{0, {SearchExtent::FirstDriver}},
                          Case{1, {SearchExtent::WholeRange}}}) {
        SCOPED_TRACE(c.answer);
        view.questions.clear();
        gaugeAtSearch.clear();
        extents.clear();
        view.answer = c.answer;
        commands.ReadDriver(false);
        for (int timeout = 1; timeout <= 51; ++timeout) TimeOut();
        EXPECT_EQ(view.questions, std::vector<std::string>{question});
        EXPECT_EQ(view.Gauge(), 0);
        EXPECT_FALSE(master.Busy());
        EXPECT_EQ(commands.retryCount, 0);
        EXPECT_EQ(extents, c.extents);
        EXPECT_EQ(gaugeAtSearch, std::vector<int>(c.extents.size(), 0));
    }
    EXPECT_TRUE(view.messages.empty());

    // A port that refuses the repetition has no line to search: the plain message.
    commands.ReadDriver(false);
    line.open = false;
    TimeOut();
    EXPECT_EQ(view.messages, std::vector<std::string>{Timeout});
    EXPECT_EQ(view.questions.size(), 1u);
}

// The port closed while the read-all repeats: a repetition it refuses ends the read-all as the
// fiftieth would, instead of repeating into a closed port for ten seconds.
TEST_F(DriveCommandsTest, RepetitionThePortRefusesGivesUpAtOnce) {
    commands.ReadDriver(false);
    TimeOut();
    line.open = false;
    TimeOut();
    EXPECT_EQ(line.sent, std::vector<Bytes>(2, ReadBlock));
    EXPECT_EQ(view.messages, std::vector<std::string>{Timeout});
    EXPECT_EQ(view.Gauge(), 0);
    EXPECT_EQ(commands.retryCount, 0);
    EXPECT_FALSE(master.Busy());
}

// A second read-all while the first waits for its reply goes out when that exchange has ended;
// the first is superseded: its repetition is not sent and not counted.
TEST_F(DriveCommandsTest, ReadAllWhileAReadAllWaitsGoesOutAfterIt) {
    commands.ReadDriver(false);
    commands.ReadDriver(false);
    EXPECT_EQ(line.sent, std::vector<Bytes>{ReadBlock});
    TimeOut();
    EXPECT_EQ(line.sent, std::vector<Bytes>(2, ReadBlock));
    EXPECT_EQ(commands.retryCount, 0);
    Answer(ReadReply(DriverWords(0)));
    EXPECT_EQ(line.sent.size(), 2u);
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(DriveCommandsTest, CommandEchoRefreshesTheWholeImage) {
    struct Case { const char* button; std::function<void()> click; std::uint16_t statusAfter; };
    const Case cases[] = {
        {"software disable", [&] { commands.DisableDrive(); }, 0x0040},
        {"software enable", [&] { commands.EnableDrive(); }, 0x0000},
        {"clear alarms", [&] { commands.ClearAlarms(); }, 0x0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        image = DriverWords(0x0008);
        line.sent.clear();
        view.gauge.clear();
        view.displays = 0;
        c.click();
        EchoLast();
        ASSERT_EQ(line.sent.size(), 2u);
        EXPECT_EQ(line.sent.back(), ReadBlock);
        EXPECT_EQ(image[StatusWord], 0x0008);  // the command alone does not change the image

        ParameterImage words = DriverWords(c.statusAfter);
        words[SupplyVoltage] = 2405;
        Answer(ReadReply(words));
        EXPECT_EQ(image, words);
        EXPECT_EQ(view.displays, 1);
        EXPECT_EQ(view.gauge, (std::vector<int>{100, 100}));
        EXPECT_EQ(line.sent.size(), 2u);  // the refresh's reply runs nothing further
        EXPECT_TRUE(view.messages.empty());
    }
}

TEST_F(DriveCommandsTest, SaveIsWrittenOnlyWithTheDriveStopped) {
    for (std::uint16_t status : {0x0040, 0x0001, 0x8000}) {
        SCOPED_TRACE(status);
        line.sent.clear();
        view.gauge.clear();
        commands.SaveToEeprom();
        EXPECT_TRUE(view.gauge.empty());
        const ParameterImage words = DriverWords(status);
        Answer(ReadReply(words));
        EXPECT_EQ(line.sent, (std::vector<Bytes>{ReadBlock, SaveEeprom}));
        EchoLast();
        EXPECT_EQ(line.sent.size(), 2u);
        EXPECT_EQ(view.gauge, (std::vector<int>{100, 100}));
        EXPECT_EQ(image, words);  // ModelCode keeps the value read
    }
    EXPECT_TRUE(view.messages.empty());

    line.sent.clear();
    commands.SaveToEeprom();
    Answer(ReadReply(DriverWords(0)));
    EXPECT_EQ(line.sent, std::vector<Bytes>{ReadBlock});
    EXPECT_EQ(view.messages, std::vector<std::string>{"请按\"软件禁能\"停机后再保存EEPROM"});
}

// The command waits for the read on the line, then supersedes the read-all: no repetition
// follows, and the command's exchange ends as its own. An echo cut short is a time-out.
TEST_F(DriveCommandsTest, CommandSupersedesTheRepeatingReadAll) {
    commands.ReadDriver(false);
    TimeOut();
    TimeOut();
    commands.DisableDrive();
    EXPECT_EQ(line.sent.size(), 3u);
    TimeOut();  // the third read gets no reply either
    EXPECT_EQ(line.sent.size(), 4u);  // first read, two repetitions, the command
    EXPECT_EQ(line.sent.back(), SoftwareDisable);
    EXPECT_EQ(commands.retryCount, 2);
    Feed(Bytes(SoftwareDisable.begin(), SoftwareDisable.begin() + 4));
    TimeOut();
    EXPECT_EQ(view.messages, std::vector<std::string>{Timeout});
    EXPECT_EQ(view.Gauge(), 0);
    EXPECT_EQ(line.sent.size(), 4u);
    EXPECT_FALSE(master.Busy());
}

}  // namespace
}  // namespace bldcfg
