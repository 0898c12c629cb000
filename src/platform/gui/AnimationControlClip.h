#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// Reads the clips the animation control plays: silent AVI files whose video stream holds
// frames of any uncompressed form a bitmap header describes (1, 4 and 8 bits with a colour
// table; 16 bits as 5-5-5, 24 and 32 bits; bit fields of any masks at 16 and 32 bits, the masks
// after the header or in a larger one), bottom-up or top-down, or palette frames run-length
// encoded (RLE8 and RLE4). Anything else, as compressed frames of other codecs, is refused.
//
// A frame is read when asked for and converted once, straight into the caller's 32-bit pixels.
// Uncompressed frames stand alone and are read anew each time; a run-length frame paints over
// the frame before it, so the palette indices of the last one decoded are kept, and going
// back decodes again from the first frame.
//
// Every size in the file is checked against the file before it is read, and a clip is bounded:
// at most 1000 frames, 4096 x 4096 pixels and 256 Mi pixels in all its frames, which bounds
// the work of decoding a run-length clip from its start. Whatever its headers claim, opening
// walks a bounded number of chunks, so that it takes a bounded time.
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

    // Writes frame `k` as Height() rows of Width() pixels 0xFFRRGGBB, from top to bottom, row y
    // at `pixels + y * stride`; an index past the clip's colour table is black. False when the
    // clip has no such frame or it, or for a run-length frame one before it, cannot be read;
    // the pixels may then be half written.
    bool Frame(int k, std::uint32_t* pixels, std::size_t stride);

private:
    struct Chunk {
        std::uint64_t offset; // of the data, in the file
        std::uint32_t size;
    };

    bool ReadHeaders(std::uint64_t fileSize);
    bool ReadFormat(const std::uint8_t* format, std::size_t size);
    bool Read(std::uint64_t offset, void* into, std::size_t size) const;
    // The bytes of one row of an uncompressed frame, padded to four.
    std::size_t Stride() const;
    bool ReadUncompressed(const Chunk& chunk, std::uint32_t* pixels, std::size_t stride);
    bool PaintNextRunLength();

    int file = -1;
    int width = 0;
    int height = 0;
    int bits = 0; // a pixel's, as stored
    bool topDown = false;
    bool runLength = false;
    // 0xFFRRGGBB for each palette index; the entries past the clip's colour table are black.
    std::array<std::uint32_t, 256> colours{};
    std::array<std::uint32_t, 3> masks{}; // of red, green and blue in 16- and 32-bit pixels
    std::vector<Chunk> chunks;
    std::vector<std::uint8_t> data; // the bytes being decoded
    // A run-length clip's palette indices, rows from top to bottom, as frame `painted` left
    // them; -1 before the first.
    std::vector<std::uint8_t> indices;
    int painted = -1;
};
