#pragma once

#include "export/AnkiExport.h"

// A deck's pictures as the page shows them: drawings read as the page reads them, clip
// frames decoded by the clip player's reader, written as PNG.
class PngPictures final : public DeckPictures {
public:
    std::optional<std::string> Drawing(const std::string& path) override;
    std::vector<std::string> Frames(const std::string& path) override;
    // The drawing with a "?" panel over each of its products, as the page covers them;
    // without their places, the clip's first frame.
    std::optional<std::string> Question(const std::string& drawingPath,
                                        const ProductAreas& products,
                                        const std::string& clipPath) override;
};
