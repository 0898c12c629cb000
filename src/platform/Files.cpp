#include "platform/Files.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <utility>

namespace {

constexpr std::size_t kBlockSize = 64 * 1024;

QByteArray Bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// Qt names files by text, converted with QFile::encodeName and decodeName; a path whose
// bytes are no text in that encoding (a folder named in Latin-1) would not survive it.
// Such a path is reached through its folder, opened by its bytes.
class QtPath {
public:
    explicit QtPath(std::string_view path) : text(QFile::decodeName(Bytes(path))) {
        if (QFile::encodeName(text) == Bytes(path))
            return;
        const std::size_t slash = path.rfind('/');
        if (slash == std::string_view::npos)
            return;
        const std::string folder(path.substr(0, slash + 1));
        const QString name = QFile::decodeName(Bytes(path.substr(slash + 1)));
        folderFd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folderFd >= 0)
            text = QStringLiteral("/proc/self/fd/%1/").arg(folderFd) + name;
    }
    ~QtPath() {
        if (folderFd >= 0)
            close(folderFd);
    }
    QtPath(const QtPath&) = delete;
    QtPath& operator=(const QtPath&) = delete;

    const QString& Text() const { return text; }

private:
    QString text;
    int folderFd = -1;
};

namespace {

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

// How long ago the entry at `path` was last changed; 0 when there is none.
std::int64_t MillisecondsSinceModified(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return 0;
    const auto modified = std::chrono::seconds(status.st_mtim.tv_sec) +
                          std::chrono::nanoseconds(status.st_mtim.tv_nsec);
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch() - modified)
        .count();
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

bool WriteFileAtomically(std::string_view path, std::initializer_list<std::string_view> parts) {
    const QtPath target(path);
    QSaveFile file(target.Text());
    // Used only when the folder refuses the temporary file and the file may be written.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const std::string_view bytes : parts) {
        const auto size = static_cast<qint64>(bytes.size());
        if (file.write(bytes.data(), size) != size) {
            file.cancelWriting();
            return false;
        }
    }
    // commit() alone can miss a failed final write (a full disk) and still rename.
    if (!file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool WriteFileAtomically(std::string_view path, std::string_view bytes) {
    return WriteFileAtomically(path, {bytes});
}

bool RemoveFile(std::string_view path) {
    return unlink(std::string(path).c_str()) == 0;
}

FileLock::FileLock(std::string_view path)
    : lockName(std::make_unique<QtPath>(std::string(path) + ".lock")),
      lock(std::make_unique<QLockFile>(lockName->Text())) {
    // A rewrite takes milliseconds: a lock held longer than this was left behind.
    constexpr int kStaleMilliseconds = 10000;
    // A holder that died between making the lock file and writing its name into it
    // leaves a lock Qt can judge by age only; a live holder keeps a native lock on it.
    constexpr std::int64_t kUnheldMilliseconds = 500;
    constexpr unsigned kPollMicroseconds = 5000;
    lock->setStaleLockTime(kStaleMilliseconds);
    const std::string lockPath = std::string(path) + ".lock";
    QElapsedTimer waited;
    waited.start();
    // After the wait, or where no lock file can be made, the work goes on unlocked rather
    // than not at all.
    while (!lock->tryLock(0) && lock->error() == QLockFile::LockFailedError &&
           waited.elapsed() < 2 * kStaleMilliseconds) {
        // Refused while the holder's native lock is on it.
        if (MillisecondsSinceModified(lockPath) > kUnheldMilliseconds)
            lock->removeStaleLockFile();
        usleep(kPollMicroseconds);
    }
}

FileLock::~FileLock() = default;
