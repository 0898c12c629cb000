#include "platform/gui/AnimationControlClip.h"

#include "platform/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

// A mechanism has a few dozen steps at most; the limits only stop a damaged or hostile clip
// (run-length frames can be a few bytes each) from taking all memory or time. A clip that
// reaches them opens with the frames below them.
constexpr std::size_t kMaxFrames = 1000;
constexpr std::uint64_t kMaxClipPixels = std::uint64_t{256} << 20;
constexpr std::uint64_t kMaxPixels = std::uint64_t{4096} * 4096;
// Headers are a few hundred bytes, an index 16 a frame; more is not a clip of ours.
constexpr std::uint32_t kMaxHeaderBytes = 1 << 20;
// The walks through the file's chunks stop after this many, whatever the headers claim:
// a clip has a handful at the top, and among the frames each frame with its 'rec ' list
// and a pad beside it.
constexpr std::size_t kMaxTopChunks = 256;
constexpr std::size_t kMaxFrameListChunks = 4 * kMaxFrames;
// The chunk headers of a walk are read a block at a time.
constexpr std::size_t kWalkBlockBytes = 4096;
// Uncompressed frames are read a few rows at a time, so that no copy of a frame is kept.
constexpr std::size_t kReadBytes = 64 << 10;
constexpr std::size_t kKeptBytes = std::size_t{4} << 20;
constexpr std::uint32_t kRgb = 0;       // BI_RGB
constexpr std::uint32_t kRle8 = 1;      // BI_RLE8
constexpr std::uint32_t kRle4 = 2;      // BI_RLE4
constexpr std::uint32_t kBitFields = 3; // BI_BITFIELDS
constexpr std::uint32_t kOpaque = 0xFF000000u;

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

