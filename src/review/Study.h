#pragma once

#include "review/Fsrs.h"
#include "review/ReviewLog.h"
#include "review/StudySettings.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class LList;

// Where a reaction stands: never reviewed, in its short learning (or relearning) steps,
// due for review, or known (reviewed and not due yet).
enum class StudyStatus { New, Learning, Due, Known };

// The reactions to study now, in order, from a set of stems.
struct DueList {
    std::vector<std::string> stems;
    // When the list is empty: the first moment one of the set falls due (a new one may be
    // started the next day once today's new ones are used up); nothing when the set is empty.
    std::optional<ReviewTime> nextDue;
    // When the list is empty: the set has reactions never reviewed, but today's new ones are
    // used up. Otherwise every reaction of the set has been started.
    bool newUsedUp = false;
};

struct StatusCounts {
    int fresh = 0; // never reviewed
    int learning = 0;
    int due = 0;
    int known = 0;
};

struct GroupProgress {
    std::string group;
    StatusCounts counts;
};

struct ReactionProgress {
    std::string stem;
    std::string name;
    std::string group;
    StudyStatus status = StudyStatus::New;
    int reviews = 0;
    int lapses = 0;
    std::optional<ReviewTime> lastReview; // nothing when never reviewed
    std::optional<ReviewTime> due;
    double stability = 0;
};

struct Progress {
    static constexpr int kDays = 30;
    std::vector<GroupProgress> groups; // in the order the catalogue first names them
    StatusCounts all;
    // Reviews of the last kDays days, and how many of them were graded Good or Easy.
    int recentReviews = 0;
    int recentGoodOrEasy = 0;
    // Reactions falling due on each study day from today (overdue ones count today).
    std::array<int, kDays> dueOnDay{};
    std::vector<ReactionProgress> reactions; // in catalogue order
};

// What the student is told after grading, e.g. "Good: again in 3 days": the wait until
// the card is due in minutes, hours, days, months or years, rounded.
std::string GradeFeedback(Grade grade, const Card& card);

// The same wait, shorter, as a grade's preview shows it: "1 min", "10 min", "4 days".
std::string ShortWait(const Card& card);

// The stems of the chosen reactions in list order: the set a study starts from.
std::vector<std::string> ChosenStems(const LList& ls);

// The student's reviews: the log in the home folder replayed through the scheduler. The
// log is the only record; the state of every reaction is worked out from it at start, the
// same way every time (reviews in time order, equal times in file order).
class Study {
public:
    // Reads the settings and the log of `homeFolder`; a log with lines that are not
    // reviews gets one notice for the whole file, undo lines that find no review to cancel
    // included. Reviews of stems that no reaction of `ls` has stay in the file and count
    // nowhere.
    Study(std::string homeFolder, const LList& ls, Clock clock = SystemNow);

    ReviewTime Now() const { return clock(); }
    const StudySettings& Settings() const { return settings; }
    // Saves the settings beside the log and schedules every reaction by them; false (and
    // nothing changed) when they are out of range or the file could not be written.
    bool ChangeSettings(const StudySettings& changed);

    // The reaction's card; a new one when it was never reviewed.
    Card CardOf(std::string_view stem) const;
    StudyStatus StatusOf(std::string_view stem) const;

    // Records a review now, on disk before it returns; the card after it, or nothing when
    // the log could not be written (the review is then not counted).
    std::optional<Card> Record(std::string_view stem, Grade grade);
    // Takes back the reaction's last review recorded by this study with an undo line, on
    // disk before it returns; the card is then as if that review had never been made. False,
    // and nothing changed, when this study recorded none of the reaction or the log could
    // not be written.
    bool Undo(std::string_view stem);
    // The card each grade would give the reaction now, by grade number from Again.
    std::array<Card, 4> WhatEachGradeGives(std::string_view stem) const;

    // Of `set`: the reviewed ones due now, the most overdue first, then never-reviewed
    // ones in set order, as many as today's new ones leave.
    DueList Due(const std::vector<std::string>& set) const;

    // Every reaction of the catalogue.
    Progress ProgressOf(const LList& ls) const;

private:
    struct Track {
        Card card; // never reviewed while card.reviews is 0
        ReviewTime firstReview{};
    };
    void Replay();
    // The reaction's card worked out again from its reviews alone.
    void ReplayCard(std::uint32_t stem);
    void Apply(const NumberedReview& review, bool lastOfItsCard);
    const Track* Find(std::string_view stem) const;
    StudyStatus StatusOf(const Track* track, ReviewTime now) const;
    std::string LogPath() const;

    std::string home;
    Clock clock;
    StudySettings settings;
    FsrsScheduler scheduler;
    StemTable stems;                      // the catalogue's, then any other one recorded
    std::vector<Track> tracks;            // by stem number
    std::vector<NumberedReview> reviews;  // of those stems, in time order, none undone
    std::vector<NumberedReview> recorded; // by Record, in the order given, none undone
};
