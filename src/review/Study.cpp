/*
 * Keeps a student's study state by replaying the review log through the scheduler: cards are not
 * saved, just reviews and settings. `records` holds the reviews and `tracks` the cards they lead
 * to, so the two must change together, through Replay for the whole list or Apply for one new
 * review. Due and ProgressOf read this state, each taking the time once so that its results agree.
 */
#include "review/Study.h"

#include "catalogue/LList.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <set>

using namespace std::chrono;

std::string GradeFeedback(Grade grade, const Card& card) {
    const double wait = static_cast<double>((card.due - card.lastReview).count());
    const struct {
        const char* unit;
        double seconds;
        double below; // the first wait shown in the next unit, in this one
    } units[] = {{"minute", 60, 60},
                 {"hour", 3600, 24},
                 {"day", 86400, 31},
                 {"month", 86400 * 30.44, 12},
                 {"year", 86400 * 365.25, 0}};
    // Takes the first unit whose rounded count is below its limit: 3580 seconds round to 60
    // minutes, which is not below 60, so the text says 1 hour. The year row, with limit 0, takes
    // whatever is left, so the loop always returns.
    for (const auto& unit : units) {
        const long count = std::max(1L, std::lround(wait / unit.seconds));
        if (unit.below == 0 || count < unit.below)
            return std::string(GradeName(grade)) + ": again in " + std::to_string(count) + ' ' +
                   unit.unit + (count == 1 ? "" : "s");
    }
    return {};
}

std::vector<std::string> ChosenStems(const LList& ls) {
    std::vector<std::string> stems;
    for (const Node& node : ls.Reactions())
        if (node.chosen != 0)
            stems.push_back(node.fileName.str());
    return stems;
}

// Members are initialised in the order the class declares them, so `home` must be declared before
// `settings`, and `settings` before `scheduler`.
Study::Study(std::string homeFolder, const LList& ls, Clock clock)
    : home(std::move(homeFolder)), clock(std::move(clock)),
      settings(ReadStudySettings(JoinPath(home, kStudySettingsName))),
      scheduler(settings.desiredRetention) {
    ReviewLogReading reading = ReadReviewLog(LogPath());
    if (reading.skippedLines > 0)
        ShowMessageBox(nullptr,
                       std::to_string(reading.skippedLines) +
                           (reading.skippedLines == 1 ? " line" : " lines") +
                           " of kalv_review.log could not be read as reviews and "
                           "were skipped. The file keeps them as they are.",
                       "Review log", MsgIcon::Warning);
    std::set<std::string, std::less<>> catalogue;
    for (const Node& node : ls.Reactions())
        catalogue.insert(node.fileName.str());
    // Reviews of stems outside the catalogue are left out of memory but stay in the file.
    for (ReviewRecord& record : reading.records)
        if (catalogue.contains(record.stem))
            records.push_back(std::move(record));
    // A log merged by hand can be out of order, and replay needs the oldest first. The stable sort
    // keeps file order within the same second.
    std::stable_sort(records.begin(), records.end(),
                     [](const ReviewRecord& a, const ReviewRecord& b) { return a.time < b.time; });
    Replay();
}

std::string Study::LogPath() const {
    return JoinPath(home, kReviewLogName);
}

void Study::Replay() {
    tracks.clear();
    for (const ReviewRecord& record : records)
        Apply(record);
}

void Study::Apply(const ReviewRecord& record) {
    // The first review time is set only when the stem is new; later reviews leave it alone.
    const auto at = tracks.try_emplace(record.stem, Track{Card{}, record.time}).first;
    at->second.card = scheduler.Review(at->second.card, record.time, record.grade);
}

bool Study::ChangeSettings(const StudySettings& changed) {
    if (!changed.Valid() || !WriteStudySettings(JoinPath(home, kStudySettingsName), changed))
        return false;
    // Reached only once the file is written, so a failure leaves memory as it was. Retention
    // alters due times, hence the replay.
    settings = changed;
    scheduler = FsrsScheduler(settings.desiredRetention);
    Replay();
    return true;
}

// The pointer leads into `tracks` and is no longer valid after a Replay, which clears it.
const Study::Track* Study::Find(std::string_view stem) const {
    const auto at = tracks.find(stem);
    return at == tracks.end() ? nullptr : &at->second;
}

Card Study::CardOf(std::string_view stem) const {
    const Track* track = Find(stem);
    return track ? track->card : Card{};
}

StudyStatus Study::StatusOf(const Track* track, ReviewTime now) const {
    if (!track)
        return StudyStatus::New;
    // A card in its steps counts as Learning even when its minutes are over.
    if (track->card.state == CardState::Learning || track->card.state == CardState::Relearning)
        return StudyStatus::Learning;
    return track->card.due <= now ? StudyStatus::Due : StudyStatus::Known;
}