// Reads `size` bytes at `offset`; false when the file ends before them or reading fails.
bool ReadAt(int file, std::uint64_t offset, void* into, std::size_t size) {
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

// Reads the small pieces of a walk through the chunks (their headers) out of a block of the
// file kept in memory, so that a run of small chunks, as the empty ones of a file of zeros,
// costs a read a block rather than one a chunk.
class WalkReader {
public:
    WalkReader(int file, std::uint64_t fileSize) : file(file), fileSize(fileSize) {}

    bool Read(std::uint64_t offset, void* into, std::size_t size) {
        if (size == 0 || size > kWalkBlockBytes)
            return ReadAt(file, offset, into, size);
        if (offset < start || offset - start + size > block.size()) {
            if (offset >= fileSize || fileSize - offset < size)
                return false;
            block.resize(static_cast<std::size_t>(
                std::min<std::uint64_t>(kWalkBlockBytes, fileSize - offset)));
            start = offset;
            if (!ReadAt(file, offset, block.data(), block.size())) {
                block.clear();
                return false;
            }
        }
        std::memcpy(into, block.data() + (offset - start), size);
        return true;
    }

private:
    int file;
    std::uint64_t fileSize;
    std::uint64_t start = 0; // of the block, in the file
    std::vector<std::uint8_t> block;
};

// The forms of frame read: uncompressed at every depth a bitmap header allows, bit fields at
// 16 and 32 bits, and run-length palette frames.
bool Readable(std::uint32_t bits, std::uint32_t compression) {
    switch (compression) {
    case kRgb:
        return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    case kRle8:
        return bits == 8;
    case kRle4:
        return bits == 4;
    case kBitFields:
        return bits == 16 || bits == 32;
    default:
        return false;
    }
}

// Paints one run-length frame over `frame` (the frame before it, an index a byte, rows top to
// bottom). In 4-bit codes (`nibbles`) a run alternates the two halves of its byte, high first,
// and a literal holds two indices a byte. The codes run from the bottom row up; what they do
// not paint keeps the frame before. Damaged codes spoil no more than they must, as the common
// decoders take them: a code that leaves the top of the picture or is cut short ends the
// frame, as a missing end code does; in 8-bit codes runs and literals are cut at the end of
// their line, where 4-bit codes that pass it end the frame (a run may pass it by the half of
// its last byte that an odd width leaves over).
void PaintRunLength(const std::uint8_t* codes, std::size_t size, std::uint8_t* frame, int width,
                    int height, bool nibbles) {
    const std::uint8_t* const end = codes + size;
    int x = 0;   // at most width: past the end of a line nothing more is painted on it
    int row = 0; // from the bottom
    auto paint = [&](int count, auto index) {
        const int painted = std::min(count, width - x);
        std::uint8_t* at = frame + static_cast<std::size_t>(height - 1 - row) * width + x;
        for (int i = 0; i < painted; ++i)
            at[i] = index(i);
        x += painted;
    };
    while (end - codes >= 2) {
        const int count = codes[0];
        const int code = codes[1];
        codes += 2;
        if (count > 0) {
            if (!nibbles) {
                paint(count, [code](int) { return static_cast<std::uint8_t>(code); });
            } else if (x + count <= width + 1) {
                paint(count, [code](int i) {
                    return static_cast<std::uint8_t>(i & 1 ? code & 15 : code >> 4);
                });
            } else {
                return;
            }
        } else if (code == 0) { // end of line
            x = 0;
            if (++row >= height)
                return;
        } else if (code == 1) { // end of bitmap
            return;
        } else if (code == 2) { // a skip right and up
            if (end - codes < 2 || (nibbles && x + codes[0] > width))
                return;
            x = std::min(x + codes[0], width);
            row += codes[1];
            codes += 2;
            if (row >= height)
                return;
        } else { // `code` literal indices, padded to a whole number of 16-bit words
            const int bytes = nibbles ? (code + 1) / 2 : code;
            if (end - codes < bytes || (nibbles && x + code > width))
                return;
            const std::uint8_t* literal = codes;
            if (nibbles)
                paint(code, [literal](int i) {
                    return static_cast<std::uint8_t>(i & 1 ? literal[i / 2] & 15
                                                           : literal[i / 2] >> 4);
                });
            else
                paint(code, [literal](int i) { return literal[i]; });
            codes += std::min<std::ptrdiff_t>(bytes + (bytes & 1), end - codes);
        }
    }
}

// Calls `put` for each index of a row of `bits` (1, 4 or 8) an index, highest bits first.
template <typename Put> void EachIndex(const std::uint8_t* row, int bits, int width, Put put) {
    switch (bits) {
    case 1:
        for (int x = 0; x < width; ++x)
            put(x, (row[x >> 3] >> (7 - (x & 7))) & 1);
        break;
    case 4:
        for (int x = 0; x < width; ++x)
            put(x, (row[x >> 1] >> (x & 1 ? 0 : 4)) & 15);
        break;
    default:
        for (int x = 0; x < width; ++x)
            put(x, row[x]);
    }
}

// One 8-bit channel of a 16- or 32-bit pixel: its bits under the mask, widened by repeating
// them (5 bits abcde give abcdeabc, as 5-5-5 pixels are commonly shown) or cut to the highest 8.
class Channel {
public:
    Channel() = default;
    explicit Channel(std::uint32_t mask) : mask(mask) {
        if (mask == 0)
            return;
        shift = std::countr_zero(mask);
        const int size = std::bit_width(mask >> shift);
        int repeated = size;
        repeats = 1;
        for (; repeated < 8; repeated += size)
            repeats = (repeats << size) | 1;
        cut = repeated - 8;
    }

    std::uint32_t operator()(std::uint32_t pixel) const {
        return (((pixel & mask) >> shift) * repeats) >> cut;
    }

private:
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t repeats = 0;
    int cut = 0;
};

// Converts the stored rows of an uncompressed frame into pixels 0xFFRRGGBB.
class RowConverter {
public:
    RowConverter(int bits, int width, const std::array<std::uint32_t, 256>& colours,
                 const std::array<std::uint32_t, 3>& masks)
        : bits(bits), width(width), colours(colours), red(masks[0]), green(masks[1]),
          blue(masks[2]),
          plain(bits == 32 && masks == std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF}) {}

    void operator()(const std::uint8_t* row, std::uint32_t* out) const {
        switch (bits) {
        case 16:
            for (int x = 0; x < width; ++x)
                out[x] = Masked(Little(row + 2 * x, 2));
            break;
        case 24:
            for (int x = 0; x < width; ++x, row += 3)
                out[x] =
                    kOpaque | row[0] | std::uint32_t{row[1]} << 8 | std::uint32_t{row[2]} << 16;
            break;
        case 32:
            if (plain) {
                for (int x = 0; x < width; ++x)
                    out[x] = kOpaque | Little(row + 4 * x, 3);
            } else {
                for (int x = 0; x < width; ++x)
                    out[x] = Masked(Little(row + 4 * x, 4));
            }
            break;
        default:
            EachIndex(row, bits, width, [&](int x, int index) { out[x] = colours[index]; });
        }
    }

private:
    std::uint32_t Masked(std::uint32_t pixel) const {
        return kOpaque | red(pixel) << 16 | green(pixel) << 8 | blue(pixel);
    }

    int bits;
    int width;
    const std::array<std::uint32_t, 256>& colours;
    Channel red, green, blue;
    bool plain; // 8-bit channels where 24-bit pixels have them
};

} // namespace

