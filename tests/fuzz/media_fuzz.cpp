// The readers of the files beside the media on any bytes. The words against the file taken
// apart whole: the captions are the lines of its first bytes, each cut to its bound without
// splitting a character, and the drawing's words are those that are not empty, joined.
// Where a drawing's products lie stays within its bounds, areas and words together.
#include "fuzz/FuzzSupport.h"
#include "platform/FixedText.h"
#include "platform/MediaWords.h"
#include "support/TempFolder.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> CaptionsOf(std::string_view bytes) {
    bytes = bytes.substr(0, kMaxMediaTextBytes);
    std::vector<std::string> captions;
    while (!bytes.empty()) {
        const std::size_t end = std::min(bytes.find('\n'), bytes.size());
        std::string_view line = bytes.substr(0, end);
        if (end < bytes.size() && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        captions.emplace_back(line.substr(0, CutLength(line, kMaxMediaLineBytes)));
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
    }
    return captions;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TempFolder folder;
    folder.write("media.txt", InputBytes(data, size));
    const std::string path = folder.file("media.txt");
    const std::vector<std::string> captions = ReadFrameCaptions(path);
    if (captions != CaptionsOf(InputBytes(data, size)))
        __builtin_trap();
    std::string words;
    for (const std::string& caption : captions)
        if (!caption.empty())
            words += (words.empty() ? "" : " ") + caption;
    if (ReadDrawingWords(path) != words)
        __builtin_trap();
    const ProductAreas products = ReadProductAreas(path);
    if (products.areas.size() > ProductAreas::kMostAreas ||
        products.areas.empty() != products.words.empty())
        __builtin_trap();
    return 0;
}
