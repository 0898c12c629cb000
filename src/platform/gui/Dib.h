#pragma once

#include <QImage>

#include <optional>
#include <string_view>

// Reads a device-independent bitmap file (any depth, RLE, top-down), or nothing.
std::optional<QImage> LoadDib(std::string_view path);

// Makes `into` the black-and-white copy of a drawing: white stays white, every other pixel
// is black, and it is shown at the drawing's pixel ratio. `into` keeps its memory when it
// has the drawing's size and is not shared.
void BlackAndWhite(const QImage& image, QImage& into);