AviClip::~AviClip() {
    Close();
}

void AviClip::Close() {
    if (file >= 0)
        ::close(file);
    file = -1;
    width = height = bits = 0;
    chunks.clear();
    painted = -1;
    // The room of an ordinary clip is kept for the next; that of a huge one is given back.
    for (std::vector<std::uint8_t>* buffer : {&data, &indices})
        if (buffer->capacity() > kKeptBytes)
            *buffer = {};
}

bool AviClip::Open(const char* path) {
    Close();
    // Only regular files: opening a named pipe waits for a writer for ever, and a device may
    // do anything when opened.
    file = OpenRegularFile(path);
    struct stat status {};
    if (file < 0 || ::fstat(file, &status) != 0 ||
        !ReadHeaders(static_cast<std::uint64_t>(status.st_size))) {
        Close();
        return false;
    }
    return true;
}

bool AviClip::Read(std::uint64_t offset, void* into, std::size_t size) const {
    return ReadAt(file, offset, into, size);
}

bool AviClip::ReadHeaders(std::uint64_t fileSize) {
    WalkReader walk(file, fileSize);
    std::uint8_t head[12];
    if (!walk.Read(0, head, sizeof head) || !IsId(head, "RIFF") || !IsId(head + 8, "AVI "))
        return false;
    // A clip cut short claims more than it holds: the file's size is what counts.
    const std::uint64_t riffEnd =
        std::min<std::uint64_t>(8 + Padded(Little(head + 4, 4)), fileSize);

    // The top level: the header list, the frames' list and the index, among others.
    std::vector<std::uint8_t> headers;
    std::uint64_t moviData = 0, moviEnd = 0, indexAt = 0;
    std::uint32_t indexSize = 0;
    for (std::uint64_t at = 12, walked = 0; at + 8 <= riffEnd && walked < kMaxTopChunks; ++walked) {
        std::uint8_t chunk[12];
        if (!walk.Read(at, chunk, 8))
            return false;
        const std::uint32_t size = Little(chunk + 4, 4);
        const std::uint64_t dataEnd = std::min(at + 8 + size, riffEnd);
        const bool isList = IsId(chunk, "LIST") && size >= 4 && walk.Read(at + 8, chunk + 8, 4);
        if (isList && IsId(chunk + 8, "hdrl") && headers.empty()) {
            if (size > kMaxHeaderBytes || at + 8 + size > riffEnd)
                return false;
            headers.resize(size - 4);
            if (!walk.Read(at + 12, headers.data(), headers.size()))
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

    const std::uint64_t pixels = std::uint64_t{static_cast<std::uint32_t>(width)} * height;
    const std::size_t limit =
        static_cast<std::size_t>(std::min<std::uint64_t>(kMaxFrames, kMaxClipPixels / pixels));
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
        if (!walk.Read(indexAt, index.data(), index.size()))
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
                checked = walk.Read(header, chunk, 8) && std::memcmp(chunk, entry, 4) == 0 &&
                          Little(chunk + 4, 4) == size && add(header, size);
            }
            if (checked)
                break;
            chunks.clear();
        }
    }
    // Otherwise the frames' list itself, chunk by chunk, into 'rec ' lists and past others.
    if (chunks.empty()) {
        for (std::uint64_t at = moviData, walked = 0;
             at + 8 <= moviEnd && walked < kMaxFrameListChunks; ++walked) {
            std::uint8_t chunk[12];
            if (!walk.Read(at, chunk, 12 <= moviEnd - at ? 12 : 8))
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
        const std::uint64_t frameBytes = std::uint64_t{Stride()} * height;
        const auto tooSmall = std::find_if(chunks.begin(), chunks.end(),
                                           [&](const Chunk& c) { return c.size < frameBytes; });
        chunks.erase(tooSmall, chunks.end());
    }
    return !chunks.empty();
}

