#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// File names are bytes on this system; Qt's own codec maps them both ways.
QString ToPath(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
}
} // namespace

std::string JoinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

bool FolderExists(std::string_view folder) {
    return !folder.empty() && QFileInfo(ToPath(folder)).isDir();
}

bool FileExists(std::string_view path) {
    return QFileInfo(ToPath(path)).isFile();
}

std::optional<std::string> ReadFileBytes(std::string_view path) {
    QFile file(ToPath(path));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes.toStdString();
}

std::vector<std::string> SplitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    }
    return lines;
}

std::vector<std::string> SplitLines(std::string_view bytes, std::size_t pieceLength) {
    std::vector<std::string> pieces;
    for (const std::string& line : SplitLines(bytes)) {
        if (line.empty())
            pieces.push_back(line);
        for (std::size_t at = 0; at < line.size(); at += pieceLength)
            pieces.push_back(line.substr(at, pieceLength));
    }
    return pieces;
}

std::optional<std::vector<std::string>> ReadLines(std::string_view path) {
    auto bytes = ReadFileBytes(path);
    if (!bytes)
        return std::nullopt;
    return SplitLines(*bytes);
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

bool WriteFileAtomically(std::string_view path, std::string_view bytes) {
    QSaveFile file(ToPath(path));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const auto size = static_cast<qint64>(bytes.size());
    // commit() alone can miss a failed final write (a full disk) and still rename.
    if (file.write(bytes.data(), size) != size || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool RemoveFile(std::string_view path) {
    return QFile::remove(ToPath(path));
}
