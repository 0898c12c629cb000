#pragma once

#include "review/Fsrs.h"

#include <string>
#include <string_view>

// The study's own settings, kept in kalv_study.ini beside the review log:
//   retention=0.90
//   newPerDay=10
//   predictProduct=0
inline constexpr std::string_view kStudySettingsName = "kalv_study.ini";

struct StudySettings {
    static constexpr double kLowestRetention = 0.70;
    static constexpr double kHighestRetention = 0.99;
    static constexpr int kMostNewPerDay = 999;

    double desiredRetention = FsrsParameters::kDefaultRetention;
    int newPerDay = 10;
    // The drawing's products stay covered after its cover is lifted, until shown too.
    bool predictProduct = false;
    bool Valid() const {
        return desiredRetention >= kLowestRetention && desiredRetention <= kHighestRetention &&
               newPerDay >= 0 && newPerDay <= kMostNewPerDay;
    }
    bool operator==(const StudySettings&) const = default;
};

// The settings of the file at `path`; defaults for what is missing. A value out of range
// or not a number keeps its default and is reported in one notice, as is a file that is
// there but cannot be read (no regular file, or no text).
StudySettings ReadStudySettings(const std::string& path);

// Rewrites the file in one step; false (the old file kept) when that failed.
bool WriteStudySettings(const std::string& path, const StudySettings& settings);
