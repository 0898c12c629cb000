#include "review/ReviewTime.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace std::chrono;

namespace {
// The log writes four-digit years, and its reader takes only those.
constexpr ReviewTime kLastWritten =
    sys_days(year(9999) / December / 31) + hours(23) + minutes(59) + seconds(59);
} // namespace

ReviewTime SystemNow() {
    return std::min(floor<seconds>(system_clock::now()), kLastWritten);
}

Clock ClockStartingAt(ReviewTime start) {
    return [start, made = steady_clock::now()] {
        return std::min(start + floor<seconds>(steady_clock::now() - made), kLastWritten);
    };
}

std::chrono::sys_days ReviewDay(ReviewTime time) {
    return floor<days>(time);
}

std::string FormatReviewTime(ReviewTime time) {
    const sys_days day = ReviewDay(time);
    const year_month_day date(day);
    const hh_mm_ss clock(time - day);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                  static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

namespace {
// The digits of text[at, at + count) as a number, or -1. A template, so that the log's
// reader, which parses a time a line, gets each count's loop unrolled.
template <std::size_t count> int Digits(std::string_view text, std::size_t at) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
        if (digit > 9)
            return -1;
        value = value * 10 + static_cast<int>(digit);
    }
    return value;
}
// The day of "YYYY-MM-DD", a real one; nothing otherwise.
std::optional<sys_days> ParseDate(std::string_view text) {
    if (text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const int y = Digits<4>(text, 0);
    const int mo = Digits<2>(text, 5);
    const int d = Digits<2>(text, 8);
    if (y < 0 || mo < 0 || d < 0)
        return std::nullopt;
    const year_month_day date{year(y), month(static_cast<unsigned>(mo)),
                              day(static_cast<unsigned>(d))};
    if (!date.ok())
        return std::nullopt;
    return sys_days(date);
}

// The time into its day of "THH:MM:SSZ"; nothing when it is not one.
std::optional<seconds> ParseTimeOfDay(std::string_view text) {
    if (text[0] != 'T' || text[3] != ':' || text[6] != ':' || text[9] != 'Z')
        return std::nullopt;
    const int h = Digits<2>(text, 1);
    const int mi = Digits<2>(text, 4);
    const int s = Digits<2>(text, 7);
    if (h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return std::nullopt;
    return hours(h) + minutes(mi) + seconds(s);
}

constexpr std::size_t kDateLength = 10; // YYYY-MM-DD, then THH:MM:SSZ

} // namespace

std::optional<ReviewTime> ParseReviewTime(std::string_view text) {
    return ReviewTimeReader().Parse(text);
}

std::optional<ReviewTime> ReviewTimeReader::Parse(std::string_view text) {
    if (text.size() != kReviewTimeLength)
        return std::nullopt;
    if (!lastDate || std::memcmp(text.data(), lastDateText.data(), kDateLength) != 0) {
        lastDate = ParseDate(text.substr(0, kDateLength));
        if (!lastDate)
            return std::nullopt;
        text.copy(lastDateText.data(), kDateLength);
    }
    const std::optional<seconds> timeOfDay = ParseTimeOfDay(text.substr(kDateLength));
    if (!timeOfDay)
        return std::nullopt;
    return *lastDate + *timeOfDay;
}
