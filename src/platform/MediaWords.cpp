#include "platform/MediaWords.h"

#include "platform/Files.h"
#include "platform/FixedText.h"

namespace {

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

} // namespace

std::string ReadDrawingWords(std::string_view path) {
    std::string words;
    for (const std::string& line : ReadCutLines(path)) {
        if (line.empty())
            continue;
        if (!words.empty())
            words += ' ';
        words += line;
    }
    return words;
}

std::vector<std::string> ReadFrameCaptions(std::string_view path) {
    return ReadCutLines(path);
}
