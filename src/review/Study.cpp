#include "review/Study.h"

#include "catalogue/LList.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

using namespace std::chrono;

namespace {
// Below this a replay takes a few milliseconds, about what starting threads would cost.
constexpr std::size_t kReviewsWorthThreads = 50'000;
constexpr std::size_t kMostThreads = 8;
} // namespace

namespace {

struct Wait {
    long count;
    const char* unit;
};

// The wait until the card is due, rounded, in the largest unit that fits.
Wait RoundedWait(const Card& card) {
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
    for (const auto& unit : units) {
        const long count = std::max(1L, std::lround(wait / unit.seconds));
        if (unit.below == 0 || count < unit.below)
            return {count, unit.unit};
    }
    return {};
}

std::string Counted(const Wait& wait) {
    return std::to_string(wait.count) + ' ' + wait.unit + (wait.count == 1 ? "" : "s");
}

// Each undo line cancels the latest review of its reaction before it that no other undo
// line has cancelled; the cancelled reviews and the undo lines are removed. The number of
// undo lines that found nothing to cancel.
int CancelUndone(std::vector<NumberedReview>& reviews, std::size_t stemCount) {
    if (std::none_of(reviews.begin(), reviews.end(),
                     [](const NumberedReview& review) { return review.undo; }))
        return 0;
    std::vector<std::vector<std::size_t>> standing(stemCount); // by stem, in replay order
    std::vector<bool> cancelled(reviews.size());
    int orphans = 0;
    for (std::size_t i = 0; i < reviews.size(); ++i) {
        std::vector<std::size_t>& ofStem = standing[reviews[i].stem];
        if (!reviews[i].undo) {
            ofStem.push_back(i);
            continue;
        }
        cancelled[i] = true;
        if (ofStem.empty()) {
            ++orphans;
            continue;
        }
        cancelled[ofStem.back()] = true;
        ofStem.pop_back();
    }
    std::size_t kept = 0;
    for (std::size_t i = 0; i < reviews.size(); ++i)
        if (!cancelled[i])
            reviews[kept++] = reviews[i];
    reviews.resize(kept);
    return orphans;
}

} // namespace

std::string GradeFeedback(Grade grade, const Card& card) {
    return std::string(GradeName(grade)) + ": again in " + Counted(RoundedWait(card));
}

std::string ShortWait(const Card& card) {
    const Wait wait = RoundedWait(card);
    return std::string_view(wait.unit) == "minute" ? std::to_string(wait.count) + " min"
                                                   : Counted(wait);
}

std::vector<std::string> ChosenStems(const LList& ls) {
    std::vector<std::string> stems;
    for (const Node& node : ls.Reactions())
        if (node.chosen != 0)
            stems.push_back(node.fileName.str());
    return stems;
}

Study::Study(std::string homeFolder, const LList& ls, Clock clock)
    : home(std::move(homeFolder)), clock(std::move(clock)),
      settings(ReadStudySettings(JoinPath(home, kStudySettingsName))),
      scheduler(FsrsParameters{.desiredRetention = settings.desiredRetention}) {
    ReviewLogReading reading = ReadReviewLog(LogPath());
    if (reading.unreadable)
        ShowMessageBox(nullptr,
                       "kalv_review.log could not be read to its end. The reviews not read "
                       "are not counted; the file is left as it is.",
                       "Review log", MsgIcon::Warning);
    for (const Node& node : ls.Reactions())
        stems.Add(node.fileName.str());
    tracks.resize(stems.Size());
    // The log's numbers of stems as ours, looked up once a stem.
    std::vector<std::optional<std::uint32_t>> ours;
    for (std::uint32_t number = 0; number < reading.stems.Size(); ++number)
        ours.push_back(stems.Find(reading.stems[number]));
    reviews = std::move(reading.reviews);
    std::erase_if(reviews, [&ours](const NumberedReview& review) { return !ours[review.stem]; });
    for (NumberedReview& review : reviews)
        review.stem = *ours[review.stem];
    // The program writes in time order; a log merged or restored by hand may not be.
    const auto earlier = [](const NumberedReview& a, const NumberedReview& b) {
        return a.time < b.time;
    };
    if (!std::is_sorted(reviews.begin(), reviews.end(), earlier))
        std::stable_sort(reviews.begin(), reviews.end(), earlier);
    const int skipped = reading.skippedLines + CancelUndone(reviews, stems.Size());
    if (skipped > 0)
        ShowMessageBox(nullptr,
                       std::to_string(skipped) + (skipped == 1 ? " line" : " lines") +
                           " of kalv_review.log could not be read as reviews and "
                           "were skipped. The file keeps them as they are.",
                       "Review log", MsgIcon::Warning);
    Replay();
}

std::string Study::LogPath() const {
    return JoinPath(home, kReviewLogName);
}

void Study::Replay() {
    std::fill(tracks.begin(), tracks.end(), Track{});
    // A card's due date is the one its last review sets.
    std::vector<std::size_t> last(tracks.size());
    for (std::size_t i = 0; i < reviews.size(); ++i)
        last[reviews[i].stem] = i;
    // No card's reviews depend on another's, so a long log is shared out among the cores,
    // each taking a run of cards (runs, so that no two write to one cache line but at
    // their ends); every card still sees its reviews in order, and ends as it would alone.
    std::size_t parts = 1;
    if (reviews.size() >= kReviewsWorthThreads)
        parts = std::max<std::size_t>(1, std::min({std::size_t{std::thread::hardware_concurrency()},
                                                   kMostThreads, tracks.size()}));
    const auto replayPart = [&](std::size_t part) {
        const std::size_t first = tracks.size() * part / parts;
        const std::size_t end = tracks.size() * (part + 1) / parts;
        for (std::size_t i = 0; i < reviews.size(); ++i)
            if (reviews[i].stem >= first && reviews[i].stem < end)
                Apply(reviews[i], i == last[reviews[i].stem]);
    };
    std::vector<std::jthread> helpers;
    for (std::size_t part = 1; part < parts; ++part) {
        try {
            helpers.emplace_back(replayPart, part);
        } catch (const std::system_error&) {
            replayPart(part); // no thread to be had
        }
    }
    replayPart(0);
}

