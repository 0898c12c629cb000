/*
 * Tests a text of fixed capacity that cuts what does not fit, on construction, assignment and
 * append, without leaving half a UTF-8 character at its end.
 */
#include "platform/FixedText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FixedTextTest, HoldsAtMostItsCapacity) {
    // A capacity of 9 holds 8 bytes of text, so "_long" is lost.
    FixedText<9> stem("ah_acbas_long");
    EXPECT_EQ(stem, "ah_acbas");
    EXPECT_EQ(stem.size(), 8u);
    stem = "x";
    EXPECT_EQ(stem, "x");
    stem.clear();
    EXPECT_TRUE(stem.empty());
}

TEST(FixedTextTest, NeverSplitsAUtf8Character) {
    struct Case {
        std::string input;
        std::string kept;
    };
    const Case cases[] = {
        {"abc\xC3\xA9", "abc"},               // two-byte character straddles the end
        {"ab\xC3\xA9", "ab\xC3\xA9"},         // fits exactly
        {"ab\xE2\x86\x92", "ab"},             // three-byte arrow straddles
        {"a\xF0\x9F\x98\x80", "a"},           // four-byte character straddles
        {"abc\xE9xyz", "abc\xE9"},            // Latin-1 bytes are cut anywhere
        {"ab\x80\x80\x80\x80", "ab\x80\x80"}, // stray continuation bytes too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        // Four bytes fit: "abc" and a two-byte character would need five, so the whole character
        // goes.
        FixedText<5> text(c.input);
        EXPECT_EQ(text.view(), c.kept);
    }
}

TEST(FixedTextTest, AppendsWhatFitsAndAcceptsItsOwnView) {
    FixedText<8> text("abc");
    text.append("de");
    // Seven bytes fit and five are taken, so just "fg" is added.
    text.append("fghij");
    EXPECT_EQ(text, "abcdefg");
    // The view points into the text being assigned, so source and target overlap.
    text = text.view().substr(2);
    EXPECT_EQ(text, "cdefg");
}

} // namespace
