#pragma once

#include "review/Fsrs.h"

#include <string>
#include <string_view>

// What the save loop writes and what its files hold before it first saves. Each file
// then alternates between exactly two whole contents, which the kill test knows.
namespace save_loop {

inline constexpr std::string_view kConfigName = "Week";
inline constexpr std::string_view kSelections[2][2] = {{"ah_acbas", ""}, {"ah_alkox", "ah_cthyd"}};

inline constexpr std::string_view kEditedStem = "ah_acbas";
inline constexpr std::string_view kEditedGroup = "Alcohols";
inline constexpr std::string_view kNames[2] = {"Renamed A", "Renamed B"};

inline constexpr int kSpeeds[2] = {2, 3};

// Every round grades this reaction, appending one line to the review log.
inline constexpr std::string_view kGradedStem = "ah_pccox";
inline constexpr Grade kGrades[2] = {Grade::Good, Grade::Hard};

// Another configuration and another reaction's edit, which every rewrite must keep.
inline constexpr std::string_view kFirstConfig = ":Other\r\nah_pccox;\r\n";
inline constexpr std::string_view kFirstEdits = "et_willm:Details=Kept by every rewrite\r\n";

inline std::string FirstSettings(const std::string& home) {
    return "avi_path=" + home + "\r\ndib_path=" + home + "\r\nkvr_path=" + home + "\r\n";
}

// What each of two copies saving at once saves: a configuration of this name choosing
// this reaction, and this reaction renamed so.
inline constexpr std::string_view kRaceNames[2] = {"Copy A", "Copy B"};
inline constexpr std::string_view kRaceStems[2] = {"ah_alkox", "ah_cthyd"};

// Written to standard output: once when the loop starts, then after every round.
inline constexpr char kReady = 'r';
inline constexpr char kRoundDone = 'i';

} // namespace save_loop
