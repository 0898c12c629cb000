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
