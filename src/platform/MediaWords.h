#pragma once

#include <string>
#include <string_view>
#include <vector>

// What a screen reader says for the pictures: the media generator writes beside each
// drawing a short description of it, and beside each clip one caption a frame. Both
// files are read bounded, as the media folders are outside input: at most
// kMaxMediaTextBytes of a file and kMaxMediaLineBytes of a line (cut, never split
// into two lines, so that captions stay on their frames).
inline constexpr std::size_t kMaxMediaTextBytes = 16 * 1024;
inline constexpr std::size_t kMaxMediaLineBytes = 1000;

// The words of the drawing, its lines joined by spaces; empty when there is no file.
std::string ReadDrawingWords(std::string_view path);

// One caption a frame, the first line for frame 0; empty when there is no file.
std::vector<std::string> ReadFrameCaptions(std::string_view path);

// Where a drawing's products lie, for the student who predicts them, and what the drawing
// says while they are covered. The generator writes beside the drawing (<stem>.products)
// one line an area, "area LEFT TOP WIDTH HEIGHT" in pixels of the drawing, and one line a
// row of the words, "words ...". Read bounded as the files above; a file that is missing
// or damaged, or lacks areas or words, gives none, and the drawing is shown whole.
struct ProductAreas {
    struct Area {
        int left, top, width, height;
        bool operator==(const Area&) const = default;
    };
    static constexpr std::size_t kMostAreas = 16;
    std::vector<Area> areas;
    std::string words; // its lines joined by spaces
};
ProductAreas ReadProductAreas(std::string_view path);
