#pragma once

#include "export/AnkiExport.h"

// A deck's pictures as the page shows them: drawings read as the page reads them, clip
// frames decoded by the clip player's reader, written as PNG.
class PngPictures final : public DeckPictures {
public:
    std::optional<std::string> Drawing(const std::string& path) override;
    std::vector<std::string> Frames(const std::string& path) override;
    // The clip's first frame, which shows the starting materials. Where the media give
    // the place of a drawing's products, the drawing with those covered is to take its
    // place.
    std::optional<std::string> Question(const std::string& drawingPath,
                                        const std::string& clipPath) override;
};