void Study::ReplayCard(std::uint32_t stem) {
    tracks[stem] = Track{};
    const NumberedReview* last = nullptr;
    for (const NumberedReview& review : reviews)
        if (review.stem == stem)
            last = &review;
    for (const NumberedReview& review : reviews)
        if (review.stem == stem)
            Apply(review, &review == last);
}

void Study::Apply(const NumberedReview& review, bool lastOfItsCard) {
    Track& track = tracks[review.stem];
    if (track.card.reviews == 0)
        track.firstReview = review.time;
    track.card = lastOfItsCard ? scheduler.Review(track.card, review.time, review.grade)
                               : scheduler.ReviewWithoutDue(track.card, review.time, review.grade);
}

bool Study::ChangeSettings(const StudySettings& changed) {
    if (!changed.Valid() || !WriteStudySettings(JoinPath(home, kStudySettingsName), changed))
        return false;
    // Only the retention reschedules: replaying a long log is not done for nothing.
    const bool reschedule = changed.desiredRetention != settings.desiredRetention;
    settings = changed;
    if (reschedule) {
        scheduler = FsrsScheduler(FsrsParameters{.desiredRetention = settings.desiredRetention});
        Replay();
    }
    return true;
}

const Study::Track* Study::Find(std::string_view stem) const {
    const std::optional<std::uint32_t> number = stems.Find(stem);
    if (!number || tracks[*number].card.reviews == 0)
        return nullptr;
    return &tracks[*number];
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
    const ReviewTime now = Now();
    if (!AppendReview(LogPath(), {now, std::string(stem), grade}))
        return std::nullopt;
    const std::uint32_t number = stems.Add(stem);
    tracks.resize(stems.Size());
    // In time order, as a start replays the log: a clock set back puts the review before
    // the later ones, and the card is worked out again.
    const auto at = std::upper_bound(
        reviews.begin(), reviews.end(), now,
        [](ReviewTime time, const NumberedReview& review) { return time < review.time; });
    const bool last = at == reviews.end();
    reviews.insert(at, {now, number, grade});
    recorded.push_back({now, number, grade});
    if (last)
        Apply(reviews.back(), true);
    else
        ReplayCard(number);
    return tracks[number].card;
}

bool Study::Undo(std::string_view stem) {
    const std::optional<std::uint32_t> number = stems.Find(stem);
    const auto given = std::find_if(recorded.rbegin(), recorded.rend(),
                                    [&](const auto& review) { return review.stem == number; });
    if (given == recorded.rend())
        return false;
    // At the time of the review it cancels: a replay in time order, equal times in file
    // order, then meets that review last of its reaction before the undo line, whatever
    // else the log holds.
    ReviewRecord line{given->time, std::string(stem)};
    line.undo = true;
    if (!AppendReview(LogPath(), line))
        return false;
    const auto at = std::find_if(
        std::make_reverse_iterator(std::upper_bound(
            reviews.begin(), reviews.end(), given->time,
            [](ReviewTime time, const NumberedReview& review) { return time < review.time; })),
        reviews.rend(), [&](const NumberedReview& review) { return review.stem == *number; });
    reviews.erase(std::next(at).base());
    recorded.erase(std::next(given).base());
    ReplayCard(*number);
    return true;
}

std::array<Card, 4> Study::WhatEachGradeGives(std::string_view stem) const {
    const Card card = CardOf(stem);
    const ReviewTime now = Now();
    std::array<Card, 4> cards;
    for (const Grade grade : {Grade::Again, Grade::Hard, Grade::Good, Grade::Easy})
        cards[static_cast<std::size_t>(grade) - 1] = scheduler.Review(card, now, grade);
    return cards;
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
    for (const Track& track : tracks)
        startedToday += track.card.reviews > 0 && ReviewDay(track.firstReview) == today;
    const std::size_t newLeft =
        static_cast<std::size_t>(std::max(0, settings.newPerDay - startedToday));

    DueList list;
    for (const Waiting& waiting : due)
        list.stems.push_back(*waiting.stem);
    for (std::size_t i = 0; i < fresh.size() && i < newLeft; ++i)
        list.stems.push_back(*fresh[i]);
    if (list.stems.empty()) {
        const ReviewTime tomorrow = today + days(1);
        if (!fresh.empty() && (!nextDue || tomorrow < *nextDue))
            nextDue = tomorrow;
        list.nextDue = nextDue;
        list.newUsedUp = !fresh.empty();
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
            const auto day = std::max<days::rep>(0, (ReviewDay(track->card.due) - today).count());
            if (day < Progress::kDays)
                ++progress.dueOnDay[static_cast<std::size_t>(day)];
        }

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

    const ReviewTime since = now - days(Progress::kDays);
    for (const NumberedReview& review : reviews) {
        if (review.time <= since || review.time > now)
            continue;
        ++progress.recentReviews;
        progress.recentGoodOrEasy += review.grade == Grade::Good || review.grade == Grade::Easy;
    }
    return progress;
}
