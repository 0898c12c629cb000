#pragma once

#include "platform/MediaWords.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LList;
class Options;

// The pictures of a deck as PNG files, made by the program's own readers of drawings and
// clips so that a card shows what the page shows. The windowing half of the program makes
// them: the core cannot draw.
class DeckPictures {
public:
    virtual ~DeckPictures() = default;
    // The drawing in the bitmap file at `path`; nothing when it cannot be read.
    virtual std::optional<std::string> Drawing(const std::string& path) = 0;
    // Every frame of the clip at `path`, in order; empty when it cannot be read.
    virtual std::vector<std::string> Frames(const std::string& path) = 0;
    // What the predict-the-product card shows of the reaction with this drawing and clip:
    // the drawing with its products covered where the media say where they lie, else the
    // clip's first frame, the starting materials. Nothing when it cannot be made.
    virtual std::optional<std::string> Question(const std::string& drawingPath,
                                                const ProductAreas& products,
                                                const std::string& clipPath) = 0;
};

// The set that is every reaction of the catalogue.
inline constexpr std::string_view kAllReactionsSet = "All reactions";

struct AnkiExportOutcome {
    bool written = false;
    std::string reason; // why not, one line, when nothing was written
};

// Writes the reactions with these stems, in this order, as an Anki deck package at `path`,
// their texts as the catalogue holds them (the student's edits included) and their
// pictures from the settings' folders. The deck is "Kalvenor 32::<setName>". The file is
// replaced in one step once the new one is whole; on any failure it stays as it was.
AnkiExportOutcome ExportAnkiPackage(const Options& options, const LList& ls,
                                    const std::vector<std::string>& stems, std::string_view setName,
                                    DeckPictures& pictures, std::string_view path);