bool AviClip::ReadFormat(const std::uint8_t* format, std::size_t size) {
    // BITMAPINFOHEADER or a larger header that starts as it does, then the colour table.
    if (size < 40)
        return false;
    const std::uint32_t infoSize = Little(format, 4);
    const auto claimedWidth = static_cast<std::int32_t>(Little(format + 4, 4));
    const auto claimedHeight = static_cast<std::int32_t>(Little(format + 8, 4));
    const std::uint32_t claimedBits = Little(format + 14, 2);
    const std::uint32_t compression = Little(format + 16, 4);
    const std::uint32_t used = Little(format + 32, 4);
    if (infoSize < 40 || infoSize > size || !Readable(claimedBits, compression) ||
        claimedWidth <= 0 || claimedHeight == 0 || claimedHeight == INT32_MIN)
        return false;
    runLength = compression == kRle8 || compression == kRle4;
    // A negative height stores the rows top-down, which run-length frames never do.
    topDown = claimedHeight < 0;
    const std::uint64_t rows = topDown ? -std::int64_t{claimedHeight} : claimedHeight;
    if ((topDown && runLength) || std::uint64_t(claimedWidth) * rows > kMaxPixels)
        return false;
    width = claimedWidth;
    height = static_cast<int>(rows);
    bits = static_cast<int>(claimedBits);
    if (compression == kBitFields) {
        // The masks end a header of 52 bytes or more (V2 and later), or follow one of 40.
        if (size < 52 || (infoSize > 40 && infoSize < 52))
            return false;
        for (int i = 0; i < 3; ++i)
            masks[i] = Little(format + 40 + 4 * i, 4);
    } else {
        masks = bits == 16 ? std::array<std::uint32_t, 3>{0x7C00, 0x3E0, 0x1F}
                           : std::array<std::uint32_t, 3>{0xFF0000, 0xFF00, 0xFF};
    }
    // A table claiming more entries than the pixels can name, or than the format holds, is cut.
    colours.fill(kOpaque);
    if (bits <= 8) {
        const std::size_t most = std::size_t{1} << bits;
        const std::size_t held = (size - infoSize) / 4;
        const std::size_t count = std::min<std::size_t>({used ? used : most, most, held});
        for (std::size_t i = 0; i < count; ++i) // RGBQUAD: blue, green, red, unused
            colours[i] = kOpaque | Little(format + infoSize + 4 * i, 3);
    }
    return true;
}

std::size_t AviClip::Stride() const {
    return (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
}

bool AviClip::Frame(int k, std::uint32_t* pixels, std::size_t stride) {
    if (k < 0 || k >= FrameCount())
        return false;
    if (!runLength)
        return ReadUncompressed(chunks[static_cast<std::size_t>(k)], pixels, stride);
    // Going back paints again from the first frame, which starts as index 0.
    if (painted > k)
        painted = -1;
    if (painted < 0)
        indices.assign(static_cast<std::size_t>(width) * height, 0);
    while (painted < k)
        if (!PaintNextRunLength())
            return false;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = indices.data() + static_cast<std::size_t>(y) * width;
        std::uint32_t* to = pixels + stride * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x)
            to[x] = colours[from[x]];
    }
    return true;
}

bool AviClip::ReadUncompressed(const Chunk& chunk, std::uint32_t* pixels, std::size_t stride) {
    const std::size_t rowBytes = Stride();
    const RowConverter convert(bits, width, colours, masks);
    const int rowsAtOnce =
        static_cast<int>(std::clamp<std::size_t>(kReadBytes / rowBytes, 1, height));
    for (int first = 0; first < height; first += rowsAtOnce) {
        const int rows = std::min(rowsAtOnce, height - first);
        data.resize(rowBytes * static_cast<std::size_t>(rows));
        if (!Read(chunk.offset + rowBytes * first, data.data(), data.size()))
            return false;
        for (int i = 0; i < rows; ++i) {
            const int y = topDown ? first + i : height - 1 - first - i;
            convert(data.data() + rowBytes * i, pixels + stride * static_cast<std::size_t>(y));
        }
    }
    return true;
}

bool AviClip::PaintNextRunLength() {
    const Chunk& chunk = chunks[static_cast<std::size_t>(painted + 1)];
    data.resize(chunk.size);
    if (!Read(chunk.offset, data.data(), data.size()))
        return false;
    // Run-length clips store a frame that would not get smaller uncompressed, and tell it by
    // its size alone.
    const std::size_t rowBytes = Stride();
    if (data.size() == rowBytes * height) {
        for (int y = 0; y < height; ++y) {
            std::uint8_t* to = indices.data() + static_cast<std::size_t>(y) * width;
            EachIndex(data.data() + rowBytes * (height - 1 - y), bits, width,
                      [to](int x, int index) { to[x] = static_cast<std::uint8_t>(index); });
        }
    } else {
        PaintRunLength(data.data(), data.size(), indices.data(), width, height, bits == 4);
    }
    ++painted;
    return true;
}
