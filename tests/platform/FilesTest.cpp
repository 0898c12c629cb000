#include "platform/Files.h"

#include "support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

TEST(FilesTest, SplitsLinesAtLineFeeds) {
    struct Case {
        std::string bytes;
        Lines lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\nlast", {"a", "last"}},
        {"\n\n", {"", ""}},
        {"keeps\rinner\r\n", {"keeps\rinner"}},
        {"no line end\r", {"no line end\r"}},
        {std::string("nul\0byte\n", 9), {std::string("nul\0byte", 8)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(SplitLines(c.bytes), c.lines);
    }
}

TEST(FilesTest, TakesLongLinesInPieces) {
    EXPECT_EQ(SplitLines("abcdefg\r\n\nxyz", 3), (Lines{"abc", "def", "g", "", "xyz"}));
    EXPECT_EQ(SplitLines("abc\n", 3), (Lines{"abc"}));
}

TEST(FilesTest, WritesLinesWithCarriageReturnAndLineFeed) {
    EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
}

TEST(FilesTest, JoinsFolderAndName) {
    EXPECT_EQ(JoinPath("/home/kvr", "USER.CFG"), "/home/kvr/USER.CFG");
    EXPECT_EQ(JoinPath("/home/kvr/", "USER.CFG"), "/home/kvr/USER.CFG");
    EXPECT_EQ(JoinPath("", "USER.CFG"), "USER.CFG");
}

TEST(FilesTest, ReadsAndReplacesFiles) {
    TempFolder dir;
    EXPECT_FALSE(ReadLines(dir.file("missing")).has_value());
    EXPECT_FALSE(ReadFileBytes(dir.path()).has_value()); // a folder is not a file

    ASSERT_TRUE(WriteFileAtomically(dir.file("f.txt"), "one\r\ntwo"));
    EXPECT_EQ(*ReadLines(dir.file("f.txt")), (Lines{"one", "two"}));
    EXPECT_TRUE(FileExists(dir.file("f.txt")));
    EXPECT_TRUE(FolderExists(dir.path()));
    EXPECT_FALSE(FolderExists(dir.file("f.txt")));
    EXPECT_FALSE(FolderExists(""));

    EXPECT_TRUE(RemoveFile(dir.file("f.txt")));
    EXPECT_FALSE(FileExists(dir.file("f.txt")));
}

TEST(FilesTest, FailedRewriteKeepsTheOldFile) {
    TempFolder dir;
    EXPECT_FALSE(WriteFileAtomically(dir.file("nofolder/f.txt"), "new"));
    EXPECT_FALSE(FileExists(dir.file("nofolder/f.txt")));

    const std::string target = dir.makeFolder("target");
    EXPECT_FALSE(WriteFileAtomically(target, "new"));
    EXPECT_TRUE(FolderExists(target));

    // Folder permissions bind only without administrator rights.
    const std::string folder = dir.makeFolder("ro");
    dir.write("ro/f.txt", "old");
    QFile::setPermissions(QString::fromStdString(folder), QFile::ReadOwner | QFile::ExeOwner);
    if (!QFile(QString::fromStdString(folder + "/probe")).open(QIODevice::WriteOnly)) {
        EXPECT_FALSE(WriteFileAtomically(folder + "/f.txt", "new"));
        EXPECT_EQ(dir.read("ro/f.txt"), "old");
    }
    QFile::setPermissions(QString::fromStdString(folder),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

} // namespace
