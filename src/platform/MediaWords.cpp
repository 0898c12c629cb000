/*
 * Turns text files into joined words, a list of captions, or areas with their words. The three
 * readers all take their lines from ReadCutLines, which bounds line length and file size.
 * ReadProductAreas is strict: one line it cannot take empties the whole result.
 */
#include "platform/MediaWords.h"

#include "platform/Files.h"
#include "platform/FixedText.h"

#include <charconv>
#include <optional>

namespace {

// A file that cannot be opened gives no lines; one past kMaxMediaTextBytes gives what lies before
// the limit.
std::vector<std::string> ReadCutLines(std::string_view path) {
    // A byte past the longest line shows whether a character goes on across the cut.
    LineReader reader(path, {.length = kMaxMediaLineBytes + 1,
                             .longer = LongLines::Cut,
                             .mostBytes = kMaxMediaTextBytes});
    std::vector<std::string> lines;
    for (std::string line; reader.Next(line);) {
        line.resize(CutLength(line, kMaxMediaLineBytes));
        lines.push_back(line);
    }
    return lines;
}

// Lines joined by spaces, empty lines left out.
void AddWords(std::string& words, std::string_view line) {
    if (line.empty())
        return;
    if (!words.empty())
        words += ' ';
    words += line;
}

// "LEFT TOP WIDTH HEIGHT": whole numbers, the sizes above 0, all within a drawing's bounds.
std::optional<ProductAreas::Area> ReadArea(std::string_view text) {
    constexpr int kMostPixels = 4096;
    int numbers[4];
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (int k = 0; k < 4; ++k) {
        // Exactly one space parts the numbers, as from_chars skips no blanks: "1  2 3 4" is
        // refused.
        if (k > 0 && (at == end || *at++ != ' '))
            return std::nullopt;
        const auto [next, error] = std::from_chars(at, end, numbers[k]);
        // The error is tested first, since a failed parse leaves the number unset. "0 0 1 4096"
        // passes, "0 0 0 5" does not.
        if (error != std::errc() || numbers[k] < (k < 2 ? 0 : 1) || numbers[k] > kMostPixels)
            return std::nullopt;
        at = next;
    }
    if (at != end)
        return std::nullopt;
    return ProductAreas::Area{numbers[0], numbers[1], numbers[2], numbers[3]};
}

} // namespace

std::string ReadDrawingWords(std::string_view path) {
    std::string words;
    for (const std::string& line : ReadCutLines(path))
        AddWords(words, line);
    return words;
}

std::vector<std::string> ReadFrameCaptions(std::string_view path) {
    return ReadCutLines(path);
}

ProductAreas ReadProductAreas(std::string_view path) {
    constexpr std::string_view kArea = "area ", kWords = "words ";
    ProductAreas read;
    // The views point into the returned vector, which lives until the loop ends.
    for (const std::string_view line : ReadCutLines(path)) {
        if (line.starts_with(kArea)) {
            const auto area = ReadArea(line.substr(kArea.size()));
            // Tested before adding, so kMostAreas areas pass and one more empties the result.
            if (!area || read.areas.size() == ProductAreas::kMostAreas)
                return {};
            read.areas.push_back(*area);
        } else if (line.starts_with(kWords)) {
            AddWords(read.words, line.substr(kWords.size()));
        } else if (!line.empty()) {
            return {};
        }
    }
    // A bare "words " line adds nothing, so it does not count as words here.
    if (read.areas.empty() || read.words.empty())
        return {};
    return read;
}
