/*
 * Checks NaturalLess as a sort comparator: digit runs in port names compare by value, so "COM10"
 * follows "COM2", and the order stays strict when leading zeros or a shorter prefix would
 * otherwise tie.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "serial/NaturalOrder.h"

namespace bldcfg {
namespace {

TEST(NaturalOrder, NumbersInPortNamesCompareByValue) {
    std::vector<std::string> names = {"ttyUSB1", "COM10", "ttyS10", "ttyS2", "COM2", "ttyACM0",
                                      "ttyS0",   "COM1",  "ttyUSB0", "ttyS1"};
    std::sort(names.begin(), names.end(), NaturalLess);
    const std::vector<std::string> expected = {"COM1",  "COM2",  "COM10", "ttyACM0", "ttyS0",
                                               "ttyS1", "ttyS2", "ttyS10", "ttyUSB0", "ttyUSB1"};
    EXPECT_EQ(names, expected);
}

TEST(NaturalOrder, IsAStrictOrderEvenWithLeadingZeros) {
    EXPECT_FALSE(NaturalLess("ttyS1", "ttyS1"));
    // "ttyS01" and "ttyS1" hold the same number, yet exactly one must come first, or std::sort
    // could be handed an inconsistent order.
    EXPECT_NE(NaturalLess("ttyS01", "ttyS1"), NaturalLess("ttyS1", "ttyS01"));
    EXPECT_TRUE(NaturalLess("ttyS", "ttyS0"));
    EXPECT_FALSE(NaturalLess("ttyS0", "ttyS"));
}

}  // namespace
}  // namespace bldcfg
