#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Files are always named by folder and bare name; the process's current folder is
// never changed.
std::string JoinPath(std::string_view folder, std::string_view name);
bool FolderExists(std::string_view folder);
bool FileExists(std::string_view path);

// The whole file as bytes, or nothing when it cannot be read.
std::optional<std::string> ReadFileBytes(std::string_view path);

// Splits file bytes into lines: a line feed ends a line and a carriage return just
// before it is dropped; a last line without a line end counts, an empty tail does not.
std::vector<std::string> SplitLines(std::string_view bytes);

// The same, for readers with a line buffer: a line longer than `pieceLength` is taken
// as several lines of at most that length.
std::vector<std::string> SplitLines(std::string_view bytes, std::size_t pieceLength);

// The lines of a file, or nothing when it cannot be opened.
std::optional<std::vector<std::string>> ReadLines(std::string_view path);

// Ends every line with a carriage return and a line feed, as the program writes text.
std::string JoinLines(const std::vector<std::string>& lines);

// Replaces the file's content in one step: when anything fails, the old file stays
// whole and false is returned.
bool WriteFileAtomically(std::string_view path, std::string_view bytes);

bool RemoveFile(std::string_view path);
