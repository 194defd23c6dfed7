#include <QTest>

#include <algorithm>
#include <deque>
#include <random>
#include <utility>

#include "UiTestSupport.h"
#include "ui/ValueRangeIndex.h"

namespace bldcfg {
namespace {

using Series = std::deque<std::pair<double, double>>;  // key, value

// The range of every point with a key in [from, to], by its own arithmetic.
std::optional<ValueRange> BruteForce(const Series& series, double from, double to) {
    std::optional<ValueRange> range;
    for (const auto& [key, value] : series) {
        if (key < from || key > to) continue;
        if (!range)
            range = ValueRange{value, value};
        else
            range = ValueRange{std::min(range->lower, value), std::max(range->upper, value)};
    }
    return range;
}

}  // namespace

class ValueRangeIndexTest : public QObject {
    Q_OBJECT

private slots:
    // Three blocks, keys 0 to 3071: values 0 to 9 in turn, with -5 at key 1500 and 42 at key 2500.
    void KnownSeries() {
        Series series;
        ValueRangeIndex index;
        for (int key = 0; key < 3 * static_cast<int>(ValueRangeIndex::BlockSize); ++key) {
            const double value = key == 1500 ? -5 : key == 2500 ? 42 : key % 10;
            series.emplace_back(key, value);
            index.Append(key, value);
        }
        const ValueRangeIndex::Scan scan = [&](double from, double to) { return BruteForce(series, from, to); };
        struct Case {
            double from, to;
            double lower, upper;
        };
        const Case cases[] = {
            {0, 3071, -5, 42},    // every block whole
            {1000, 2000, -5, 9},  // parts of two blocks
            {1501, 2499, 0, 9},   // between the two outliers
            {2500, 2500, 42, 42}, // one point
            {-10, 0.5, 0, 0},     // the first point only
        };
        for (const Case& c : cases) {
            const auto range = index.Within(c.from, c.to, scan);
            QVERIFY(range);
            QCOMPARE(range->lower, c.lower);
            QCOMPARE(range->upper, c.upper);
        }
        QVERIFY(!index.Within(3071.5, 4000, scan));

        // The block that held key 1500 loses it: its summary must no longer count.
        while (series.front().first < 1501) series.pop_front();
        index.DropBefore(1501);
        const auto rest = index.Within(0, 2000, scan);
        QVERIFY(rest);
        QCOMPARE(rest->lower, 0.0);
        QCOMPARE(rest->upper, 9.0);
    }

    // A random walk appended and dropped at random, asked about random key ranges: block edges,
    // partly dropped blocks, ranges within one block, before and after the series.
    void AgreesWithAScanOfEveryPoint() {
        std::mt19937 random(7);
        Series series;
        ValueRangeIndex index;
        int scannedPoints = 0;
        const ValueRangeIndex::Scan scan = [&](double from, double to) {
            for (const auto& point : series) scannedPoints += point.first >= from && point.first <= to;
            return BruteForce(series, from, to);
        };
        double key = 0, value = 0;
        for (int round = 0; round < 60; ++round) {
            const int appended = std::uniform_int_distribution<int>(0, 3000)(random);
            for (int i = 0; i < appended; ++i) {
                key += std::uniform_real_distribution<double>(0.001, 0.02)(random);
                value += std::uniform_real_distribution<double>(-1, 1)(random);
                series.emplace_back(key, value);
                index.Append(key, value);
            }
            if (!series.empty() && round % 3 == 0) {
                const double drop = series[std::uniform_int_distribution<std::size_t>(0, series.size() - 1)(random)].first;
                while (!series.empty() && series.front().first < drop) series.pop_front();
                index.DropBefore(drop);
            }
            for (int query = 0; query < 20; ++query) {
                const double a = std::uniform_real_distribution<double>(-1, key + 1)(random);
                const double b = query % 4 == 0 ? a + 0.05 : std::uniform_real_distribution<double>(a, key + 1)(random);
                const auto expected = BruteForce(series, a, b);
                const auto got = index.Within(a, b, scan);
                QCOMPARE(got.has_value(), expected.has_value());
                if (got) {
                    QCOMPARE(got->lower, expected->lower);
                    QCOMPARE(got->upper, expected->upper);
                }
            }
        }
        // The whole series costs at most the two blocks at the edges.
        scannedPoints = 0;
        index.Within(-1, key + 1, scan);
        QVERIFY(scannedPoints <= static_cast<int>(2 * ValueRangeIndex::BlockSize));

        index.Clear();
        QVERIFY(!index.Within(-1, key + 1, scan));
    }
};

}  // namespace bldcfg

BLDCFG_UI_TEST_MAIN(bldcfg::ValueRangeIndexTest)
#include "ValueRangeIndexTest.moc"
