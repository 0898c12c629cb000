#include "review/ReviewTime.h"

#include <algorithm>
#include <cstdio>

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
// The digits of text[at, at + count) as a number, or -1.
int Digits(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}
} // namespace

std::optional<ReviewTime> ParseReviewTime(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SSZ
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    const int y = Digits(text, 0, 4);
    const int mo = Digits(text, 5, 2);
    const int d = Digits(text, 8, 2);
    const int h = Digits(text, 11, 2);
    const int mi = Digits(text, 14, 2);
    const int s = Digits(text, 17, 2);
    if (y < 0 || mo < 0 || d < 0 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        return std::nullopt;
    const year_month_day date{year(y), month(static_cast<unsigned>(mo)),
                              day(static_cast<unsigned>(d))};
    if (!date.ok())
        return std::nullopt;
    return sys_days(date) + hours(h) + minutes(mi) + seconds(s);
}
