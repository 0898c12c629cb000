#pragma once

#include <string>

// Beside each drawing and clip the media may hold it at twice the size, <stem>@2x.dib
// beside <stem>.dib: a screen scaled by 1.5 or more shows that one, sharp where the other
// would be blown up.
inline constexpr double kDoubleSizeScale = 1.5;
// The double-size media's pixels to one of the usual size.
inline constexpr double kDoubleSize = 2.0;

// The double-size file of `path` when the screen's scale calls for it and it is a file;
// otherwise `path` itself.
std::string ScaledMediaPath(const std::string& path, double screenScale);
