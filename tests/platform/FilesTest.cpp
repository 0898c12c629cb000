/*
 * Checks the file functions: cutting text into lines, reading in blocks, and replacing a file so
 * that a failed save leaves the old content. Each test that touches the disk works in its own
 * TempFolder, calls the functions there, reads the files back and, where it matters, looks at
 * inode, type or mode. Two tests switch to an ordinary user and a folder that takes no new files,
 * and skip themselves where that can't be set up.
 */
#include "platform/Files.h"

#include "support/FillDisk.h"
#include "support/OrdinaryUser.h"
#include "support/TempFolder.h"

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

using Lines = std::vector<std::string>;

TEST(FilesTest, SplitsLinesAtLineFeeds) {
    struct Case {
        std::string bytes;
        Lines lines;
    };
    // A carriage return goes only when a line feed follows it directly, and a final line feed
    // starts no further line, so "\n\n" gives two empty lines, not three. The explicit length 9
    // keeps the bytes after the NUL, where the literal would otherwise end.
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
    // A line that fills its piece exactly gives no empty piece after it.
    EXPECT_EQ(SplitLines("abc\n", 3), (Lines{"abc"}));
}

// Lines as the readers have always cut them: the whole file split at line feeds first.
Lines CutAsBefore(const std::string& bytes, std::size_t piece) {
    Lines pieces;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        std::string line = bytes.substr(start, end - start);
        // end < bytes.size() means that a line feed was found; without one a last carriage return
        // is content and stays.
        if (end < bytes.size() && !line.empty() && line.back() == '\r')
            line.pop_back();
        // The cutting loop yields nothing for an empty line, so its single empty piece is added
        // here.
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
    // 65534 letters with CR LF make 65536 bytes, so the second line starts exactly there. After a
    // lone "\r" the line goes on into the next run of letters, which puts carriage returns in the
    // middle of lines as well.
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
        // Compared inside EXPECT_TRUE so that a failure prints the number of lines, not hundreds
        // of kilobytes of text.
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

TEST(FilesTest, ARewriteReplacesOnlyAChangedFileAndKeepsItsPermissions) {
    TempFolder dir;
    dir.write("f.txt", "old");
    const std::string path = dir.file("f.txt");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    struct stat before {
    }, after{};
    ASSERT_EQ(stat(path.c_str(), &before), 0);

    // The pieces are written one after another: "o" and "ld" make the "old" already there, so the
    // file keeps its inode.
    ASSERT_TRUE(WriteFileAtomically(path, {"o", "ld"}));
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "an unchanged file was replaced";

    // "ole" is as long as "old", so comparing sizes would not notice the change. A new inode shows
    // that another file took the name, and it must carry over the mode 0640.
    ASSERT_TRUE(WriteFileAtomically(path, {"ol", "e"}));
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.read("f.txt"), "ole");
}

TEST(FilesTest, RemovesOnlyTheProgramsOwnFileAndEmptiesOneALinkLeadsTo) {
    TempFolder dir;
    dir.write("notes.txt", "kept elsewhere");
    ASSERT_EQ(symlink(dir.file("notes.txt").c_str(), dir.file("linked").c_str()), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0666), 0);
    dir.write("own", "the program's");

    EXPECT_TRUE(RemoveFile(dir.file("own")));
    EXPECT_FALSE(dir.exists("own"));
    EXPECT_TRUE(RemoveFile(dir.file("missing")));
    // The link itself stays and the file behind it is emptied, so both names read as empty. A
    // missing name counts as removed, while a FIFO is refused and left in place.
    EXPECT_TRUE(RemoveFile(dir.file("linked")));
    EXPECT_EQ(dir.read("linked"), "");
    EXPECT_EQ(dir.read("notes.txt"), "");
    EXPECT_FALSE(RemoveFile(dir.file("fifo")));
    struct stat status {};
    EXPECT_TRUE(lstat(dir.file("fifo").c_str(), &status) == 0 && S_ISFIFO(status.st_mode));
}

TEST(FilesTest, FailedRewriteKeepsTheOldFile) {
    TempFolder dir;
    EXPECT_FALSE(WriteFileAtomically(dir.file("nofolder/f.txt"), "new"));
    EXPECT_FALSE(FileExists(dir.file("nofolder/f.txt")));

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
        // Root is not held back by permission bits, so the writes run as an ordinary user for the
        // length of this block.
        const AsOrdinaryUser user({dir.path(), folder, writable, readonly});
        if (!user.error().empty())
            GTEST_SKIP() << "cannot act as an ordinary user here: " << user.error();
        // Without write permission the folder takes no new file, so a rewrite has to go into the
        // existing one. The permission is given back before the block ends, so that the folder can
        // be cleared afterwards.
        ASSERT_EQ(chmod(folder.c_str(), S_IRUSR | S_IXUSR), 0);
        EXPECT_TRUE(WriteFileAtomically(writable, "new"));
        EXPECT_FALSE(WriteFileAtomically(readonly, "new"));
        EXPECT_FALSE(WriteFileAtomically(folder + "/missing", "new"));
        ASSERT_EQ(chmod(folder.c_str(), S_IRWXU), 0);
    }
    EXPECT_EQ(dir.read("ro/writable"), "new");
    EXPECT_EQ(dir.read("ro/readonly"), "old");
    // Just the two files are left: no write left a temporary one behind.
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files).size(), 2);
}

// Where the folder takes no new file, the file is written in place; on a full disk it is
// whole at the end whatever the save came to: the new content where it fitted, the old
// where it did not.
TEST(FilesTest, ARewriteInPlaceOnAFullDiskLeavesTheFileWhole) {
    TempFolder dir;
    const std::string disk = dir.makeFolder("disk");
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0)
        GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    // Unmounts on every way out, also when a skip returns early. Being declared after dir it is
    // destroyed before it, so the mount is detached by the time dir goes.
    const struct Unmount {
        std::string at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{disk};
    const std::string folder = JoinPath(disk, "ro");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string path = JoinPath(folder, "USER.CFG");
    // Two pages of the file system, the second partly used.
    const std::string old(6000, 'o');

    // With pages of 4096 bytes the 6000 old bytes occupy two, 8192 in all. 8000 bytes fit in these
    // without new room, while 9000 need a third page that the full disk can't give.
    const struct {
        const char* what;
        std::size_t length;
        bool fits;
    } cases[] = {
        {"longer than the room left", 9000, false},
        {"longer, within the old last page", 8000, true},
        {"as long", 6000, true},
        {"shorter", 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The old content is written back while there is still room, and only then is the disk
        // filled. Removing the filler at the end of the round makes room for the next.
        ASSERT_TRUE(WriteFileAtomically(path, old));
        FillDisk(disk);
        const std::string bytes(c.length, 'n');
        {
            const AsOrdinaryUser user({dir.path(), disk, folder, path});
            if (!user.error().empty())
                GTEST_SKIP() << "cannot act as an ordinary user here: " << user.error();
            ASSERT_EQ(chmod(folder.c_str(), S_IRUSR | S_IXUSR), 0);
            EXPECT_EQ(WriteFileAtomically(path, bytes), c.fits);
            ASSERT_EQ(chmod(folder.c_str(), S_IRWXU), 0);
        }
        EXPECT_TRUE(ReadFileBytes(path) == (c.fits ? bytes : old));
        ASSERT_TRUE(RemoveFile(JoinPath(disk, "filler")));
    }
}

} // namespace
