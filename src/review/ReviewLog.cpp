#include "review/ReviewLog.h"

#include "platform/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace {

// Longer than any line the program writes, so that hand edits with extra spaces still read.
constexpr std::size_t kLongestLine = 200;
constexpr std::size_t kLongestStem = 64;

constexpr Grade kGrades[] = {Grade::Again, Grade::Hard, Grade::Good, Grade::Easy};

// A carriage return counts as a space, so that a line end written twice over a cut one
// ("\r\r\n") still reads.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The next field of `line` from `at`, moving `at` past it.
std::string_view NextField(std::string_view line, std::size_t& at) {
    while (at < line.size() && IsBlank(line[at]))
        ++at;
    const std::size_t start = at;
    while (at < line.size() && !IsBlank(line[at]))
        ++at;
    return line.substr(start, at - start);
}

bool IsStem(std::string_view text) {
    if (text.empty() || text.size() > kLongestStem)
        return false;
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return true;
}

} // namespace

std::string FormatReviewLine(const ReviewRecord& record) {
    return FormatReviewTime(record.time) + ' ' + record.stem + ' ' + GradeName(record.grade);
}

std::optional<ReviewRecord> ParseReviewLine(std::string_view line) {
    std::size_t at = 0;
    const auto time = ParseReviewTime(NextField(line, at));
    const std::string_view stem = NextField(line, at);
    const std::string_view gradeName = NextField(line, at);
    if (!time || !IsStem(stem) || !NextField(line, at).empty())
        return std::nullopt;
    for (const Grade grade : kGrades)
        if (gradeName == GradeName(grade))
            return ReviewRecord{*time, std::string(stem), grade};
    return std::nullopt;
}

ReviewLogReading ReadReviewLog(const std::string& path) {
    ReviewLogReading reading;
    if (access(path.c_str(), F_OK) != 0)
        return reading;
    // Held while the log is read or appended to, so that no reader sees half an append.
    const FileLock lock(path);
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               &std::fclose);
    if (!file)
        return reading;
    reading.opened = true;

    std::string line;
    bool tooLong = false;
    const auto endLine = [&] {
        if (tooLong || line.find('\0') != std::string::npos)
            ++reading.skippedLines;
        else if (line.find_first_not_of(" \t\r") == std::string::npos)
            ; // an empty line is no review and no damage either
        else if (auto record = ParseReviewLine(line))
            reading.records.push_back(std::move(*record));
        else
            ++reading.skippedLines;
        line.clear();
        tooLong = false;
    };
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        for (const char c : std::string_view(buffer, got)) {
            if (c == '\n')
                endLine();
            else if (line.size() < kLongestLine)
                line += c;
            else
                tooLong = true;
        }
    }
    if (!line.empty() || tooLong)
        endLine();
    return reading;
}

bool AppendReview(const std::string& path, const ReviewRecord& record) {
    const FileLock lock(path);
    return lock.Held() && AppendLines(path, {FormatReviewLine(record)});
}
