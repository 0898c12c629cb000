#pragma once

#include "review/Fsrs.h"
#include "review/ReviewTime.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// kalv_review.log in the home folder: one line per review, appended and never rewritten,
// so that it can be backed up or merged by hand. A line reads
//   2026-01-31T08:05:00Z ah_acbas Good
// The grade comes last and no grade name begins another, so a line cut short by a crash
// never reads as a review.
inline constexpr std::string_view kReviewLogName = "kalv_review.log";

struct ReviewRecord {
    ReviewTime time;
    std::string stem;
    Grade grade = Grade::Good;
    bool operator==(const ReviewRecord&) const = default;
};

// The line for a record, without its line end.
std::string FormatReviewLine(const ReviewRecord& record);
// A record from one line (fields apart by spaces, tabs or carriage returns), or nothing
// when the line is not a review.
std::optional<ReviewRecord> ParseReviewLine(std::string_view line);

struct ReviewLogReading {
    std::vector<ReviewRecord> records; // in file order
    int skippedLines = 0;              // neither reviews nor empty
    bool opened = false;               // false when there was no file to read
};

// Reads the log line by line, holding one line at a time; a line longer than any review
// is skipped without being kept.
ReviewLogReading ReadReviewLog(const std::string& path);

// Appends one review and flushes it to disk before returning, under the log's lock.
// When the last line has no line end (cut by a crash, or edited by hand) the review goes
// on a line of its own. False when the review could not be written; the file then holds
// what it held.
bool AppendReview(const std::string& path, const ReviewRecord& record);
