#include "platform/Files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <utility>

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

// The kind of entry at `path`, following links; 0 when there is none.
mode_t KindOf(std::string_view path) {
    struct stat status {};
    return stat(std::string(path).c_str(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// A plain file opened for reading, or -1.
int OpenPlainFile(std::string_view path) {
    if (KindOf(path) != S_IFREG)
        return -1;
    // Not blocked by a FIFO put at the name after the look.
    const int fd = open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat status {};
    if (fd >= 0 && (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        close(fd);
        return -1;
    }
    return fd;
}

// Appends up to `size` bytes read from `fd`; the count read, 0 at the end, -1 on failure.
ssize_t ReadBlock(int fd, std::string& bytes, std::size_t size) {
    const std::size_t old = bytes.size();
    bytes.resize(old + size);
    ssize_t got = 0;
    do
        got = read(fd, bytes.data() + old, size);
    while (got < 0 && errno == EINTR);
    bytes.resize(old + static_cast<std::size_t>(got > 0 ? got : 0));
    return got;
}

} // namespace

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

bool FolderExists(std::string_view folder) {
    return !folder.empty() && KindOf(folder) == S_IFDIR;
}

bool FileExists(std::string_view path) {
    return KindOf(path) == S_IFREG;
}

std::optional<std::string> ReadFileBytes(std::string_view path, std::uint64_t mostBytes) {
    const int fd = OpenPlainFile(path);
    if (fd < 0)
        return std::nullopt;
    struct stat status {};
    std::optional<std::string> bytes;
    if (fstat(fd, &status) == 0 && static_cast<std::uint64_t>(status.st_size) <= mostBytes) {
        bytes.emplace();
        bytes->reserve(static_cast<std::size_t>(status.st_size));
        ssize_t got = 0;
        while ((got = ReadBlock(fd, *bytes, kBlockSize)) > 0 && bytes->size() <= mostBytes) {
        }
        // A file that grew past the limit while read is refused as well.
        if (got < 0 || bytes->size() > mostBytes)
            bytes.reset();
    }
    close(fd);
    return bytes;
}

LineReader::LineReader(std::size_t pieceLength, int fd, bool fromBytes)
    : pieceLength(pieceLength), fd(fd), fromBytes(fromBytes), atEnd(fromBytes) {}

LineReader::LineReader(std::string_view path, std::size_t pieceLength)
    : LineReader(pieceLength, OpenPlainFile(path), false) {}

LineReader LineReader::OfBytes(std::string_view bytes, std::size_t pieceLength) {
    LineReader reader(pieceLength, -1, true);
    reader.buffer = bytes;
    return reader;
}

LineReader::LineReader(LineReader&& other) noexcept
    : pieceLength(other.pieceLength), fd(std::exchange(other.fd, -1)), fromBytes(other.fromBytes),
      atEnd(other.atEnd), failed(other.failed), buffer(std::move(other.buffer)), at(other.at),
      searched(other.searched) {}

LineReader::~LineReader() {
    if (fd >= 0)
        close(fd);
}

bool LineReader::Fill() {
    if (atEnd || fd < 0)
        return false;
    // The bytes already taken are dropped once they are most of the buffer.
    if (at > buffer.size() / 2) {
        buffer.erase(0, at);
        searched -= at;
        at = 0;
    }
    const ssize_t got = ReadBlock(fd, buffer, kBlockSize);
    if (got <= 0) {
        atEnd = true;
        failed = got < 0;
        return false;
    }
    return true;
}

bool LineReader::Next(std::string& line) {
    // A piece is decided once the line feed is found within its length and a carriage
    // return, or the bytes show that the line goes on.
    const std::size_t window = pieceLength >= kWholeLines - 2 ? kWholeLines : pieceLength + 2;
    for (;;) {
        const std::size_t end =
            window == kWholeLines ? buffer.size() : std::min(buffer.size(), at + window);
        searched = std::max(searched, at);
        const std::size_t lineFeed =
            searched < end ? buffer.find('\n', searched) : std::string::npos;
        if (lineFeed != std::string::npos && lineFeed < end) {
            std::size_t length = lineFeed - at;
            if (length > 0 && buffer[lineFeed - 1] == '\r')
                --length;
            if (length <= pieceLength) {
                // Files of millions of empty lines are read at the speed of the disk.
                if (length == 0)
                    line.clear();
                else
                    line.assign(buffer, at, length);
                at = lineFeed + 1;
                return true;
            }
            line.assign(buffer, at, pieceLength);
            at += pieceLength;
            return true;
        }
        searched = end;
        if (end - at >= window) {
            line.assign(buffer, at, pieceLength);
            at += pieceLength;
            return true;
        }
        if (!Fill()) {
            if (failed || at == buffer.size())
                return false;
            // The last line, without a line end.
            const std::size_t length = std::min(buffer.size() - at, pieceLength);
            line.assign(buffer, at, length);
            at += length;
            return true;
        }
    }
}

std::optional<std::string> LineReader::Rest() {
    // Read into the buffer itself, sized once for the file, so the rest is held only once.
    buffer.erase(0, at);
    searched = at = 0;
    struct stat status {};
    if (fd >= 0 && fstat(fd, &status) == 0)
        buffer.reserve(static_cast<std::size_t>(status.st_size));
    while (Fill()) {
    }
    if (failed)
        return std::nullopt;
    return std::move(buffer);
}

std::vector<std::string> SplitLines(std::string_view bytes, std::size_t pieceLength) {
    LineReader reader = LineReader::OfBytes(bytes, pieceLength);
    std::vector<std::string> lines;
    for (std::string line; reader.Next(line);)
        lines.push_back(line);
    return lines;
}

std::optional<std::vector<std::string>> ReadLines(std::string_view path) {
    LineReader reader(path);
    if (!reader.IsOpen())
        return std::nullopt;
    std::vector<std::string> lines;
    for (std::string line; reader.Next(line);)
        lines.push_back(line);
    if (reader.Failed())
        return std::nullopt;
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

namespace {

using Parts = std::initializer_list<std::string_view>;

// A copy that waits this long for another to finish saving takes the other to be stalled.
constexpr auto kLockWait = std::chrono::seconds(5);
constexpr auto kLockPoll = std::chrono::milliseconds(5);

// Past the file-size limit a write then fails like any other, and the writer cuts back
// what it began, rather than the signal ending the program in the middle of the write.
// Set at every write, so that nothing set since the last can have undone it.
void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

// Where a write to `path` goes: the name itself when it is a regular file or free, the
// regular file a link there leads to; nothing when the name is, or leads to, anything
// else, which is never the program's own.
std::optional<std::string> OwnFileAt(const std::string& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0)
        return errno == ENOENT ? std::optional(path) : std::nullopt;
    if (S_ISREG(status.st_mode))
        return path;
    if (!S_ISLNK(status.st_mode))
        return std::nullopt;
    const std::unique_ptr<char, decltype(&std::free)> target(realpath(path.c_str(), nullptr),
                                                             &std::free);
    if (!target || KindOf(target.get()) != S_IFREG)
        return std::nullopt;
    return std::string(target.get());
}

// The regular file at `path`, a name that is no link, opened with `flags`; -1 with errno
// when it cannot be opened or is anything else.
int OpenOwnFile(const std::string& path, int flags, mode_t mode = 0) {
    int fd = -1;
    do
        fd = open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, mode);
    while (fd < 0 && errno == EINTR);
    struct stat status {};
    if (fd >= 0 && (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

// Whether `fd` is the file at `path`, itself and not a link to it.
bool IsFileAt(int fd, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && lstat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

std::uint64_t SizeOf(Parts parts) {
    std::uint64_t size = 0;
    for (const std::string_view part : parts)
        size += part.size();
    return size;
}

bool WriteAt(int fd, std::string_view bytes, std::uint64_t at) {
    while (!bytes.empty()) {
        const ssize_t wrote = pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
        at += static_cast<std::uint64_t>(wrote);
    }
    return true;
}

// Writes the bytes of `parts` from `from` to `to`, counted through them all, at the same
// places of the file.
bool WriteSpan(int fd, Parts parts, std::uint64_t from, std::uint64_t to) {
    std::uint64_t start = 0;
    for (const std::string_view part : parts) {
        const std::uint64_t end = start + part.size();
        const std::uint64_t first = std::max(from, start), last = std::min(to, end);
        if (first < last && !WriteAt(fd,
                                     part.substr(static_cast<std::size_t>(first - start),
                                                 static_cast<std::size_t>(last - first)),
                                     first))
            return false;
        start = end;
    }
    return true;
}

// Whether the file holds exactly these bytes, read a block at a time.
bool Holds(int fd, Parts parts) {
    struct stat status {};
    if (fstat(fd, &status) != 0 || static_cast<std::uint64_t>(status.st_size) != SizeOf(parts))
        return false;
    std::string block(kBlockSize, '\0');
    off_t at = 0;
    for (std::string_view part : parts) {
        while (!part.empty()) {
            const ssize_t got = pread(fd, block.data(), std::min(part.size(), block.size()), at);
            if (got < 0 && errno == EINTR)
                continue;
            const auto length = static_cast<std::size_t>(got);
            if (got <= 0 || std::memcmp(block.data(), part.data(), length) != 0)
                return false;
            part.remove_prefix(length);
            at += got;
        }
    }
    return true;
}

// A new name must reach the disk as well as the content under it.
bool SyncFolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

// A new file beside `path` for its next content, named after it with six letters and
// digits added; -1 with errno when the folder takes none.
int CreateTemporary(const std::string& path, mode_t mode, std::string& name) {
    static constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<std::size_t> letter(0, kLetters.size() - 1);
    constexpr int kTries = 100;
    for (int tried = 0; tried < kTries; ++tried) {
        name = path + '.';
        for (int i = 0; i < 6; ++i)
            name += kLetters[letter(random)];
        const int fd =
            open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

enum class Replaced { Yes, No, FolderRefuses };

// Writes the content into a new file beside `target` and puts it in the old one's place,
// with the old one's permissions (`old`, when there is one).
Replaced ReplaceByRename(const std::string& target, Parts parts, const struct stat* old) {
    std::string temporary;
    const int fd = CreateTemporary(target, old ? S_IRUSR | S_IWUSR : 0666, temporary);
    if (fd < 0)
        return errno == EACCES || errno == EPERM || errno == EROFS ? Replaced::FolderRefuses
                                                                   : Replaced::No;
    bool written = (!old || fchmod(fd, old->st_mode & 07777) == 0) &&
                   WriteSpan(fd, parts, 0, SizeOf(parts)) && fdatasync(fd) == 0;
    written = close(fd) == 0 && written;
    if (!written || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return Replaced::No;
    }
    // The new content is in place either way; this only hastens its name to the disk.
    SyncFolderOf(target);
    return Replaced::Yes;
}

// Where the folder takes no new file: the part past the old end takes new space and is
// written first, and cut off again when the disk refuses it, so that a full disk stops the
// save only while the old content is whole; then the old bytes are written over, which
// takes no new space, and the file is cut to the new length.
bool RewriteInPlace(const std::string& target, Parts parts) {
    const int fd = OpenOwnFile(target, O_WRONLY);
    if (fd < 0)
        return false;
    const std::uint64_t size = SizeOf(parts);
    struct stat status {};
    bool written = fstat(fd, &status) == 0;
    const auto old = static_cast<std::uint64_t>(status.st_size);
    if (written && size > old && !WriteSpan(fd, parts, old, size)) {
        written = false;
        if (ftruncate(fd, static_cast<off_t>(old)) == 0)
            fsync(fd);
    }
    written = written && WriteSpan(fd, parts, 0, std::min(old, size)) &&
              (size >= old || ftruncate(fd, static_cast<off_t>(size)) == 0) && fsync(fd) == 0;
    return close(fd) == 0 && written;
}

} // namespace

bool WriteFileAtomically(std::string_view path, Parts parts) {
    IgnoreFileSizeSignal();
    const auto target = OwnFileAt(std::string(path));
    if (!target)
        return false;
    struct stat old {};
    const bool exists = lstat(target->c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return false;
    if (exists) {
        const int fd = OpenOwnFile(*target, O_RDONLY);
        const bool unchanged = fd >= 0 && Holds(fd, parts);
        if (fd >= 0)
            close(fd);
        if (unchanged)
            return true;
        // Not replaced from under a student who made it read-only.
        if (faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0)
            return false;
    }
    switch (ReplaceByRename(*target, parts, exists ? &old : nullptr)) {
    case Replaced::Yes:
        return true;
    case Replaced::No:
        return false;
    case Replaced::FolderRefuses:
        break;
    }
    return exists && RewriteInPlace(*target, parts);
}

bool WriteFileAtomically(std::string_view path, std::string_view bytes) {
    return WriteFileAtomically(path, {bytes});
}

bool AppendLines(std::string_view path, const std::vector<std::string>& lines) {
    IgnoreFileSizeSignal();
    const auto target = OwnFileAt(std::string(path));
    if (!target)
        return false;
    // Every copy appends under the file's lock, so the end read here stays the end.
    int fd = OpenOwnFile(*target, O_RDWR);
    const bool made = fd < 0 && errno == ENOENT;
    if (made)
        fd = OpenOwnFile(*target, O_RDWR | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return false;
    struct stat status {};
    const bool sized = fstat(fd, &status) == 0;
    const auto size = static_cast<std::uint64_t>(status.st_size);
    bool appended = sized;
    std::string bytes;
    if (appended && size > 0) {
        char last = 0;
        appended = pread(fd, &last, 1, static_cast<off_t>(size - 1)) == 1;
        if (last != '\n')
            bytes = "\r\n";
    }
    bytes += JoinLines(lines);
    appended = appended && WriteAt(fd, bytes, size) && fsync(fd) == 0;
    // A failed write (a full disk) must not leave half a line for the next one to join.
    if (!appended && sized && ftruncate(fd, static_cast<off_t>(size)) == 0)
        fsync(fd);
    appended = close(fd) == 0 && appended;
    return appended && (!made || SyncFolderOf(*target));
}

bool RemoveFile(std::string_view path) {
    const std::string name(path);
    struct stat status {};
    if (lstat(name.c_str(), &status) != 0)
        return errno == ENOENT;
    if (S_ISLNK(status.st_mode))
        return WriteFileAtomically(name, std::string_view());
    return S_ISREG(status.st_mode) && (unlink(name.c_str()) == 0 || errno == ENOENT);
}

FileLock::FileLock(std::string_view path) {
    const std::string named(path);
    name = named.substr(named.rfind('/') + 1);
    const auto file = OwnFileAt(named);
    if (!file)
        return;
    lockPath = *file + ".lock";
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    for (;;) {
        const auto lockFile = OwnFileAt(lockPath);
        if (!lockFile)
            return;
        std::string locked = *lockFile;
        fd = OpenOwnFile(locked, O_RDONLY | O_CREAT, 0644);
        if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS) &&
            KindOf(locked) == 0) {
            // A folder that takes no lock file takes no new file either: the file stays
            // where it is and is locked itself. Where it is missing there is nothing to
            // guard, and nothing can be written there.
            locked = *file;
            fd = OpenOwnFile(locked, O_RDONLY);
            if (fd < 0) {
                held = errno == ENOENT;
                return;
            }
        }
        if (fd < 0)
            return;
        while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            // A file system that keeps no locks guards nothing: the work goes on as it
            // would alone.
            if (errno != EWOULDBLOCK) {
                held = true;
                return;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                busy = true;
                close(fd);
                fd = -1;
                return;
            }
            std::this_thread::sleep_for(kLockPoll);
        }
        // The copy before may have removed the lock file as it let go, and another copy
        // may hold a new one by now: this one then guards nothing.
        if (IsFileAt(fd, locked)) {
            held = true;
            return;
        }
        close(fd);
        fd = -1;
    }
}

FileLock::~FileLock() {
    if (fd < 0)
        return;
    // Removed while still held, so that a copy waiting on it finds it gone once it holds it
    // and locks the one now at the name; a lock file reached through a link stays.
    if (IsFileAt(fd, lockPath))
        unlink(lockPath.c_str());
    close(fd);
}

std::string FileLock::BusyMessage() const {
    return "Another copy of Kalvenor 32 is saving " + name + "; try again.";
}
