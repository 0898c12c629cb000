#include "review/ReviewLog.h"

#include "platform/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Longer than any line the program writes, so that hand edits with extra spaces still read.
constexpr std::size_t kLongestLine = 200;
constexpr std::size_t kLongestStem = 64;
// The shortest review line: "YYYY-MM-DDTHH:MM:SSZ x Good\n".
constexpr std::size_t kShortestLine = 28;
// The most reviews room is made for before reading (64 MB); past it the list grows as it
// fills, as a huge file need not hold reviews at all.
constexpr std::size_t kMostReserved = std::size_t{1} << 22;

constexpr Grade kGrades[] = {Grade::Again, Grade::Hard, Grade::Good, Grade::Easy};
// By grade number, measured once rather than a line.
const std::string_view kGradeNames[] = {GradeName(Grade::Again), GradeName(Grade::Hard),
                                        GradeName(Grade::Good), GradeName(Grade::Easy)};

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

// A review or an undo line from one line, its stem a view into the line; nothing when the
// line is neither.
struct ParsedReview {
    ReviewTime time;
    std::string_view stem;
    Grade grade;
    bool undo;
};
std::optional<ParsedReview> ParseReviewLine(std::string_view line, ReviewTimeReader& times) {
    // A time is as long as any other and holds no blank: its field is taken whole.
    std::size_t at = 0;
    while (at < line.size() && IsBlank(line[at]))
        ++at;
    const std::string_view timeText = line.substr(at, kReviewTimeLength);
    at += timeText.size();
    if (at < line.size() && !IsBlank(line[at]))
        return std::nullopt;
    const auto time = times.Parse(timeText);
    if (!time)
        return std::nullopt;
    const std::string_view stem = NextField(line, at);
    const std::string_view gradeName = NextField(line, at);
    if (!IsStem(stem) || !NextField(line, at).empty())
        return std::nullopt;
    for (const Grade grade : kGrades)
        if (gradeName == kGradeNames[static_cast<std::size_t>(grade) - 1])
            return ParsedReview{*time, stem, grade, false};
    if (gradeName == kUndoWord)
        return ParsedReview{*time, stem, Grade::Good, true};
    return std::nullopt;
}

} // namespace

std::string FormatReviewLine(const ReviewRecord& record) {
    return FormatReviewTime(record.time) + ' ' + record.stem + ' ' +
           (record.undo ? std::string(kUndoWord) : GradeName(record.grade));
}

std::uint32_t StemTable::Add(std::string_view stem) {
    if (const auto found = numbers.find(stem); found != numbers.end())
        return found->second;
    const auto number = static_cast<std::uint32_t>(stems.size());
    stems.emplace_back(stem);
    numbers.emplace(stem, number);
    return number;
}

std::optional<std::uint32_t> StemTable::Find(std::string_view stem) const {
    const auto found = numbers.find(stem);
    if (found == numbers.end())
        return std::nullopt;
    return found->second;
}

ReviewLogReading ReadReviewLog(const std::string& path) {
    ReviewLogReading reading;
    if (access(path.c_str(), F_OK) != 0)
        return reading;
    // Held while the log is read or appended to, so that no reader sees half an append.
    const FileLock lock(path);
    // One byte past the longest line that reads tells a longer one, which is skipped
    // without being kept.
    LineReader reader(path, {.length = kLongestLine + 1, .longer = LongLines::Cut});
    if (!reader.IsOpen()) {
        reading.unreadable = true;
        return reading;
    }
    // Room for as many reviews as the file could hold, so that the list is not moved as it
    // grows; pages never written take no memory.
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && status.st_size > 0)
        reading.reviews.reserve(
            std::min(static_cast<std::size_t>(status.st_size) / kShortestLine, kMostReserved));

    ReviewTimeReader times;
    // No field of a review holds a zero byte, so a line with one is skipped.
    for (std::string_view line; reader.Next(line);) {
        if (line.size() > kLongestLine)
            ++reading.skippedLines;
        else if (const auto review = ParseReviewLine(line, times))
            reading.reviews.push_back(
                {review->time, reading.stems.Add(review->stem), review->grade, review->undo});
        else if (line.find_first_not_of(" \t\r") != std::string_view::npos)
            ++reading.skippedLines; // an empty line is no review and no damage either
    }
    reading.unreadable = reader.Failed();
    return reading;
}

bool AppendReview(const std::string& path, const ReviewRecord& record) {
    const FileLock lock(path);
    return lock.Held() && AppendLines(path, {FormatReviewLine(record)});
}
