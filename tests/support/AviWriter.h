#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Writes silent AVI clips of our own for tests and benchmarks: one video stream of frames
// stored uncompressed ('00db': 1, 4, 8, 16, 24 or 32 bits a pixel, or 16 and 32 bits in bit
// fields) or run-length encoded ('00dc': RLE8 or RLE4, every frame a complete key frame), a
// colour table for 8 bits or fewer, an 'idx1' index and the frame count in the headers.

enum class AviCompression { None, Rle8, Rle4, BitFields };

// 0xRRGGBB for each palette index.
using AviPalette = std::array<uint32_t, 256>;

// How a clip is laid out in its file, for clips made to try one feature of a reader.
struct AviLayout {
    enum class Index { Relative, Absolute, Wrong, None };

    int width = 0;
    int height = 0; // as stored: negative for top-down rows
    int bits = 8;
    AviCompression compression = AviCompression::None;
    std::array<uint32_t, 3> masks{}; // red, green and blue of bit fields
    // 40, or a larger header (108, 124) whose bit fields' masks are in it.
    int headerSize = 40;
    std::vector<uint32_t> colours; // the colour table as written, 0xRRGGBB each
    int claimedColours = -1;       // biClrUsed; -1 for the entries written
    int claimedFrames = -1;        // the headers' frame counts; -1 for the frames written
    bool junk = false;             // JUNK chunks in the headers, among the frames and after them
    bool recLists = false;         // each frame in a 'LIST rec '
    // 'idx1' with offsets from the frames' list, from the start of the file, off by two,
    // or none.
    Index index = Index::Relative;
};

// A clip of frames stored as they are given (see StoredFrame).
std::string WriteAvi(const AviLayout& layout, const std::vector<std::vector<uint8_t>>& stored);

// A frame of width * height values, rows from top to bottom (palette indices at 8 bits or
// fewer, 0xRRGGBB colours at more), as a clip of `layout` stores it: rows padded to four bytes
// from the bottom up (from the top down when the height is negative), or run-length encoded
// runs only. Colours keep the highest bits that the pixels have room for; a channel of more
// than 8 bits repeats them.
std::vector<uint8_t> StoredFrame(const std::vector<uint32_t>& frame, const AviLayout& layout);

// Each frame holds width * height palette indices, rows from top to bottom.
std::string WriteAvi(const std::vector<std::vector<uint8_t>>& frames, int width, int height,
                     const AviPalette& palette, AviCompression compression);

// The test clip: index 0 is white and the background; frame k is a filled rectangle whose
// colour and place depend on k, so every frame differs from the others.
AviPalette TestClipPalette();
std::vector<uint8_t> TestClipFrame(int k, int width, int height);
std::vector<std::vector<uint8_t>> TestClipFrames(int count, int width, int height);

// Writes a clip of `count` test frames to `path`, of `bits` a pixel (above 8, the palette's
// colours); false when the file cannot be written.
bool MakeTestClip(const std::string& path, int count, int width = 600, int height = 300,
                  AviCompression compression = AviCompression::None, int bits = 8);
