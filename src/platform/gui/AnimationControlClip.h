#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Reads the one kind of clip the animation control plays: a silent AVI whose video stream has
// 8-bit palette frames, stored uncompressed or run-length encoded (RLE8). Frames are decoded
// when first asked for; a run-length frame paints over the frame before it, so asking for
// frame k decodes every frame up to k once and keeps them all.
//
// Every size in the file is checked against the file before it is read, and a clip is bounded:
// at most 1000 frames, 4096 x 4096 pixels and 256 MiB of decoded frames in all.
class AviClip {
public:
    AviClip() = default;
    ~AviClip();
    AviClip(const AviClip&) = delete;
    AviClip& operator=(const AviClip&) = delete;

    // Closes the clip now open, then opens the regular file at `path` and reads its headers and
    // where its frames are. False, with no clip open, when it is not such a clip or holds no
    // frame; a named pipe, a device or a folder is never opened.
    bool Open(const char* path);
    void Close();

    int Width() const { return width; }
    int Height() const { return height; }
    // The frames the file holds whole, up to the limits.
    int FrameCount() const { return static_cast<int>(chunks.size()); }
    // 0xRRGGBB for each index; the entries past the clip's colour table are black.
    const std::array<std::uint32_t, 256>& Colours() const { return colours; }
    // The entries of the clip's colour table, at most 256.
    int ColourCount() const { return colourCount; }

    // Frame `k` as Width() * Height() palette indices, rows from top to bottom; null when the
    // clip has no such frame or it, or a frame before it, cannot be decoded. Valid until the
    // next Open or Close.
    const std::uint8_t* Frame(int k);

private:
    struct Chunk {
        std::uint64_t offset; // of the data, in the file
        std::uint32_t size;
    };

    bool ReadHeaders(std::uint64_t fileSize);
    bool ReadFormat(const std::uint8_t* format, std::size_t size);
    bool Read(std::uint64_t offset, void* into, std::size_t size) const;
    bool DecodeNext();

    int file = -1;
    int width = 0;
    int height = 0;
    bool topDown = false;
    bool runLength = false;
    int colourCount = 0;
    std::array<std::uint32_t, 256> colours{};
    std::vector<Chunk> chunks;
    // The frames decoded so far, one after the other; kept between clips so that a load
    // reuses the memory of the one before.
    std::vector<std::uint8_t> decoded;
    std::vector<std::uint8_t> data; // the chunk being decoded
    int decodedCount = 0;
    bool failed = false;
};
