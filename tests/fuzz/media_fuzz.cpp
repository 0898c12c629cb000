// The readers of the files beside the media on any bytes: a drawing's words, a clip's
// captions and where a drawing's products lie. Whatever they read stays within their bounds.
#include "fuzz/FuzzSupport.h"
#include "platform/MediaWords.h"
#include "support/TempFolder.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TempFolder folder;
    folder.write("media.txt", InputBytes(data, size));
    const std::string path = folder.file("media.txt");
    if (ReadDrawingWords(path).size() > kMaxMediaTextBytes)
        std::abort();
    for (const std::string& caption : ReadFrameCaptions(path))
        if (caption.size() > kMaxMediaLineBytes)
            std::abort();
    const ProductAreas products = ReadProductAreas(path);
    if (products.areas.size() > ProductAreas::kMostAreas ||
        products.areas.empty() != products.words.empty())
        std::abort();
    return 0;
}
