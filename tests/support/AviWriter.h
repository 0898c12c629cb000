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