StudyStatus Study::StatusOf(std::string_view stem) const {
    return StatusOf(Find(stem), Now());
}

std::optional<Card> Study::Record(std::string_view stem, Grade grade) {
    const ReviewRecord record{Now(), std::string(stem), grade};
    // The log comes first: if the append fails, memory is unchanged. After Apply the stem has a
    // track, so Find below cannot return null.
    if (!AppendReview(LogPath(), record))
        return std::nullopt;
    records.push_back(record);
    Apply(record);
    return Find(stem)->card;
}

DueList Study::Due(const std::vector<std::string>& set) const {
    const ReviewTime now = Now();
    const sys_days today = ReviewDay(now);
    struct Waiting {
        ReviewTime due;
        const std::string* stem;
    };
    std::vector<Waiting> due;
    std::vector<const std::string*> fresh;
    std::optional<ReviewTime> nextDue;
    for (const std::string& stem : set) {
        const Track* track = Find(stem);
        if (!track)
            fresh.push_back(&stem);
        else if (track->card.due <= now)
            due.push_back({track->card.due, &stem});
        else if (!nextDue || track->card.due < *nextDue)
            nextDue = track->card.due;
    }
    std::stable_sort(due.begin(), due.end(),
                     [](const Waiting& a, const Waiting& b) { return a.due < b.due; });

    // Today's new ones count wherever they were started, not only in this set.
    int startedToday = 0;
    for (const auto& [stem, track] : tracks)
        startedToday += ReviewDay(track.firstReview) == today;
    // The setting can be lowered during the day, so the difference stops at 0: 5 allowed and 8
    // started leaves none.
    const std::size_t newLeft =
        static_cast<std::size_t>(std::max(0, settings.newPerDay - startedToday));

    DueList list;
    for (const Waiting& waiting : due)
        list.stems.push_back(*waiting.stem);
    for (std::size_t i = 0; i < fresh.size() && i < newLeft; ++i)
        list.stems.push_back(*fresh[i]);
    if (list.stems.empty()) {
        const ReviewTime tomorrow = today + days(1);
        // Fresh stems beside an empty list mean that no new ones are allowed today, so the next
        // UTC midnight is given unless a card is due sooner.
        if (!fresh.empty() && (!nextDue || tomorrow < *nextDue))
            nextDue = tomorrow;
        list.nextDue = nextDue;
    }
    return list;
}

Progress Study::ProgressOf(const LList& ls) const {
    const ReviewTime now = Now();
    const sys_days today = ReviewDay(now);
    Progress progress;
    for (const Node& node : ls.Reactions()) {
        const std::string stem = node.fileName.str();
        const Track* track = Find(stem);
        ReactionProgress row;
        row.stem = stem;
        row.name = node.rxnName.str();
        row.group = node.groupName.str();
        row.status = StatusOf(track, now);
        if (track) {
            row.reviews = track->card.reviews;
            row.lapses = track->card.lapses;
            row.lastReview = track->card.lastReview;
            row.due = track->card.due;
            row.stability = track->card.stability;
            // Overdue cards count as today: due three days ago gives -3, raised to 0. Cards due
            // kDays or more ahead are not counted.
            const auto day = std::max<days::rep>(0, (ReviewDay(track->card.due) - today).count());
            if (day < Progress::kDays)
                ++progress.dueOnDay[static_cast<std::size_t>(day)];
        }

        // Groups stand in the order their first reaction is met.
        auto group = std::find_if(progress.groups.begin(), progress.groups.end(),
                                  [&](const GroupProgress& g) { return g.group == row.group; });
        if (group == progress.groups.end())
            group = progress.groups.insert(progress.groups.end(), {row.group, {}});
        for (StatusCounts* counts : {&group->counts, &progress.all}) {
            switch (row.status) {
            case StudyStatus::New:
                ++counts->fresh;
                break;
            case StudyStatus::Learning:
                ++counts->learning;
                break;
            case StudyStatus::Due:
                ++counts->due;
                break;
            case StudyStatus::Known:
                ++counts->known;
                break;
            }
        }
        progress.reactions.push_back(std::move(row));
    }

    // The window is kDays times 24 hours back from now, not calendar days. Reviews dated after
    // now, as when the clock was set back, are left out.
    const ReviewTime since = now - days(Progress::kDays);
    for (const ReviewRecord& record : records) {
        if (record.time <= since || record.time > now)
            continue;
        ++progress.recentReviews;
        progress.recentGoodOrEasy += record.grade == Grade::Good || record.grade == Grade::Easy;
    }
    return progress;
}
