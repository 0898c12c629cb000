#pragma once

#include "review/ReviewTime.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The student's grade after a reveal, numbered as the keys 1 to 4. A byte, so that a review
// of a long log takes 16 bytes.
enum class Grade : std::uint8_t { Again = 1, Hard = 2, Good = 3, Easy = 4 };

// "Again", "Hard", "Good" or "Easy".
const char* GradeName(Grade grade);

enum class CardState { New, Learning, Review, Relearning };

// What the scheduler knows of one reaction after its reviews so far.
struct Card {
    CardState state = CardState::New;
    double stability = 0;
    double difficulty = 0;
    ReviewTime due{};
    ReviewTime lastReview{};
    int learningStep = 0;
    int reviews = 0;
    int lapses = 0;
};

// What the scheduler is set by, as data: FSRS-6 with its published default weights, short
// learning steps of 1 and 10 minutes, one relearning step of 10 minutes, intervals in whole
// days without fuzz, at most 100 years. The reference test replays the same value through
// the reference scheduler.
struct FsrsParameters {
    static constexpr double kDefaultRetention = 0.9;
    // Stability is the number of days after which the chance of recall has fallen to this.
    static constexpr double kRecallAtStability = 0.9;

    std::array<double, 21> weights = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                      0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                      1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
    // The steps of a new card, and of a card after a lapse, before its intervals are days.
    std::vector<int> learningMinutes = {1, 10};
    std::vector<int> relearningMinutes = {10};
    struct Bounds {
        double lowest;
        double highest;
    };
    Bounds difficulty{1, 10};
    Bounds stability{0.001, 36500};
    // The least stability of a card after its first review.
    double lowestFirstStability = 0.1;
    // The chance of recall a review is planned for, in (0, 1].
    double desiredRetention = kDefaultRetention;
    int maximumIntervalDays = 36500;
};

class FsrsModel;

class FsrsScheduler {
public:
    explicit FsrsScheduler(FsrsParameters parameters = {});

    // The card after a review at `now` with `grade`. A time before the last review counts
    // as the same moment.
    Card Review(const Card& card, ReviewTime now, Grade grade) const;
    // As Review, but `due` may be left as it was: for a review that a later review of the
    // same card follows, which works the due date out anew.
    Card ReviewWithoutDue(const Card& card, ReviewTime now, Grade grade) const;

private:
    Card Next(const Card& card, ReviewTime now, Grade grade, bool withDue) const;
    void ApplyLearningSteps(Card& next, const Card& last, ReviewTime now, Grade grade,
                            CardState stepState) const;

    // The parameters and what every review works out from them alike, shared by copies.
    std::shared_ptr<const FsrsModel> model;
};
