/*
 * Puts @2x before the suffix and looks on the disk again at each call with a scale of 1.5 or more.
 */
#include "platform/MediaScale.h"

#include "platform/Files.h"

std::string ScaledMediaPath(const std::string& path, double screenScale) {
    if (screenScale < kDoubleSizeScale)
        return path;
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot in a folder's name is no suffix: a.b/pic becomes a.b/pic@2x.
    const bool hasSuffix = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    const std::size_t at = hasSuffix ? dot : path.size();
    std::string doubled = path.substr(0, at) + "@2x" + path.substr(at);
    return FileExists(doubled) ? doubled : path;
}
