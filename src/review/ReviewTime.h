#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Review times are whole seconds of UTC; the log writes them as 2026-01-31T08:05:00Z.
using ReviewTime = std::chrono::sys_seconds;

// The clock seam: the program reads the system clock, tests choose the time. The
// program's clocks stop at 9999-12-31T23:59:59Z, the last moment the log can write.
using Clock = std::function<ReviewTime()>;
ReviewTime SystemNow();
// A clock that reads `start` when made and runs on from there as time passes.
Clock ClockStartingAt(ReviewTime start);

// The length of every time FormatReviewTime writes.
inline constexpr std::size_t kReviewTimeLength = 20;

std::string FormatReviewTime(ReviewTime time);
// Exactly the form FormatReviewTime writes, with a real date and time; nothing otherwise.
std::optional<ReviewTime> ParseReviewTime(std::string_view text);

// ParseReviewTime for a run of times most of which fall on the day of the one before, as
// a log's do: the date is worked out again only when its text changes.
class ReviewTimeReader {
public:
    std::optional<ReviewTime> Parse(std::string_view text);

private:
    std::array<char, 10> lastDateText{};           // YYYY-MM-DD
    std::optional<std::chrono::sys_days> lastDate; // of lastDateText
};

// The UTC calendar day a time falls on: the scheduler counts elapsed days by it, and a
// study day (the new reactions a day) is one of them.
std::chrono::sys_days ReviewDay(ReviewTime time);
