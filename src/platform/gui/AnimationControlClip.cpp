#include "platform/gui/AnimationControlClip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

// A mechanism has a few dozen steps at most; the limits only stop a damaged or hostile clip
// (run-length frames can be a few bytes each) from taking all memory. A clip that reaches
// them opens with the frames below them.
constexpr std::size_t kMaxFrames = 1000;
constexpr std::uint64_t kMaxBytes = std::uint64_t{256} << 20;
constexpr std::uint64_t kMaxPixels = std::uint64_t{4096} * 4096;
// Headers are a few hundred bytes, an index 16 a frame; more is not a clip of ours.
constexpr std::uint32_t kMaxHeaderBytes = 1 << 20;
constexpr std::size_t kKeptBytes = std::size_t{32} << 20;
constexpr std::uint32_t kRgb = 0;  // BI_RGB
constexpr std::uint32_t kRle8 = 1; // BI_RLE8

std::uint32_t Little(const std::uint8_t* bytes, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

bool IsId(const std::uint8_t* bytes, std::string_view id) {
    return std::memcmp(bytes, id.data(), 4) == 0;
}

// Chunks start on even offsets; an odd size is followed by a pad byte it does not count.
std::uint64_t Padded(std::uint32_t size) {
    return std::uint64_t{size} + (size & 1);
}

// The chunks of a list in memory: each with its id, and its data cut to what the list holds.
class ChunkWalk {
public:
    ChunkWalk(const std::uint8_t* begin, std::size_t size) : at(begin), end(begin + size) {}

    bool Next() {
        at = next;
        if (at == nullptr || end - at < 8)
            return false;
        id = at;
        size = std::min<std::size_t>(Little(at + 4, 4), static_cast<std::size_t>(end - at - 8));
        data = at + 8;
        next = data + std::min<std::size_t>(Padded(static_cast<std::uint32_t>(size)),
                                            static_cast<std::size_t>(end - data));
        return true;
    }

    const std::uint8_t* id = nullptr;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;

private:
    const std::uint8_t* at;
    const std::uint8_t* end;
    const std::uint8_t* next = at;
};

// Paints one run-length frame over `frame` (the frame before it, rows top to bottom). The
// codes run from the bottom row up; what they do not paint keeps the frame before. Damaged
// codes spoil no more than they must: runs are cut at the end of their line, and a code that
// leaves the top of the picture or is cut short ends the frame, as a missing end code does.
void PaintRunLength(const std::uint8_t* codes, std::size_t size, std::uint8_t* frame, int width,
                    int height) {
    const std::uint8_t* const end = codes + size;
    int x = 0;   // at most width: past the end of a line nothing more is painted on it
    int row = 0; // from the bottom
    auto paint = [&](int count, auto fill) {
        const int painted = std::min(count, width - x);
        fill(frame + static_cast<std::size_t>(height - 1 - row) * width + x,
             static_cast<std::size_t>(painted));
        x += painted;
    };
    while (end - codes >= 2) {
        const int count = codes[0];
        const int code = codes[1];
        codes += 2;
        if (count > 0) {
            paint(count, [code](std::uint8_t* at, std::size_t n) { std::memset(at, code, n); });
        } else if (code == 0) { // end of line
            x = 0;
            if (++row >= height)
                return;
        } else if (code == 1) { // end of bitmap
            return;
        } else if (code == 2) { // a skip right and up
            if (end - codes < 2)
                return;
            x = std::min(x + codes[0], width);
            row += codes[1];
            codes += 2;
            if (row >= height)
                return;
        } else { // `code` literal indices, padded to an even length
            if (end - codes < code)
                return;
            paint(code, [codes](std::uint8_t* at, std::size_t n) { std::memcpy(at, codes, n); });
            codes += std::min<std::ptrdiff_t>(code + (code & 1), end - codes);
        }
    }
}

} // namespace

AviClip::~AviClip() {
    Close();
}

void AviClip::Close() {
    if (file >= 0)
        ::close(file);
    file = -1;
    width = height = 0;
    colourCount = 0;
    colours.fill(0);
    chunks.clear();
    decoded.clear();
    // The room of an ordinary clip is kept for the next; that of a huge one is given back.
    if (decoded.capacity() > kKeptBytes)
        decoded = {};
    decodedCount = 0;
    failed = false;
}

