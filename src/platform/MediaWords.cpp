/*
 * Reads the short texts kept beside pictures through one shared path: a bounded read, a split into
 * lines, then a cut of each long line at a character boundary. One caller drops empty lines and
 * joins the rest; the other keeps them, since a line's index is its frame number.
 */
#include "platform/MediaWords.h"

#include "platform/Files.h"
#include "platform/FixedText.h"

#include <QFile>
#include <QFileInfo>

namespace {

std::vector<std::string> ReadCutLines(std::string_view path) {
    QFile file(QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size()))));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray start = file.read(kMaxMediaTextBytes);
    std::vector<std::string> lines = SplitLines(std::string_view(start.constData(), start.size()));
    for (std::string& line : lines)
        line.resize(CutLength(line, kMaxMediaLineBytes));
    return lines;
}

} // namespace

std::string ReadDrawingWords(std::string_view path) {
    std::string words;
    for (const std::string& line : ReadCutLines(path)) {
        if (line.empty())
            continue;
        // Testing the words so far, not the line's index, keeps leading empty lines from adding a
        // space.
        if (!words.empty())
            words += ' ';
        words += line;
    }
    return words;
}

std::vector<std::string> ReadFrameCaptions(std::string_view path) {
    return ReadCutLines(path);
}
