#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Files are always named by folder and bare name; the process's current folder is
// never changed. Paths are the system's bytes and are used as they are.
std::string JoinPath(std::string_view folder, std::string_view name);
bool FolderExists(std::string_view folder);
bool FileExists(std::string_view path);

inline constexpr std::uint64_t kAnySize = std::numeric_limits<std::uint64_t>::max();

// The whole file as bytes, or nothing when it cannot be read or holds more than
// `mostBytes` (which is then not read at all).
std::optional<std::string> ReadFileBytes(std::string_view path, std::uint64_t mostBytes = kAnySize);

inline constexpr std::size_t kWholeLines = std::numeric_limits<std::size_t>::max();

// Takes a file or bytes apart into lines, holding only the line at hand and a block of
// the file: a line feed ends a line and a carriage return just before it is dropped; a
// last line without a line end counts, an empty tail does not. For readers with a line
// buffer, a line longer than `pieceLength` is taken as several lines of at most that
// length.
class LineReader {
public:
    explicit LineReader(std::string_view path, std::size_t pieceLength = kWholeLines);
    static LineReader OfBytes(std::string_view bytes, std::size_t pieceLength = kWholeLines);
    ~LineReader();
    LineReader(LineReader&& other) noexcept;
    LineReader& operator=(LineReader&&) = delete;
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // False when the file is missing, is no plain file or cannot be opened.
    bool IsOpen() const { return fd >= 0 || fromBytes; }
    // The next line, or false at the end of the file or when reading fails.
    bool Next(std::string& line);
    // Whether reading stopped at a failure rather than at the end of the file.
    bool Failed() const { return failed; }
    // The bytes not yet taken as lines, read to the end of the file; nothing when
    // reading fails.
    std::optional<std::string> Rest();

private:
    LineReader(std::size_t pieceLength, int fd, bool fromBytes);
    // Reads another block; false at the end of the file or on a failure.
    bool Fill();

    std::size_t pieceLength;
    int fd = -1;
    bool fromBytes = false;
    bool atEnd = false;
    bool failed = false;
    std::string buffer;
    std::size_t at = 0;
    // Up to here the buffer is known to hold no line feed.
    std::size_t searched = 0;
};

// Splits bytes as LineReader does.
std::vector<std::string> SplitLines(std::string_view bytes, std::size_t pieceLength = kWholeLines);

// The lines of a file, or nothing when it cannot be opened or read.
std::optional<std::vector<std::string>> ReadLines(std::string_view path);

// Ends every line with a carriage return and a line feed, as the program writes text.
std::string JoinLines(const std::vector<std::string>& lines);

// Only the program's own files are written: a name that is a regular file or free, or a
// link to a regular file, which is then written where it lies so that the link goes on
// working. A name that is, or leads to, anything else (a device, a FIFO, a socket, a
// folder, a dangling link) is never written, and the writers below return false.

// Replaces the file's content in one step: when anything fails, the old file stays
// whole and false is returned. A file that already holds these bytes is not written.
// Only where the folder refuses a new file but the file itself may be written is it
// written in place, the part past its old end first, so that a full disk stops the
// save while the old content is still whole.
bool WriteFileAtomically(std::string_view path, std::string_view bytes);
// The same for content in parts, written one after the other.
bool WriteFileAtomically(std::string_view path, std::initializer_list<std::string_view> parts);

// Adds the lines at the end of the file, made when missing, after a line end where its
// last line lacks one, and flushes them to the disk. When that fails the file is cut back
// to what it held, so that no half line is left for the next to join.
bool AppendLines(std::string_view path, const std::vector<std::string>& lines);

// Removes the file; one reached through a link is emptied instead, so that the link goes
// on working. True also when there is nothing at the name; false, with nothing changed,
// when what is there is not the program's own file.
bool RemoveFile(std::string_view path);

// While it is held, no other copy of the program holding one for the same file reads or
// rewrites that file: a lock the system takes on a lock file beside the file and drops
// when its holder ends, however it ends. A copy waits a few seconds for another to finish
// and then gives up rather than work unlocked. Where the folder takes no lock file (it is
// read-only, so the file is never replaced) the file itself is locked.
class FileLock {
public:
    explicit FileLock(std::string_view path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    // Whether the file may be read and rewritten now. When not, it is not the program's
    // own, its lock name is not, or another copy held it all through the wait (Busy()).
    bool Held() const { return held; }
    bool Busy() const { return busy; }
    // What the student is told when another copy held the lock all through the wait.
    std::string BusyMessage() const;

private:
    std::string name;
    std::string lockPath;
    int fd = -1;
    bool held = false;
    bool busy = false;
};