bool AviClip::Open(const char* path) {
    Close();
    // Only regular files: opening a named pipe waits for a writer for ever, and a device may
    // do anything when opened. The check is made again on what was opened, in case the name
    // changed in between; O_NONBLOCK keeps that open from waiting.
    struct stat status {};
    if (::stat(path, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    file = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0 || ::fstat(file, &status) != 0 || !S_ISREG(status.st_mode) ||
        !ReadHeaders(static_cast<std::uint64_t>(status.st_size))) {
        Close();
        return false;
    }
    return true;
}

bool AviClip::Read(std::uint64_t offset, void* into, std::size_t size) const {
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
        const ssize_t got = ::pread(file, bytes, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        offset += static_cast<std::uint64_t>(got);
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

bool AviClip::ReadHeaders(std::uint64_t fileSize) {
    std::uint8_t head[12];
    if (!Read(0, head, sizeof head) || !IsId(head, "RIFF") || !IsId(head + 8, "AVI "))
        return false;
    // A clip cut short claims more than it holds: the file's size is what counts.
    const std::uint64_t riffEnd =
        std::min<std::uint64_t>(8 + Padded(Little(head + 4, 4)), fileSize);

    // The top level: the header list, the frames' list and the index, among others.
    std::vector<std::uint8_t> headers;
    std::uint64_t moviData = 0, moviEnd = 0, indexAt = 0;
    std::uint32_t indexSize = 0;
    for (std::uint64_t at = 12; at + 8 <= riffEnd;) {
        std::uint8_t chunk[12];
        if (!Read(at, chunk, 8))
            return false;
        const std::uint32_t size = Little(chunk + 4, 4);
        const std::uint64_t dataEnd = std::min(at + 8 + size, riffEnd);
        const bool isList = IsId(chunk, "LIST") && size >= 4 && Read(at + 8, chunk + 8, 4);
        if (isList && IsId(chunk + 8, "hdrl") && headers.empty()) {
            if (size > kMaxHeaderBytes || at + 8 + size > riffEnd)
                return false;
            headers.resize(size - 4);
            if (!Read(at + 12, headers.data(), headers.size()))
                return false;
        } else if (isList && IsId(chunk + 8, "movi") && moviData == 0) {
            moviData = at + 12;
            moviEnd = dataEnd;
        } else if (IsId(chunk, "idx1") && indexAt == 0 && at + 8 + size <= riffEnd) {
            indexAt = at + 8;
            indexSize = size;
        }
        at += 8 + Padded(size);
    }
    if (headers.empty() || moviData == 0)
        return false;

    // The first video stream: its number names its frames' chunks, its format says how to
    // read them.
    int stream = 0;
    const std::uint8_t* format = nullptr;
    std::size_t formatSize = 0;
    ChunkWalk list(headers.data(), headers.size());
    while (!format && list.Next()) {
        if (!IsId(list.id, "LIST") || list.size < 4 || !IsId(list.data, "strl"))
            continue;
        bool video = false;
        ChunkWalk streamList(list.data + 4, list.size - 4);
        while (streamList.Next()) {
            if (IsId(streamList.id, "strh") && streamList.size >= 4)
                video = IsId(streamList.data, "vids");
            else if (IsId(streamList.id, "strf") && !format) {
                format = streamList.data;
                formatSize = streamList.size;
            }
        }
        if (!video || !format) {
            format = nullptr;
            ++stream;
        }
    }
    if (!format || stream > 99 || !ReadFormat(format, formatSize))
        return false;

    const std::uint64_t frameBytes = std::uint64_t{static_cast<std::uint32_t>(width)} * height;
    const std::size_t limit =
        static_cast<std::size_t>(std::min<std::uint64_t>(kMaxFrames, kMaxBytes / frameBytes));
    // '00db' holds an uncompressed frame of stream 0, '00dc' a compressed one.
    const std::uint8_t number[2] = {static_cast<std::uint8_t>('0' + stream / 10),
                                    static_cast<std::uint8_t>('0' + stream % 10)};
    auto isFrame = [&](const std::uint8_t* id) {
        return std::memcmp(id, number, 2) == 0 && id[2] == 'd' && (id[3] == 'b' || id[3] == 'c');
    };
    // A frame's data must lie inside the frames' list, which must lie inside the file.
    auto add = [&](std::uint64_t header, std::uint32_t size) {
        if (header < moviData || header + 8 + std::uint64_t{size} > moviEnd)
            return false;
        chunks.push_back({header + 8, size});
        return true;
    };

    // The index, when there is one and every frame it names is where it says, with the size it
    // says: its offsets count from the frames' list, or in some files from the start of the
    // file.
    if (indexAt != 0 && indexSize >= 16) {
        // 65,536 entries are far more than the frames a clip may have.
        std::vector<std::uint8_t> index(std::min(indexSize, kMaxHeaderBytes) / 16 * 16);
        if (!Read(indexAt, index.data(), index.size()))
            return false;
        for (std::uint64_t base : {moviData - 4, std::uint64_t{0}}) {
            bool checked = true;
            for (std::size_t at = 0; checked && chunks.size() < limit && at < index.size();
                 at += 16) {
                const std::uint8_t* entry = index.data() + at;
                if (!isFrame(entry))
                    continue;
                const std::uint64_t header = base + Little(entry + 8, 4);
                const std::uint32_t size = Little(entry + 12, 4);
                std::uint8_t chunk[8];
                checked = Read(header, chunk, 8) && std::memcmp(chunk, entry, 4) == 0 &&
                          Little(chunk + 4, 4) == size && add(header, size);
            }
            if (checked)
                break;
            chunks.clear();
        }
    }
    // Otherwise the frames' list itself, chunk by chunk, into 'rec ' lists and past others.
    if (chunks.empty()) {
        for (std::uint64_t at = moviData; at + 8 <= moviEnd;) {
            std::uint8_t chunk[12];
            if (!Read(at, chunk, 12 <= moviEnd - at ? 12 : 8))
                break;
            const std::uint32_t size = Little(chunk + 4, 4);
            if (IsId(chunk, "LIST") && size >= 4 && 12 <= moviEnd - at && IsId(chunk + 8, "rec ")) {
                at += 12;
                continue;
            }
            if (isFrame(chunk) && (!add(at, size) || chunks.size() == limit))
                break;
            at += 8 + Padded(size);
        }
    }
    // An uncompressed frame too small for the picture cannot be shown, nor the frames after
    // it under their numbers.
    if (!runLength) {
        const std::uint64_t stride = (static_cast<std::uint64_t>(width) + 3) & ~std::uint64_t{3};
        const auto tooSmall = std::find_if(
            chunks.begin(), chunks.end(), [&](const Chunk& c) { return c.size < stride * height; });
        chunks.erase(tooSmall, chunks.end());
    }
    if (chunks.empty())
        return false;
    decoded.reserve(chunks.size() * frameBytes);
    return true;
}

bool AviClip::ReadFormat(const std::uint8_t* format, std::size_t size) {
    // BITMAPINFOHEADER, then the colour table.
    if (size < 40)
        return false;
    const std::uint32_t infoSize = Little(format, 4);
    const auto claimedWidth = static_cast<std::int32_t>(Little(format + 4, 4));
    const auto claimedHeight = static_cast<std::int32_t>(Little(format + 8, 4));
    const std::uint32_t bits = Little(format + 14, 2);
    const std::uint32_t compression = Little(format + 16, 4);
    const std::uint32_t used = Little(format + 32, 4);
    if (infoSize < 40 || infoSize > size || bits != 8 ||
        (compression != kRgb && compression != kRle8) || claimedWidth <= 0 || claimedHeight == 0 ||
        claimedHeight == INT32_MIN)
        return false;
    runLength = compression == kRle8;
    // A negative height stores the rows top-down, which run-length frames never do.
    topDown = claimedHeight < 0;
    const std::uint64_t rows = topDown ? -std::int64_t{claimedHeight} : claimedHeight;
    if ((topDown && runLength) || std::uint64_t(claimedWidth) * rows > kMaxPixels)
        return false;
    width = claimedWidth;
    height = static_cast<int>(rows);
    // A table claiming more than 256 entries, or more than the format holds, is cut.
    const std::size_t held = (size - infoSize) / 4;
    colourCount = static_cast<int>(std::min<std::size_t>({used ? used : 256, 256, held}));
    for (int i = 0; i < colourCount; ++i)
        colours[i] = Little(format + infoSize + 4 * i, 3); // RGBQUAD: blue, green, red, unused
    return true;
}

const std::uint8_t* AviClip::Frame(int k) {
    if (k < 0 || k >= FrameCount())
        return nullptr;
    while (decodedCount <= k)
        if (!DecodeNext())
            return nullptr;
    const std::size_t frameBytes = static_cast<std::size_t>(width) * height;
    return decoded.data() + frameBytes * static_cast<std::size_t>(k);
}

bool AviClip::DecodeNext() {
    if (failed)
        return false;
    const Chunk& chunk = chunks[static_cast<std::size_t>(decodedCount)];
    const std::size_t frameBytes = static_cast<std::size_t>(width) * height;
    data.resize(chunk.size);
    failed = !Read(chunk.offset, data.data(), data.size());
    if (!failed) {
        // A run-length frame starts as the frame before it, the first as index 0.
        const std::size_t at = decoded.size();
        decoded.resize(at + frameBytes); // within the room reserved at open
        std::uint8_t* frame = decoded.data() + at;
        if (decodedCount > 0 && runLength)
            std::memcpy(frame, frame - frameBytes, frameBytes);
        // Run-length clips store a frame that would not get smaller uncompressed, and tell
        // it by its size alone.
        const std::size_t stride = (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
        if (runLength && data.size() != stride * static_cast<std::size_t>(height)) {
            PaintRunLength(data.data(), data.size(), frame, width, height);
        } else {
            for (int y = 0; y < height; ++y)
                std::memcpy(frame + static_cast<std::size_t>(y) * width,
                            data.data() +
                                stride * static_cast<std::size_t>(topDown ? y : height - 1 - y),
                            static_cast<std::size_t>(width));
        }
    }
    if (failed)
        return false;
    ++decodedCount;
    return true;
}
