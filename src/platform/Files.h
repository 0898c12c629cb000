#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLockFile;
class QtPath;

// Files are always named by folder and bare name; the process's current folder is
// never changed. Paths are the system's bytes and are used as they are.
std::string JoinPath(std::string_view folder, std::string_view name);
bool FolderExists(std::string_view folder);
bool FileExists(std::string_view path);

inline constexpr std::uint64_t kAnySize = std::numeric_limits<std::uint64_t>::max();

// Every reader of a file opens it here: the regular file at `path`, or the one a link
// there leads to, opened for reading; its descriptor is the caller's to close. -1 when
// the name is missing or cannot be read, or is, or leads to, anything else (a folder, a
// FIFO, a device, a socket), which is refused at once: it is looked at before it is
// opened, and what was opened is looked at again, so that nothing waits on a FIFO.
int OpenRegularFile(std::string_view path);

// The whole file as bytes, or nothing when it cannot be read or holds more than
// `mostBytes` (which is then not read at all).
std::optional<std::string> ReadFileBytes(std::string_view path, std::uint64_t mostBytes = kAnySize);

// What a line reader does with a line longer than its limit.
enum class LongLines {
    Fail,  // reading fails there: no file of the program's holds such a line
    Split, // takes it as several lines of at most the limit, as readers with a line buffer do
    Cut,   // takes its start, up to the limit, and skips the rest unread
};

// How much a line reader takes in: whatever the file holds, it keeps at most a line and a
// block of the file.
struct LineLimits {
    // The longest line. The default is far past any line written by hand, which a rewrite
    // keeps whole: only a file that is no text (gigabytes of zero bytes) reaches it.
    std::size_t length = std::size_t{16} << 20;
    LongLines longer = LongLines::Fail;
    // The most of the file read: past it reading ends, the lines before it taken (the last
    // cut where the limit falls), and fails.
    std::uint64_t mostBytes = kAnySize;
};

// Takes a text file apart into lines, a block at a time: a line feed ends a line and a
// carriage return just before it is dropped; a last line without a line end counts, an
// empty tail does not.
class LineReader {
public:
    explicit LineReader(std::string_view path, LineLimits limits = {});
    ~LineReader();
    LineReader(LineReader&& other) noexcept;
    LineReader& operator=(LineReader&&) = delete;
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // False when the file is missing, is no regular file or cannot be opened.
    bool IsOpen() const { return fd >= 0; }
    // The next line, or false at the end of the file or when reading fails.
    bool Next(std::string& line);
    // The same as a view into the reader, good until it reads on.
    bool Next(std::string_view& line);
    // Whether reading stopped at a failure, a line that fails or the limit of the file's
    // bytes, rather than at the end of the file.
    bool Failed() const { return failed || passedLimit; }
    // The bytes not yet taken as lines, read to the end of the file; nothing when reading
    // fails or they are more than `mostBytes`.
    std::optional<std::string> Rest(std::uint64_t mostBytes);

private:
    // Reads another block; false at the end of the file, at the limit or on a failure.
    bool Fill();
    // Takes a line known to be longer than the limit as the limits say.
    bool TakeLongLine(std::string_view& line);
    // Passes the rest of a cut line; false when the file ends first.
    bool SkipRestOfLine();

    LineLimits limits;
    int fd = -1;
    std::uint64_t readBytes = 0;
    bool atEnd = false;
    bool failed = false;
    bool passedLimit = false;
    bool skipping = false; // in the rest of a cut line
    std::string buffer;
    std::size_t at = 0;
    // Up to here the buffer is known to hold no line feed.
    std::size_t searched = 0;
};

// Ends every line with a carriage return and a line feed, as the program writes text.
std::string JoinLines(const std::vector<std::string>& lines);

// Replaces the file's content in one step: when anything fails, the old file stays
// whole and false is returned. Only where the folder refuses a new file but the file
// itself may be written is it written in place.
bool WriteFileAtomically(std::string_view path, std::string_view bytes);
// The same for content in parts, written one after the other.
bool WriteFileAtomically(std::string_view path, std::initializer_list<std::string_view> parts);

bool RemoveFile(std::string_view path);

// While it lives, no other copy of the program holding one for the same file reads or
// rewrites that file: a lock file beside it, taken over when its holder has died or
// held it too long. Where no lock file can be made (a read-only folder) nothing is held
// and the work goes on, as it would alone.
class FileLock {
public:
    explicit FileLock(std::string_view path);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    std::unique_ptr<QtPath> lockName;
    std::unique_ptr<QLockFile> lock;
};
