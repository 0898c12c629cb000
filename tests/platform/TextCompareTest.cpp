#include "platform/TextCompare.h"

#include <gtest/gtest.h>

namespace {

TEST(TextCompareTest, OrdersByLocaleWithCase) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"Alcohols", "Alcohols", 0},
        {"Alcohols", "Alkanes", -1},
        {"alkanes", "Alkanes", -1}, // case decides only between otherwise equal texts
        {"alkanes", "Ethers", -1},  // a byte order would put "E" first
        {"Williamson synthesis", "Acid-base properties", 1},
        {"Alcohol", "Alcohols", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(CompareText(c.a, c.b), c.sign);
        EXPECT_EQ(CompareText(c.b, c.a), -c.sign);
    }
}

TEST(TextCompareTest, ZeroMeansTheSameBytes) {
    // Undecodable bytes and ignorable characters must not make different texts equal.
    EXPECT_NE(CompareText("a\xFF", "a\xFE"), 0);
    EXPECT_NE(CompareText("ab", "a\xC2\xAD"
                                "b"),
              0); // soft hyphen
    EXPECT_TRUE(SameText("abc", "abc"));
    EXPECT_FALSE(SameText("abc", "abC"));
}

TEST(TextCompareTest, NoCaseIgnoresCase) {
    EXPECT_EQ(CompareTextNoCase("alkanes", "Alkanes"), 0);
    EXPECT_LT(CompareTextNoCase("alcohols", "Alkanes"), 0);
    EXPECT_GT(CompareTextNoCase("ethers", "Alkanes"), 0);
}

} // namespace
