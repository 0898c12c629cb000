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
#include <limits>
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

int OpenRegularFile(std::string_view path) {
    const std::string name(path);
    if (KindOf(name) != S_IFREG)
        return -1;
    // Should a FIFO be put at the name since the look, O_NONBLOCK keeps the open from
    // waiting for a writer; on a regular file it changes nothing.
    int fd = -1;
    do
        fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    struct stat status {};
    if (fd >= 0 && (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        close(fd);
        return -1;
    }
    return fd;
}

std::optional<std::string> ReadFileBytes(std::string_view path, std::uint64_t mostBytes) {
    const int fd = OpenRegularFile(path);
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

LineReader::LineReader(std::string_view path, LineLimits limits)
    : limits(limits), fd(OpenRegularFile(path)) {
    // Room for a line feed and a carriage return after the longest line.
    this->limits.length = std::min(limits.length, std::numeric_limits<std::size_t>::max() - 2);
}

LineReader::LineReader(LineReader&& other) noexcept
    : limits(other.limits), fd(std::exchange(other.fd, -1)), readBytes(other.readBytes),
      atEnd(other.atEnd), failed(other.failed), passedLimit(other.passedLimit),
      skipping(other.skipping), buffer(std::move(other.buffer)), at(other.at),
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
        searched = searched > at ? searched - at : 0;
        at = 0;
    }
    // One byte past the limit tells whether the file goes on.
    std::size_t size = kBlockSize;
    if (limits.mostBytes != kAnySize)
        size = static_cast<std::size_t>(
            std::min<std::uint64_t>(size, limits.mostBytes - readBytes + 1));
    const ssize_t got = ReadBlock(fd, buffer, size);
    if (got <= 0) {
        atEnd = true;
        failed = got < 0;
        return false;
    }
    readBytes += static_cast<std::uint64_t>(got);
    if (readBytes > limits.mostBytes) {
        buffer.pop_back();
        passedLimit = atEnd = true;
        return got > 1;
    }
    return true;
}

bool LineReader::TakeLongLine(std::string_view& line) {
    if (limits.longer == LongLines::Fail) {
        failed = atEnd = true;
        return false;
    }
    line = std::string_view(buffer).substr(at, limits.length);
    at += limits.length;
    skipping = limits.longer == LongLines::Cut;
    return true;
}

bool LineReader::SkipRestOfLine() {
    for (;;) {
        const void* lineFeed = std::memchr(buffer.data() + at, '\n', buffer.size() - at);
        if (lineFeed != nullptr) {
            at = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - buffer.data()) + 1;
            skipping = false;
            return true;
        }
        at = buffer.size();
        if (!Fill())
            return false;
    }
}

bool LineReader::Next(std::string_view& line) {
    // A line is decided once its line feed is found within the limit and a carriage
    // return, or the bytes show that it goes on.
    const std::size_t window = limits.length + 2;
    for (;;) {
        if (skipping && !SkipRestOfLine())
            return false;
        const std::size_t end = at + std::min(window, buffer.size() - at);
        searched = std::max(searched, at);
        const void* found =
            searched < end ? std::memchr(buffer.data() + searched, '\n', end - searched) : nullptr;
        if (found != nullptr) {
            const auto lineFeed =
                static_cast<std::size_t>(static_cast<const char*>(found) - buffer.data());
            std::size_t length = lineFeed - at;
            if (length > 0 && buffer[lineFeed - 1] == '\r')
                --length;
            if (length > limits.length)
                return TakeLongLine(line);
            line = std::string_view(buffer.data() + at, length);
            at = lineFeed + 1;
            return true;
        }
        searched = end;
        if (end - at >= window)
            return TakeLongLine(line);
        if (!Fill()) {
            if (failed || at == buffer.size())
                return false;
            // The last line, without a line end.
            if (buffer.size() - at > limits.length)
                return TakeLongLine(line);
            line = std::string_view(buffer).substr(at);
            at = buffer.size();
            return true;
        }
    }
}

bool LineReader::Next(std::string& line) {
    std::string_view view;
    if (!Next(view))
        return false;
    // Files of millions of empty lines are read at the speed of the disk.
    if (view.empty())
        line.clear();
    else
        line.assign(view);
    return true;
}

std::optional<std::string> LineReader::Rest(std::uint64_t mostBytes) {
    if (skipping)
        SkipRestOfLine();
    // Read into the buffer itself, sized once for the file, so the rest is held only once.
    buffer.erase(0, at);
    searched = at = 0;
    struct stat status {};
    if (fd >= 0 && fstat(fd, &status) == 0 &&
        static_cast<std::uint64_t>(status.st_size) > readBytes)
        buffer.reserve(buffer.size() +
                       static_cast<std::size_t>(std::min<std::uint64_t>(
                           static_cast<std::uint64_t>(status.st_size) - readBytes, mostBytes)));
    while (buffer.size() <= mostBytes && Fill()) {
    }
    if (Failed() || buffer.size() > mostBytes)
        return std::nullopt;
    return std::move(buffer);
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

// Set at every write, so that nothing set since the last can have undone it.
void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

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
    return "Another copy of " KVR_PROGRAM_NAME " is saving " + name + "; try again.";
}
