/*
 * Checks the unit conversions and text parsing behind the parameter views. It covers raw speed
 * words against RPM in both directions, round-half-to-even rounding, the fixed two-decimal and
 * shortest decimal formats, integer and float parsing with their error messages, and the
 * model-code table that gives the edition and the current-limit cap.
 */
#include <gtest/gtest.h>

#include "params/Conversions.h"
#include "params/ModelTable.h"

namespace bldcfg {
namespace {

TEST(SpeedConversions, KnownValues) {
    // The pairs follow rpm = raw × 3000 / 5000 rounded: 1 → 0.6 → 1, 2 → 1.2 → 1, 4 → 2.4 → 2, 167
    // → 100.2 → 100, and 65535 → 39321.
    const std::pair<int, int> rawToRpm[] = {{0, 0}, {1, 1}, {2, 1}, {4, 2}, {167, 100}, {1667, 1000}, {5000, 3000}, {65535, 39321}};
    for (auto [raw, rpm] : rawToRpm) EXPECT_EQ(RawToRpm(static_cast<std::uint16_t>(raw)), rpm) << raw;
    // The reverse direction rounds raw = rpm × 5 / 3: 1 → 1.67 → 2, 100 → 166.67 → 167. For 39322
    // it gives 65537, which wraps to 1 in the 16-bit word, while RpmToRawValue keeps the unwrapped
    // 65537.
    const std::pair<int, int> rpmToRaw[] = {{1, 2}, {2, 3}, {100, 167}, {1000, 1667}, {3000, 5000}, {39321, 65535}, {39322, 1}};
    for (auto [rpm, raw] : rpmToRaw) EXPECT_EQ(RpmToRaw(rpm), raw) << rpm;
    EXPECT_EQ(RpmToRawValue(39322), 65537);
}

TEST(SpeedConversions, EveryWholeSpeedComesBackUnchanged) {
    // Every whole speed up to MaxRpm must survive the round trip, so RpmToRaw never picks a raw
    // word that reads back as a neighbouring speed.
    for (int rpm = 0; rpm <= MaxRpm; ++rpm) ASSERT_EQ(RawToRpm(RpmToRaw(rpm)), rpm);
}

TEST(Rounding, TiesGoToTheEvenNeighbour) {
    EXPECT_EQ(RoundToNearest(2.5L), 2);
    EXPECT_EQ(RoundToNearest(7.5L), 8);
    EXPECT_EQ(RoundToNearest(-2.5L), -2);
    // 0.25 and 0.75 are exact in binary, so these products are true ties (2.5, 7.5). 10.01 is not
    // exact, and its product must still land on 1001.
    EXPECT_EQ(RoundToNearest(StrToFloat("0.25") * 10), 2);
    EXPECT_EQ(RoundToNearest(StrToFloat("0.75") * 10), 8);
    EXPECT_EQ(RoundToNearest(StrToFloat("10.01") * 100), 1001);
}

// 8192 × 5 / 65536 = 0.625 shows as "0.63", and 24576 × 5 / 65536 = 1.875 shows as "1.88". A
// negative value keeps its sign even below one unit, as -1/100 → "-0.01".
TEST(NumberFormats, FixedTwoDecimalsRoundsHalvesAwayFromZero) {
    struct Case { long long n, d; const char* text; };
    const Case cases[] = {
        {8192 * 5, 65536, "0.63"},  {24576 * 5, 65536, "1.88"}, {65535 * 5, 65536, "5.00"},
        {0, 65536, "0.00"},         {1050, 100, "10.50"},       {-100, 100, "-1.00"},
        {-1, 100, "-0.01"},         {0, 100, "0.00"},           {65535, 100, "655.35"},
    };
    for (const Case& c : cases) EXPECT_EQ(Fixed2Text(c.n, c.d), c.text) << c.n << "/" << c.d;
}

// Trailing zeros and a bare decimal point are dropped: 2400/100 → "24", 2450/100 → "24.5", 10/10 →
// "1".
TEST(NumberFormats, GeneralFormatIsTheShortestText) {
    struct Case { long long raw, div; const char* text; };
    const Case cases[] = {{2400, 100, "24"}, {2450, 100, "24.5"}, {2455, 100, "24.55"}, {5, 100, "0.05"},
                          {2405, 100, "24.05"}, {15, 10, "1.5"}, {10, 10, "1"}, {0, 10, "0"}, {65535, 10, "6553.5"}};
    for (const Case& c : cases) EXPECT_EQ(GeneralText(c.raw, c.div), c.text) << c.raw;
}

TEST(TextToNumber, IntegersAndTheirErrors) {
    EXPECT_EQ(StrToInt("70000"), 70000);
    EXPECT_EQ(StrToInt("-5"), -5);
    EXPECT_EQ(StrToInt("2147483647"), 2147483647);
    // "2147483648" is one past the largest int, so overflow is rejected like the malformed texts,
    // and each failure carries the same message pattern.
    for (const char* bad : {"", "1.5", "abc", "2147483648", "1 2", "-"}) {
        try {
            StrToInt(bad);
            ADD_FAILURE() << bad;
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.what(), "'" + std::string(bad) + "' is not a valid integer value");
        }
    }
}

TEST(TextToNumber, FloatsAndTheirErrors) {
    EXPECT_EQ(StrToFloat("1.5"), 1.5L);
    EXPECT_EQ(StrToFloat("3"), 3.0L);
    EXPECT_EQ(StrToFloat(".5"), 0.5L);
    EXPECT_EQ(StrToFloat("5."), 5.0L);
    // A leading or trailing point alone is accepted ("5.", ".5"), but a lone point, a comma
    // decimal or two points are not.
    for (const char* bad : {"", ".", "1.2.3", "1,5", "abc"}) {
        try {
            StrToFloat(bad);
            ADD_FAILURE() << bad;
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.what(), "'" + std::string(bad) + "' is not a valid floating point value");
        }
    }
}

// Only the high byte of the code counts (0x03FF reads as 0x03). 0x04 and 0x05 are edition B, every
// other value is A. Caps exist only for 0x00 to 0x05, and -1 marks a code whose lookup comes back
// empty.
TEST(ModelTable, EditionAndCurrentCapByModelByte) {
    struct Case { std::uint16_t code; char edition; int cap; };
    const Case cases[] = {{0x0000, 'A', 1000}, {0x0100, 'A', 2000}, {0x0200, 'A', 1000}, {0x03FF, 'A', 2000},
                          {0x0400, 'B', 1000}, {0x04FF, 'B', 1000}, {0x0500, 'B', 2000}, {0x0600, 'A', -1},
                          {0xFF00, 'A', -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(ModelEdition(c.code), c.edition) << c.code;
        const auto cap = CurrentLimitCapFor(c.code);
        EXPECT_EQ(cap ? cap->largest : -1, c.cap) << c.code;
    }
    EXPECT_EQ(EditionTitle(0x0500).Chinese(), " 直流无刷驱动器配置软件 TORVA--Zorvel_B");
    EXPECT_EQ(std::string(CurrentLimitCapFor(0x0100)->message), "最大保护电流20A");
}

}  // namespace
}  // namespace bldcfg
