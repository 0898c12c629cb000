/*
 * Builds a complete AVI file in memory as one string of bytes. Pixel values first go through
 * StoredFrame, which packs them into padded rows or run-length codes; WriteAvi then wraps those
 * chunks in headers, a frame list and an optional index. WriteAvi takes the chunks as they come,
 * so both calls need the same AviLayout. The test clip functions draw frames as palette indices
 * and send them down the same path, and MakeTestClip alone touches the disk.
 */
#include "support/AviWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <fstream>

namespace {

// Equal to kKeyFrame by coincidence: this one belongs to the main header's flags, the other to
// each index entry.
constexpr uint32_t kHasIndex = 0x10; // AVIF_HASINDEX
constexpr uint32_t kKeyFrame = 0x10; // AVIIF_KEYFRAME
// Written in two forms that must agree: 100000 microseconds a frame in 'avih', and rate 10 over
// scale 1 in 'strh'.
constexpr uint32_t kFramesPerSecond = 10;

// Little-endian RIFF bytes with chunk sizes filled in when a chunk ends.
class Riff {
public:
    void U16(uint32_t value) {
        for (int i = 0; i < 2; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    void U32(uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    // Reads exactly four characters, so shorter codes carry their own trailing space, as in "AVI
    // ".
    void FourCC(const char* code) { bytes.append(code, 4); }
    void Append(const std::vector<uint8_t>& data) { bytes.append(data.begin(), data.end()); }

    // Returns where the size goes; EndChunk fills it in.
    std::size_t BeginChunk(const char* id) {
        FourCC(id);
        const std::size_t at = bytes.size();
        U32(0);
        return at;
    }
    // The position returned is that of the list's size, not of its type code, so the type code
    // counts as four bytes of the list's content.
    std::size_t BeginList(const char* list, const char* type) {
        const std::size_t at = BeginChunk(list);
        FourCC(type);
        return at;
    }
    void EndChunk(std::size_t at) {
        // Counts everything written since the size field, so nested chunks must be ended innermost
        // first. With `at` = 4 and 18 bytes in the buffer, the size is 10.
        const auto size = static_cast<uint32_t>(bytes.size() - at - 4);
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
        // An inner chunk's pad byte does count in the list around it, because that list is ended
        // later.
        if (size % 2 != 0)
            bytes.push_back(0); // chunks start on even offsets; the pad is not counted
    }

    void Chunk(const char* id, const std::vector<uint8_t>& data) {
        const std::size_t at = BeginChunk(id);
        Append(data);
        EndChunk(at);
    }

    std::size_t Size() const { return bytes.size(); }
    std::string bytes;
};

std::size_t Stride(const AviLayout& layout) {
    // Rounds a row's bits up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, so 3 words or
    // 12 bytes. Widening first keeps the product out of int range limits.
    return (static_cast<std::size_t>(layout.width) * layout.bits + 31) / 32 * 4;
}

// The masks of the layout's pixels, which BI_RGB fixes at 16 and 32 bits.
std::array<uint32_t, 3> Masks(const AviLayout& layout) {
    if (layout.compression == AviCompression::BitFields)
        return layout.masks;
    // Five bits a channel, with the top bit unused.
    if (layout.bits == 16)
        return {0x7C00, 0x3E0, 0x1F};
    return {0xFF0000, 0xFF00, 0xFF};
}

// An 8-bit channel under `mask`: its highest bits, or repeated to fill a wider mask.
uint32_t Channel(uint32_t value, uint32_t mask) {
    // An empty mask has no lowest bit for the loop below to stop at.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!(mask >> shift & 1))
        ++shift;
    int size = 0;
    // The bound comes first because a mask that reaches bit 31 would otherwise lead to a shift by
    // 32, which is undefined. Only the unbroken run of ones from the lowest bit is measured.
    while (size + shift < 32 && (mask >> (shift + size) & 1))
        ++size;
    uint64_t repeated = 0;
    int filled = 0;
    // Whole copies of the value are stacked until they cover the mask, then the surplus low bits
    // are dropped. For 0xAB, a 5-bit mask keeps 0xAB >> 3 = 0x15, and a 10-bit mask keeps 0xABAB
    // >> 6 = 0x2AE.
    for (; filled < size; filled += 8)
        repeated = repeated << 8 | value;
    return static_cast<uint32_t>(repeated >> (filled - size)) << shift;
}

// Lowest byte first, so a 0xRRGGBB colour in three bytes comes out as blue, green, red.
void Put(uint8_t* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[i] = static_cast<uint8_t>(value >> (8 * i));
}

// One row of values as stored uncompressed, into a row of zeros.
void StoreRow(const uint32_t* row, const AviLayout& layout, uint8_t* bytes) {
    const std::array<uint32_t, 3> masks = Masks(layout);
    for (int x = 0; x < layout.width; ++x) {
        const uint32_t value = row[x];
        switch (layout.bits) {
        case 1:
            // The leftmost pixel takes the highest bit: x = 9 lands in byte 1, bit 6. Pixels
            // sharing a byte are ORed in, hence the need for a zeroed row.
            bytes[x / 8] |= static_cast<uint8_t>((value & 1) << (7 - x % 8));
            break;
        case 4:
            // Even pixels take the high half of the byte, odd ones the low half.
            bytes[x / 2] |= static_cast<uint8_t>((value & 15) << (x % 2 ? 0 : 4));
            break;
        case 8:
            bytes[x] = static_cast<uint8_t>(value);
            break;
        case 24:
            Put(bytes + 3 * x, value, 3);
            break;
        default:
            Put(bytes + x * layout.bits / 8,
                Channel(value >> 16 & 0xFF, masks[0]) | Channel(value >> 8 & 0xFF, masks[1]) |
                    Channel(value & 0xFF, masks[2]),
                layout.bits / 8);
        }
    }
}

// Encoded runs only (count, index; in RLE4 the index in both halves of the byte), an end of
// line after each row and an end of bitmap after the last.
std::vector<uint8_t> RunLengthEncoded(const std::vector<uint32_t>& frame, const AviLayout& layout) {
    const bool nibbles = layout.compression == AviCompression::Rle4;
    const int width = layout.width;
    const int height = layout.height;
    std::vector<uint8_t> out;
    for (int r = 0; r < height; ++r) {
        // Rows are read from the last to the first, so the height must be positive here; zero or
        // less yields no bytes.
        const uint32_t* row = frame.data() + static_cast<std::size_t>(height - 1 - r) * width;
        for (int x = 0; x < width;) {
            int run = 1;
            // The count has to fit in a byte, and runs stop at the row's end. A row of 600 equal
            // pixels becomes runs of 255, 255 and 90.
            while (x + run < width && run < 255 && row[x + run] == row[x])
                ++run;
            out.push_back(static_cast<uint8_t>(run));
            // Index 3 becomes 0x33 in RLE4, where the count is still in pixels, not bytes. Indices
            // there must be below 16.
            out.push_back(static_cast<uint8_t>(nibbles ? row[x] * 0x11 : row[x]));
            x += run;
        }
        // A count of zero marks an escape: 0, 0 ends a line and 0, 1 ends the bitmap. The last row
        // gets the end of bitmap in place of its end of line.
        out.push_back(0);
        out.push_back(r + 1 < height ? 0 : 1);
    }
    return out;
}

uint32_t CompressionCode(AviCompression compression) {
    switch (compression) {
    case AviCompression::Rle8:
        return 1; // BI_RLE8
    case AviCompression::Rle4:
        return 2; // BI_RLE4
    case AviCompression::BitFields:
        return 3; // BI_BITFIELDS
    default:
        return 0; // BI_RGB
    }
}

bool IsRunLength(AviCompression compression) {
    return compression == AviCompression::Rle8 || compression == AviCompression::Rle4;
}

} // namespace

std::vector<uint8_t> StoredFrame(const std::vector<uint32_t>& frame, const AviLayout& layout) {
    if (IsRunLength(layout.compression))
        return RunLengthEncoded(frame, layout);
    const int rows = std::abs(layout.height);
    const std::size_t stride = Stride(layout);
    // The zeros serve as the row padding and as the blank rows that StoreRow ORs pixels into.
    std::vector<uint8_t> out(stride * rows, 0);
    for (int r = 0; r < rows; ++r) {
        // Files store the bottom row first, unless the height is negative.
        const int y = layout.height < 0 ? r : rows - 1 - r;
        StoreRow(frame.data() + static_cast<std::size_t>(y) * layout.width, layout,
                 out.data() + stride * r);
    }
    return out;
}

std::string WriteAvi(const AviLayout& layout, const std::vector<std::vector<uint8_t>>& stored) {
    const bool rle = IsRunLength(layout.compression);
    // Goes into both headers as the suggested buffer size, and is the image size for run-length
    // clips. It stays 0 when there are no frames.
    std::size_t largest = 0;
    for (const auto& chunk : stored)
        largest = std::max(largest, chunk.size());
    // Only a negative claim means the real count; a claim of 0 is written as 0.
    const auto count =
        static_cast<uint32_t>(layout.claimedFrames < 0 ? stored.size() : layout.claimedFrames);
    const auto w = static_cast<uint32_t>(layout.width);
    // A negative height wraps to its two's complement bits, the form 'strf' stores for top-down
    // rows. The other headers take `rows`, which is never negative.
    const auto h = static_cast<uint32_t>(layout.height);
    const auto rows = static_cast<uint32_t>(std::abs(layout.height));
    const std::vector<uint8_t> junk(10, 0);

    Riff out;
    const std::size_t riff = out.BeginList("RIFF", "AVI ");
    const std::size_t hdrl = out.BeginList("LIST", "hdrl");
    const std::size_t avih = out.BeginChunk("avih");
    out.U32(1000000 / kFramesPerSecond);                             // dwMicroSecPerFrame
    out.U32(0);                                                      // dwMaxBytesPerSec
    out.U32(0);                                                      // dwPaddingGranularity
    out.U32(layout.index == AviLayout::Index::None ? 0 : kHasIndex); // dwFlags
    out.U32(count);                                                  // dwTotalFrames
    out.U32(0);                                                      // dwInitialFrames
    out.U32(1);                                                      // dwStreams
    // dwSuggestedBufferSize, followed by dwWidth, dwHeight and four reserved words.
    out.U32(static_cast<uint32_t>(largest));
    out.U32(w);
    out.U32(rows);
    for (int i = 0; i < 4; ++i)
        out.U32(0);
    out.EndChunk(avih);
    if (layout.junk)
        out.Chunk("JUNK", junk);

    const std::size_t strl = out.BeginList("LIST", "strl");
    const std::size_t strh = out.BeginChunk("strh");
    out.FourCC("vids");
    out.U32(0);                // fccHandler: the format is in 'strf'
    out.U32(0);                // dwFlags
    out.U16(0);                // wPriority
    out.U16(0);                // wLanguage
    out.U32(0);                // dwInitialFrames
    out.U32(1);                // dwScale
    out.U32(kFramesPerSecond); // dwRate
    out.U32(0);                // dwStart
    out.U32(count);            // dwLength
    out.U32(static_cast<uint32_t>(largest));
    out.U32(0xFFFFFFFF); // dwQuality: default
    out.U32(0);          // dwSampleSize
    // rcFrame as four 16-bit values: left, top, right, bottom.
    out.U16(0);
    out.U16(0);
    out.U16(w);
    out.U16(rows);
    out.EndChunk(strh);

    const std::size_t strf = out.BeginChunk("strf");
    out.U32(static_cast<uint32_t>(layout.headerSize)); // biSize
    out.U32(w);
    out.U32(h); // positive: bottom-up
    out.U16(1); // biPlanes
    out.U16(static_cast<uint32_t>(layout.bits));
    out.U32(CompressionCode(layout.compression));
    // biSizeImage: run-length frames vary in size, so the largest stands for them.
    out.U32(static_cast<uint32_t>(rle ? largest : Stride(layout) * rows));
    out.U32(0); // biXPelsPerMeter
    out.U32(0); // biYPelsPerMeter
    // Changes only the number claimed; the table written below always holds all of layout.colours.
    out.U32(static_cast<uint32_t>(layout.claimedColours < 0 ? layout.colours.size()
                                                            : layout.claimedColours));
    out.U32(0); // biClrImportant
    // The masks end the larger headers, or follow the smallest.
    if (layout.compression == AviCompression::BitFields)
        for (uint32_t mask : layout.masks)
            out.U32(mask);
    // `strf` is where the chunk's size sits, so the header starts 4 bytes later. With a 40-byte
    // header the masks already reach byte 52 and no zeros follow; with 108 they fill bytes 40 to
    // 51 and 14 zero words complete it.
    const std::size_t headerEnd = strf + 4 + std::max<std::size_t>(layout.headerSize, 40);
    while (out.Size() < headerEnd)
        out.U32(0);
    for (uint32_t colour : layout.colours)
        out.U32(colour & 0xFFFFFF); // RGBQUAD: blue, green, red, 0
    out.EndChunk(strf);
    out.EndChunk(strl);
    out.EndChunk(hdrl);

    // The digits are the stream number; 'db' marks uncompressed frames and 'dc' compressed ones.
    const char* id = rle ? "00dc" : "00db";
    std::vector<std::pair<uint32_t, uint32_t>> index; // offset from 'movi', size
    const std::size_t movi = out.BeginList("LIST", "movi");
    for (const auto& chunk : stored) {
        if (layout.junk)
            out.Chunk("JUNK", junk);
        // The 0 is never used, since the list is ended under the same condition.
        const std::size_t rec = layout.recLists ? out.BeginList("LIST", "rec ") : 0;
        // Taken before the chunk is written, so it points at the chunk's id rather than its data,
        // and counts from the 'movi' code itself. The first frame is therefore at 4, or at 16
        // inside a 'rec ' list, whose own header takes 12 bytes.
        index.emplace_back(static_cast<uint32_t>(out.Size() - (movi + 4)),
                           static_cast<uint32_t>(chunk.size()));
        out.Chunk(id, chunk);
        if (layout.recLists)
            out.EndChunk(rec);
    }
    out.EndChunk(movi);
    if (layout.junk)
        out.Chunk("JUNK", junk);

    if (layout.index != AviLayout::Index::None) {
        // Adding the position of the 'movi' code turns an offset into a file position, as the RIFF
        // header starts at byte 0. The wrong kind puts the first plain frame at 6, in the middle
        // of its id.
        const uint32_t base = layout.index == AviLayout::Index::Absolute ? movi + 4
                              : layout.index == AviLayout::Index::Wrong  ? 2
                                                                         : 0;
        const std::size_t idx1 = out.BeginChunk("idx1");
        for (const auto& [offset, size] : index) {
            out.FourCC(id);
            out.U32(kKeyFrame);
            out.U32(base + offset);
            // The data alone, without the 8-byte chunk header or the pad.
            out.U32(size);
        }
        out.EndChunk(idx1);
    }
    // Ended last, so that its size also covers the index.
    out.EndChunk(riff);
    return out.bytes;
}

namespace {

// A clip of test frames of `bits` a pixel: the frames' indices, or above 8 bits their colours.
std::string WriteFrames(const std::vector<std::vector<uint8_t>>& frames, int width, int height,
                        const AviPalette& palette, AviCompression compression, int bits) {
    AviLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bits = bits;
    layout.compression = compression;
    if (bits <= 8)
        layout.colours.assign(palette.begin(), palette.end());
    std::vector<std::vector<uint8_t>> stored;
    for (const auto& frame : frames) {
        std::vector<uint32_t> values(frame.begin(), frame.end());
        // Pixels this deep hold colours directly, so each index is replaced by its palette entry.
        // The copy to 32-bit values above makes room for that.
        if (bits > 8)
            for (uint32_t& value : values)
                value = palette[value];
        stored.push_back(StoredFrame(values, layout));
    }
    return WriteAvi(layout, stored);
}

} // namespace

std::string WriteAvi(const std::vector<std::vector<uint8_t>>& frames, int width, int height,
                     const AviPalette& palette, AviCompression compression) {
    return WriteFrames(frames, width, height, palette, compression, 8);
}

AviPalette TestClipPalette() {
    AviPalette palette{};
    // Index 255 has full red too, but its green is 0, so it stays distinct from this white.
    palette[0] = 0xFFFFFF;
    // Red alone tells the indices apart; green and blue vary so no channel is constant.
    for (uint32_t i = 1; i < palette.size(); ++i)
        palette[i] = (i << 16) | ((255 - i) << 8) | ((i * 97) & 0xFF);
    return palette;
}

std::vector<uint8_t> TestClipFrame(int k, int width, int height) {
    std::vector<uint8_t> frame(static_cast<std::size_t>(width) * height, 0);
    // Small frames shrink the rectangle to fit, which keeps the divisors below at 1 or more for
    // any positive width and height.
    const int w = std::min(width, 60);
    const int h = std::min(height, 40);
    // The remainder keeps the rectangle wholly inside the frame. At 600 by 300, frame 11 gives 583
    // % 541 = 42 from the left and 319 % 261 = 58 from the top.
    const int left = (k * 53) % (width - w + 1);
    const int top = (k * 29) % (height - h + 1);
    // Runs through 1 to 255 and starts again at k = 255, never giving the background's 0.
    const auto colour = static_cast<uint8_t>(k % 255 + 1);
    for (int y = top; y < top + h; ++y)
        std::fill_n(frame.begin() + static_cast<std::ptrdiff_t>(y) * width + left, w, colour);
    return frame;
}

std::vector<std::vector<uint8_t>> TestClipFrames(int count, int width, int height) {
    std::vector<std::vector<uint8_t>> frames;
    for (int k = 0; k < count; ++k)
        frames.push_back(TestClipFrame(k, width, height));
    return frames;
}

// The whole clip is built in memory before the file is opened, so its size is bounded by memory;
// an existing file at `path` is replaced.
bool MakeTestClip(const std::string& path, int count, int width, int height,
                  AviCompression compression, int bits) {
    const std::string bytes = WriteFrames(TestClipFrames(count, width, height), width, height,
                                          TestClipPalette(), compression, bits);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out errors in buffered writes while they can still be returned. A
    // failed open also ends up as false, because the stream stays in its failed state.
    return static_cast<bool>(out.flush());
}
