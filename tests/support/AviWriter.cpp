/*
 * Builds AVI files with 8-bit palette video in memory and can put a generated clip on disk. A
 * frame comes in as one palette index per pixel, top row first and without padding. StoredFrame
 * turns it into the bytes of a video chunk, and the WriteAvi that takes a layout wraps those
 * chunks in headers and an optional index, without checking that they match the layout. The layout
 * can also make the file claim wrong frame or colour counts or carry wrong index offsets, which
 * gives readers damaged input to deal with.
 */
#include "support/AviWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <fstream>

namespace {

// Has the same value as the flag below but goes elsewhere: this one into the main header, the
// other into each index entry.
constexpr uint32_t kHasIndex = 0x10; // AVIF_HASINDEX
constexpr uint32_t kKeyFrame = 0x10; // AVIIF_KEYFRAME
constexpr uint32_t kRgb = 0;         // BI_RGB
constexpr uint32_t kRle8 = 1;        // BI_RLE8
// Used for both the frame time in the main header, 1000000 / 10 = 100000 microseconds, and the
// rate of the stream, so the two agree.
constexpr uint32_t kFramesPerSecond = 10;

// Little-endian RIFF bytes with chunk sizes filled in when a chunk ends.
class Riff {
public:
    // Keeps the low 16 bits and drops the rest: 0x1234 is written as 34 12.
    void U16(uint32_t value) {
        for (int i = 0; i < 2; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    void U32(uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
    // Takes exactly four characters, so a shorter code has to be filled with spaces, as in "AVI "
    // and "rec ".
    void FourCC(const char* code) { bytes.append(code, 4); }
    void Append(const std::vector<uint8_t>& data) { bytes.append(data.begin(), data.end()); }

    // Returns where the size goes; EndChunk fills it in.
    std::size_t BeginChunk(const char* id) {
        FourCC(id);
        const std::size_t at = bytes.size();
        // Holds the place of the size, which is not known until the contents are written.
        U32(0);
        return at;
    }
    // The type follows the size field and so counts as part of the contents. The position returned
    // is that of the size, as EndChunk expects.
    std::size_t BeginList(const char* list, const char* type) {
        const std::size_t at = BeginChunk(list);
        FourCC(type);
        return at;
    }
    // The contents start four bytes after the position given, so with that at 4 and 18 bytes
    // written the size is 10. Nested chunks must be ended from the inside out, because the outer
    // size has to include the inner chunk and its pad byte.
    void EndChunk(std::size_t at) {
        const auto size = static_cast<uint32_t>(bytes.size() - at - 4);
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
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

// Bitmap rows fill whole groups of four bytes: a width of 5 gives 8, and a width of 8 stays 8.
std::size_t Stride(int width) {
    return (static_cast<std::size_t>(width) + 3) & ~std::size_t{3};
}

// Maps a row of the file to the frame held in memory: with a height of 3, file row 0 is frame row
// 2. Valid for fileRow from 0 to height - 1.
const uint8_t* Row(const std::vector<uint8_t>& frame, int width, int height, int fileRow) {
    // Files store the bottom row first.
    return frame.data() + static_cast<std::size_t>(height - 1 - fileRow) * width;
}

std::vector<uint8_t> Uncompressed(const std::vector<uint8_t>& frame, int width, int height) {
    // Filled with zeros first, so the bytes between the width and the stride need no further step.
    std::vector<uint8_t> out(Stride(width) * height, 0);
    for (int r = 0; r < height; ++r)
        std::copy_n(Row(frame, width, height, r), width, out.begin() + Stride(width) * r);
    return out;
}

// Encoded runs only (count, index), an end of line after each row and an end of bitmap
// after the last.
std::vector<uint8_t> RunLengthEncoded(const std::vector<uint8_t>& frame, int width, int height) {
    // The pixels 5 5 5 7 become 3 5 1 7, followed by the mark for the end of the row. Runs do not
    // cross rows.
    std::vector<uint8_t> out;
    for (int r = 0; r < height; ++r) {
        const uint8_t* row = Row(frame, width, height, r);
        for (int x = 0; x < width;) {
            int run = 1;
            // The count is stored in one byte, so 300 equal pixels become a run of 255 and one of
            // 45.
            while (x + run < width && run < 255 && row[x + run] == row[x])
                ++run;
            out.push_back(static_cast<uint8_t>(run));
            out.push_back(row[x]);
            x += run;
        }
        out.push_back(0);
        out.push_back(r + 1 < height ? 0 : 1);
    }
    return out;
}

} // namespace

std::vector<uint8_t> StoredFrame(const std::vector<uint8_t>& frame, int width, int height,
                                 AviCompression compression, bool topDown) {
    // Run-length frames stay bottom-up, so topDown has no effect on them.
    if (compression == AviCompression::Rle8)
        return RunLengthEncoded(frame, width, height);
    std::vector<uint8_t> out = Uncompressed(frame, width, height);
    // Swaps rows from both ends towards the middle, which puts the top row first again. With a
    // height of 5, rows 0 and 4 and then 1 and 3 change places, and row 2 stays.
    if (topDown)
        for (int r = 0; r < height / 2; ++r)
            std::swap_ranges(out.begin() + Stride(width) * r, out.begin() + Stride(width) * (r + 1),
                             out.begin() + Stride(width) * (height - 1 - r));
    return out;
}

std::string WriteAvi(const AviLayout& layout, const std::vector<std::vector<uint8_t>>& stored) {
    const bool rle = layout.compression == AviCompression::Rle8;
    // Becomes the suggested buffer size in both headers, so a reader that trusts it has room for
    // any frame.
    std::size_t largest = 0;
    for (const auto& chunk : stored)
        largest = std::max(largest, chunk.size());
    // A negative claim means the true number of chunks; any other value goes into the headers even
    // if the file holds more or fewer.
    const auto count =
        static_cast<uint32_t>(layout.claimedFrames < 0 ? stored.size() : layout.claimedFrames);
    const auto w = static_cast<uint32_t>(layout.width);
    // A negative height marks a top-down bitmap. Its bits pass through the cast unchanged and are
    // read back as a signed number, while the other headers get the plain row count.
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
    out.U16(0);
    out.U16(0);
    out.U16(w);
    out.U16(rows);
    out.EndChunk(strh);

    const std::size_t strf = out.BeginChunk("strf");
    out.U32(40); // biSize
    out.U32(w);
    out.U32(h); // positive: bottom-up
    out.U16(1); // biPlanes
    out.U16(8); // biBitCount
    out.U32(rle ? kRle8 : kRgb);
    // An uncompressed frame has a fixed size, with its rows padded. Run-length frames vary, so the
    // largest one stands for them.
    out.U32(static_cast<uint32_t>(rle ? largest : Stride(layout.width) * rows));
    out.U32(0); // biXPelsPerMeter
    out.U32(0); // biYPelsPerMeter
    // As with the frames, a negative claim means the true number. The colours written below follow
    // the list and not the claim.
    out.U32(static_cast<uint32_t>(layout.claimedColours < 0 ? layout.colours.size()
                                                            : layout.claimedColours));
    out.U32(0); // biClrImportant
    for (uint32_t colour : layout.colours)
        out.U32(colour & 0xFFFFFF); // RGBQUAD: blue, green, red, 0
    out.EndChunk(strf);
    out.EndChunk(strl);
    out.EndChunk(hdrl);

    // Stream 0, with "dc" for compressed and "db" for uncompressed frames. The index entries must
    // repeat the same code.
    const char* id = rle ? "00dc" : "00db";
    std::vector<std::pair<uint32_t, uint32_t>> index; // offset from 'movi', size
    const std::size_t movi = out.BeginList("LIST", "movi");
    for (const auto& chunk : stored) {
        if (layout.junk)
            out.Chunk("JUNK", junk);
        const std::size_t rec = layout.recLists ? out.BeginList("LIST", "rec ") : 0;
        // Taken after the "rec " list is opened, so the entry points at the frame chunk itself.
        // Offsets count from the "movi" code, four bytes behind the size field, so the first frame
        // without junk or lists is at 4. The size leaves out the chunk header and the pad byte.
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
        // Absolute adds the position of the "movi" code, which makes the offsets count from the
        // start of the file. Wrong shifts them by 2, so the first entry says 6 instead of 4 and
        // misses the chunk header.
        const uint32_t base = layout.index == AviLayout::Index::Absolute ? movi + 4
                              : layout.index == AviLayout::Index::Wrong  ? 2
                                                                         : 0;
        const std::size_t idx1 = out.BeginChunk("idx1");
        for (const auto& [offset, size] : index) {
            out.FourCC(id);
            out.U32(kKeyFrame);
            out.U32(base + offset);
            out.U32(size);
        }
        out.EndChunk(idx1);
    }
    out.EndChunk(riff);
    return out.bytes;
}

// Encodes the frames itself and describes them truthfully, with positive height. Each frame must
// hold width times height bytes.
std::string WriteAvi(const std::vector<std::vector<uint8_t>>& frames, int width, int height,
                     const AviPalette& palette, AviCompression compression) {
    AviLayout layout;
    layout.width = width;
    layout.height = height;
    layout.compression = compression;
    layout.colours.assign(palette.begin(), palette.end());
    std::vector<std::vector<uint8_t>> stored;
    for (const auto& frame : frames)
        stored.push_back(StoredFrame(frame, width, height, compression));
    return WriteAvi(layout, stored);
}

AviPalette TestClipPalette() {
    AviPalette palette{};
    palette[0] = 0xFFFFFF;
    // Red alone tells the indices apart; green and blue vary so no channel is constant.
    for (uint32_t i = 1; i < palette.size(); ++i)
        palette[i] = (i << 16) | ((255 - i) << 8) | ((i * 97) & 0xFF);
    return palette;
}

// Draws one rectangle of at most 60 by 40 pixels on index 0, its place and colour set by k alone,
// so a test can tell which frame it got. At 320 by 240, frame 6 has it at left 318 % 261 = 57 and
// top 174 in index 7. k must not be negative.
std::vector<uint8_t> TestClipFrame(int k, int width, int height) {
    std::vector<uint8_t> frame(static_cast<std::size_t>(width) * height, 0);
    const int w = std::min(width, 60);
    const int h = std::min(height, 40);
    // The divisor is the number of places where the rectangle fits, so it stays inside the frame.
    // If the frame is no wider than 60 the result is 0.
    const int left = (k * 53) % (width - w + 1);
    const int top = (k * 29) % (height - h + 1);
    // Runs from 1 to 255 and then starts over, so the rectangle does not take the background
    // index.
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

bool MakeTestClip(const std::string& path, int count, int width, int height,
                  AviCompression compression) {
    const std::string bytes = WriteAvi(TestClipFrames(count, width, height), width, height,
                                       TestClipPalette(), compression);
    // Binary, because a text stream may rewrite bytes that look like line ends on some platforms.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Bytes may still sit in the stream's buffer, so only the state after the flush tells whether
    // they were written out. A file that could not be opened gives false here too.
    return static_cast<bool>(out.flush());
}
