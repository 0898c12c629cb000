/*
 * Checks what is read beside the media files: the words of a drawing, the captions of a clip's
 * frames, the areas of the products, and the choice of a double-size file on a scaled screen. The
 * tests write small files to a TempFolder, read them through the functions under test and compare
 * the results. Input that is missing, damaged or too long must give an empty or bounded result,
 * not a failure.
 */
#include "platform/MediaWords.h"
#include "platform/MediaScale.h"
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
    // The character across the cut starts at the last byte that is allowed and would need one
    // more, so the text ends one byte short of kMaxMediaLineBytes.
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
        // Both functions read the same file: the words join the lines with blanks and skip empty
        // ones, while the captions keep an empty line as an entry, so that "Three" in the second
        // row stays the third caption.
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
    // Each line has 8 bytes and the file is at least four times the limit, so just the first
    // kMaxMediaTextBytes / 8 captions may come back.
    while (huge.size() < 4 * kMaxMediaTextBytes)
        huge += "caption\n";
    folder.write("huge.txt", huge);
    const auto captions = ReadFrameCaptions(folder.file("huge.txt"));
    EXPECT_EQ(captions.size(), kMaxMediaTextBytes / 8);
}

TEST(MediaWordsTest, ReadsWhereTheProductsLieOrNothingFromADamagedFile) {
    TempFolder folder;
    using Area = ProductAreas::Area;
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Area> areas; // none: the drawing is shown whole
        std::string words;
    };
    // All or nothing: one line that doesn't fit the form empties both areas and words, even when
    // the others are good. The length 16 is the 13 bytes of the area line plus NUL, 0xff and the
    // line feed; without it the string would end at the NUL.
    const Case cases[] = {
        {"two rows",
         "area 220 33 236 84\r\narea 0 80 500 20\nwords Reactants: A.\nwords Reagents: R.\n",
         {{220, 33, 236, 84}, {0, 80, 500, 20}},
         "Reactants: A. Reagents: R."},
        {"blank lines between", "\narea 1 2 3 4\n\nwords W\n", {{1, 2, 3, 4}}, "W"},
        {"no words", "area 1 2 3 4\n", {}, ""},
        {"no area", "words W\n", {}, ""},
        {"an empty area", "area 1 2 0 4\nwords W\n", {}, ""},
        {"a negative place", "area -1 2 3 4\nwords W\n", {}, ""},
        {"a huge size", "area 1 2 3 99999999999\nwords W\n", {}, ""},
        {"three numbers", "area 1 2 3\nwords W\n", {}, ""},
        {"five numbers", "area 1 2 3 4 5\nwords W\n", {}, ""},
        {"not numbers", "area 1 2 3 x\nwords W\n", {}, ""},
        {"two spaces", "area 1  2 3 4\nwords W\n", {}, ""},
        {"another line", "area 1 2 3 4\nwords W\ncolour red\n", {}, ""},
        {"bytes that are not text", std::string("area 1 2 3 4\n\0\xff\n", 16), {}, ""},
        {"empty", "", {}, ""},
    };
    for (const Case& c : cases) {
        folder.write("a.products", c.bytes);
        const ProductAreas read = ReadProductAreas(folder.file("a.products"));
        EXPECT_EQ(read.areas, c.areas) << c.what;
        EXPECT_EQ(read.words, c.words) << c.what;
    }
    EXPECT_TRUE(ReadProductAreas(folder.file("missing.products")).areas.empty());

    std::string many;
    // Running to k <= kMostAreas writes one line more than allowed; each line is valid by itself,
    // so the number alone makes the file fail.
    for (std::size_t k = 0; k <= ProductAreas::kMostAreas; ++k)
        many += "area 1 2 3 4\n";
    folder.write("many.products", many + "words W\n");
    EXPECT_TRUE(ReadProductAreas(folder.file("many.products")).areas.empty())
        << "more areas than a drawing has rows";
}

TEST(MediaScaleTest, AScaledScreenTakesTheDoubleSizeFileWhereThereIsOne) {
    TempFolder folder;
    folder.write("ha_sn2.dib", "1x");
    folder.write("ha_sn2@2x.dib", "2x");
    folder.write("et_willm.dib", "1x");
    folder.makeFolder("ah_acbas@2x.dib");
    folder.write("clip@2x", "2x");
    const std::string doubled = folder.file("ha_sn2@2x.dib");
    // A scale of 1.25 still takes the plain file and 1.5 the double one, which also serves 3.0.
    // The mark @2x goes before the extension, or at the end when there is none, and a folder of
    // that name doesn't count.
    struct Case {
        std::string path;
        double scale;
        std::string taken;
    } cases[] = {
        {folder.file("ha_sn2.dib"), 1.0, folder.file("ha_sn2.dib")},
        {folder.file("ha_sn2.dib"), 1.25, folder.file("ha_sn2.dib")},
        {folder.file("ha_sn2.dib"), 1.5, doubled},
        {folder.file("ha_sn2.dib"), 3.0, doubled},
        {folder.file("et_willm.dib"), 2.0, folder.file("et_willm.dib")},
        {folder.file("ah_acbas.dib"), 2.0, folder.file("ah_acbas.dib")}, // a folder, no file
        {folder.file("clip"), 2.0, folder.file("clip@2x")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaledMediaPath(c.path, c.scale), c.taken) << c.path << " at " << c.scale;
}

} // namespace
