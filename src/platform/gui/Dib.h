#pragma once

#include <QImage>

#include <optional>
#include <string_view>

// Reads a device-independent bitmap file (any depth, RLE, top-down), or nothing.
std::optional<QImage> LoadDib(std::string_view path);

// The black-and-white copy of a drawing: white stays white, every other pixel is black.
QImage BlackAndWhite(const QImage& image);
