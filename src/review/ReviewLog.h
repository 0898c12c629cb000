#pragma once

#include "review/Fsrs.h"
#include "review/ReviewTime.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// kalv_review.log in the home folder: one line per review, appended and never rewritten,
// so that it can be backed up or merged by hand. A line reads
//   2026-01-31T08:05:00Z ah_acbas Good
// and a grade taken back is a line of its own, which cancels the review of that reaction
// before it:
//   2026-01-31T08:05:40Z ah_acbas Undo
// The grade comes last and no grade name (nor Undo) begins another, so a line cut short by
// a crash never reads as a review.
inline constexpr std::string_view kReviewLogName = "kalv_review.log";

inline constexpr std::string_view kUndoWord = "Undo";

struct ReviewRecord {
    ReviewTime time;
    std::string stem;
    Grade grade = Grade::Good;
    bool undo = false; // an undo line, whose grade means nothing
    bool operator==(const ReviewRecord&) const = default;
};

// The line for a record, without its line end.
std::string FormatReviewLine(const ReviewRecord& record);

// Stems numbered from 0 in the order first added, so that each review holds a number and
// not a copy of its stem.
class StemTable {
public:
    // The stem's number, a new one when the table did not have it.
    std::uint32_t Add(std::string_view stem);
    std::optional<std::uint32_t> Find(std::string_view stem) const;
    const std::string& operator[](std::uint32_t number) const { return stems[number]; }
    std::uint32_t Size() const { return static_cast<std::uint32_t>(stems.size()); }

private:
    // FNV-1a: stems are short, and the log's reader hashes one a line.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            std::uint64_t hash = 14695981039346656037u;
            for (const char c : text)
                hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211u;
            return hash;
        }
    };
    std::vector<std::string> stems;
    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> numbers;
};

// A review, or an undo line, with its stem as a number of a StemTable.
struct NumberedReview {
    ReviewTime time;
    std::uint32_t stem = 0;
    Grade grade = Grade::Good;
    bool undo = false;
};

struct ReviewLogReading {
    StemTable stems;                     // of the reviews, in the order the file first names them
    std::vector<NumberedReview> reviews; // and undo lines, in file order
    int skippedLines = 0;                // neither reviews, undo lines nor empty
    // There, but no regular file, or not read to its end; the reviews before what failed
    // are read.
    bool unreadable = false;
};

// Reads the log a block at a time; a line longer than any review is skipped without being
// kept. A line is a review when it has the three fields of one, apart by spaces, tabs or
// carriage returns. A missing log reads as no reviews.
ReviewLogReading ReadReviewLog(const std::string& path);

// Appends one review (or undo line) and flushes it to disk before returning, under the log's lock.
// When the last line has no line end (cut by a crash, or edited by hand) the review goes
// on a line of its own. False when the review could not be written; the file then holds
// what it held.
bool AppendReview(const std::string& path, const ReviewRecord& record);
