#include "platform/MediaWords.h"
#include "support/TempFolder.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MediaWordsTest, ReadsTheWordsBesideTheMediaBounded) {
    TempFolder folder;
    const std::string longLine(kMaxMediaLineBytes + 50, 'w');
    // A two-byte character across the cut is left out whole.
    const std::string acrossCut = std::string(kMaxMediaLineBytes - 1, 'a') + "\xC3\xA9";
    struct Case {
        const char* what;
        std::string bytes;
        std::string words;
        std::vector<std::string> captions;
    };
    const Case cases[] = {
        {"lines", "A ring\r\nand an arrow\n", "A ring and an arrow", {"A ring", "and an arrow"}},
        {"blank lines", "One\r\n\r\nThree", "One Three", {"One", "", "Three"}},
        {"Latin-1 bytes stay bytes", "\xE9ther\n", "\xE9ther", {"\xE9ther"}},
        {"a long line is cut, not split",
         longLine + "\nnext\n",
         longLine.substr(0, kMaxMediaLineBytes) + " next",
         {longLine.substr(0, kMaxMediaLineBytes), "next"}},
        {"a character across the cut",
         acrossCut,
         acrossCut.substr(0, kMaxMediaLineBytes - 1),
         {acrossCut.substr(0, kMaxMediaLineBytes - 1)}},
        {"empty", "", "", {}},
    };
    for (const Case& c : cases) {
        folder.write("words.txt", c.bytes);
        EXPECT_EQ(ReadDrawingWords(folder.file("words.txt")), c.words) << c.what;
        EXPECT_EQ(ReadFrameCaptions(folder.file("words.txt")), c.captions) << c.what;
    }
}

TEST(MediaWordsTest, AMissingOrHugeFileGivesNothingOrItsStart) {
    TempFolder folder;
    EXPECT_EQ(ReadDrawingWords(folder.file("missing.txt")), "");
    EXPECT_TRUE(ReadFrameCaptions(folder.file("missing.txt")).empty());
    EXPECT_TRUE(ReadFrameCaptions(folder.path()).empty()) << "a folder is no file";
    ASSERT_EQ(mkfifo(folder.file("fifo.txt").c_str(), 0600), 0);
    EXPECT_TRUE(ReadFrameCaptions(folder.file("fifo.txt")).empty()) << "nor is a FIFO";

    std::string huge;
    while (huge.size() < 4 * kMaxMediaTextBytes)
        huge += "caption\n";
    folder.write("huge.txt", huge);
    const auto captions = ReadFrameCaptions(folder.file("huge.txt"));
    EXPECT_EQ(captions.size(), kMaxMediaTextBytes / 8);
}

} // namespace
