#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Writes silent AVI clips of our own for tests and benchmarks: one 8-bit video stream with
// one palette, bottom-up frames stored uncompressed ('00db') or run-length encoded ('00dc',
// every frame a complete key frame), an 'idx1' index and the frame count in the headers.

enum class AviCompression { None, Rle8 };

// 0xRRGGBB for each palette index.
using AviPalette = std::array<uint32_t, 256>;

// How a clip is laid out in its file, for clips made to try one feature of a reader.
struct AviLayout {
    enum class Index { Relative, Absolute, Wrong, None };

    int width = 0;
    int height = 0; // as stored: negative for top-down rows
    AviCompression compression = AviCompression::None;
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

// A frame of width * height palette indices, rows from top to bottom, as a clip stores it:
// rows padded to four bytes from the bottom up (from the top down when `topDown`), or
// run-length encoded runs only.
std::vector<uint8_t> StoredFrame(const std::vector<uint8_t>& frame, int width, int height,
                                 AviCompression compression, bool topDown = false);

// Each frame holds width * height palette indices, rows from top to bottom.
std::string WriteAvi(const std::vector<std::vector<uint8_t>>& frames, int width, int height,
                     const AviPalette& palette, AviCompression compression);

// The test clip: index 0 is white and the background; frame k is a filled rectangle whose
// colour and place depend on k, so every frame differs from the others.
AviPalette TestClipPalette();
std::vector<uint8_t> TestClipFrame(int k, int width, int height);
std::vector<std::vector<uint8_t>> TestClipFrames(int count, int width, int height);

// Writes a clip of `count` test frames to `path`; false when the file cannot be written.
bool MakeTestClip(const std::string& path, int count, int width = 600, int height = 300,
                  AviCompression compression = AviCompression::None);
