#pragma once

#include "review/ReviewTime.h"

#include <array>
#include <cstdint>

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

// FSRS-6 with its published default weights: short learning steps of 1 and 10 minutes,
// one relearning step of 10 minutes, intervals in whole days without fuzz, at most 100
// years.
class FsrsScheduler {
public:
    static constexpr double kDefaultRetention = 0.9;

    // `desiredRetention` is the chance of recall a review is planned for, in (0, 1].
    explicit FsrsScheduler(double desiredRetention = kDefaultRetention);

    // The card after a review at `now` with `grade`. A time before the last review counts
    // as the same moment.
    Card Review(const Card& card, ReviewTime now, Grade grade) const;
    // As Review, but `due` may be left as it was: for a review that a later review of the
    // same card follows, which works the due date out anew.
    Card ReviewWithoutDue(const Card& card, ReviewTime now, Grade grade) const;

    // The chance of recall after `elapsedDays` at `stability`.
    double Retrievability(double elapsedDays, double stability) const;

private:
    Card Next(const Card& card, ReviewTime now, Grade grade, bool withDue) const;
    int NextInterval(double stability) const;
    void ApplyLearningSteps(Card& next, const Card& last, ReviewTime now, Grade grade,
                            CardState stepState) const;

    double intervalModifier;
};
