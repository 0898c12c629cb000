#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One file of a zip archive. Pictures are compressed already and are stored as they are.
struct ZipEntry {
    std::string name;
    std::string_view bytes; // held by the caller while the archive is made
    bool compress = true;
};

// The bytes of a zip archive of these files, in this order. The same files give the same
// bytes: every entry carries one fixed time and plain read-write permissions. Nothing
// when the zip library fails, with its reason in `error`.
std::optional<std::string> ZipArchiveBytes(const std::vector<ZipEntry>& entries,
                                           std::string& error);
