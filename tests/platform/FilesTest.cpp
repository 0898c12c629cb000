/*
 * Tests the helpers that cut bytes into lines, join lines and paths, and read, replace and remove
 * files, mostly inside a temporary folder. Line cutting is checked twice: on short literals, and
 * on a large file whose result is compared with a simple reference cutter kept here. The write
 * tests look at what is left on disk after a failure as well as at the returned value.
 */
#include "platform/Files.h"

#include "support/OrdinaryUser.h"
#include "support/TempFolder.h"

#include <sys/stat.h>

#include <QDir>

#include <QFile>

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

TEST(FilesTest, SplitsLinesAtLineFeeds) {
    struct Case {
        std::string bytes;
        Lines lines;
    };
    // A carriage return is dropped just where a line feed follows it directly, so one inside a
    // line or at the end of the text stays. A final line feed does not start another, empty line.
    // The last case gives explicit lengths because a plain literal would end at its zero byte.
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
    // Seven letters in pieces of 3 give "abc", "def" and "g". The line end belongs to no piece,
    // and the blank line still yields one empty piece.
    EXPECT_EQ(SplitLines("abcdefg\r\n\nxyz", 3), (Lines{"abc", "def", "g", "", "xyz"}));
    // A line exactly as long as the piece gives no empty piece after it.
    EXPECT_EQ(SplitLines("abc\n", 3), (Lines{"abc"}));
}

// Lines as the readers have always cut them: the whole file split at line feeds first.
Lines CutAsBefore(const std::string& bytes, std::size_t piece) {
    Lines pieces;
    std::size_t start = 0;
    while (start < bytes.size()) {
        // Without another line feed find() returns npos, which min() turns into the end of the
        // text; `start` then becomes size + 1 and the loop ends.
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        std::string line = bytes.substr(start, end - start);
        if (end < bytes.size() && !line.empty() && line.back() == '\r')
            line.pop_back();
        // The loop below adds nothing for an empty line, so its one empty piece is added here.
        if (line.empty())
            pieces.push_back(line);
        for (std::size_t at = 0; at < line.size(); at += piece)
            pieces.push_back(line.substr(at, piece));
        start = end + 1;
    }
    return pieces;
}

TEST(FilesTest, ReadsAFileInBlocksAsItsLinesWereAlwaysCut) {
    // Line ends and carriage returns on both sides of the reader's block borders.
    std::string bytes;
    // The first line with its two end bytes fills exactly 65536 bytes. A lone "\r" ends no line,
    // so that text runs on into the next length.
    for (const std::size_t length : {65534, 65535, 65536, 4998, 4999, 5000, 9996, 0, 1, 130000})
        for (const char* end : {"\r\n", "\n", "\r"})
            bytes += std::string(length, static_cast<char>('a' + length % 26)) + end;
    bytes += "last\r";
    TempFolder dir;
    dir.write("f.txt", bytes);
    for (const std::size_t piece :
         {std::size_t{3}, std::size_t{499}, std::size_t{4998}, std::size_t{65536}, kWholeLines}) {
        SCOPED_TRACE(piece);
        LineReader reader(dir.file("f.txt"), piece);
        Lines lines;
        for (std::string line; reader.Next(line);)
            lines.push_back(line);
        EXPECT_FALSE(reader.Failed());
        // Compared inside EXPECT_TRUE so that a failure prints the number of lines and not several
        // hundred thousand bytes.
        EXPECT_TRUE(lines == CutAsBefore(bytes, piece)) << lines.size() << " lines";
    }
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

    // The target exists but is a folder: the write must fail and leave it in place.
    const std::string target = dir.makeFolder("target");
    EXPECT_FALSE(WriteFileAtomically(target, "new"));
    EXPECT_TRUE(FolderExists(target));
}

TEST(FilesTest, AReadOnlyFolderTakesARewriteInPlaceOfAWritableFileOnly) {
    TempFolder dir;
    const std::string folder = dir.makeFolder("ro");
    dir.write("ro/writable", "old");
    dir.write("ro/readonly", "old");
    const std::string writable = folder + "/writable", readonly = folder + "/readonly";
    ASSERT_EQ(chmod(readonly.c_str(), S_IRUSR), 0);
    {
        // Root passes over permission bits, so the checks below mean something just for an
        // ordinary user.
        const AsOrdinaryUser user({dir.path(), folder, writable, readonly});
        if (!user.error().empty())
            GTEST_SKIP() << "cannot act as an ordinary user here: " << user.error();
        // Without write permission on the folder no entry can be created or renamed in it, so a
        // new file cannot take the old one's place. Writing into the existing file is what
        // remains, and that needs write permission on the file.
        ASSERT_EQ(chmod(folder.c_str(), S_IRUSR | S_IXUSR), 0);
        EXPECT_TRUE(WriteFileAtomically(writable, "new"));
        EXPECT_FALSE(WriteFileAtomically(readonly, "new"));
        EXPECT_FALSE(WriteFileAtomically(folder + "/missing", "new"));
        // Gives the permission back, as entries cannot be removed from a folder that is not
        // writable.
        ASSERT_EQ(chmod(folder.c_str(), S_IRWXU), 0);
    }
    EXPECT_EQ(dir.read("ro/writable"), "new");
    EXPECT_EQ(dir.read("ro/readonly"), "old");
    // Two files mean that "missing" was not created and that no other visible file was left
    // behind.
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files).size(), 2);
}

} // namespace
