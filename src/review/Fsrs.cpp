#include "review/Fsrs.h"

#include <algorithm>
#include <cmath>
#include <optional>

using namespace std::chrono;

namespace {

constexpr std::array<double, 21> w = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                      0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                      1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
constexpr double kMinStability = 0.001;
constexpr double kMaxStability = 36500;
constexpr int kMaxInterval = 36500;
constexpr std::array<int, 2> kLearningMinutes = {1, 10};
constexpr std::array<int, 1> kRelearningMinutes = {10};

// Half-way cases go up, as in the reference; the results are compared to 1e-8. The step
// up is added as a number, not chosen by a branch: in a replay of many reviews the
// fractions fall either way at random, and a branch would be mispredicted half the time.
double RoundHalfUp(double value) {
    const double below = std::floor(value);
    return below + static_cast<double>(value - below >= 0.5);
}
double Round8(double value) {
    return RoundHalfUp(value * 1e8) / 1e8;
}

const double kDecay = -w[20];
const double kFactor = Round8(std::exp(std::log(0.9) / kDecay) - 1);

// The chance of recall after `elapsedDays` at stability `s`.
double RetrievabilityAfter(double elapsedDays, double s) {
    return Round8(std::pow(1 + kFactor * elapsedDays / s, kDecay));
}

double InitDifficulty(Grade grade) {
    return Round8(w[4] - std::exp((static_cast<int>(grade) - 1) * w[5]) + 1);
}

double NextDifficulty(double d, Grade grade) {
    const double delta = -w[6] * (static_cast<int>(grade) - 3);
    const double damped = d + Round8(delta * (10 - d) / 9);
    const double reverted = Round8(w[7] * InitDifficulty(Grade::Easy) + (1 - w[7]) * damped);
    return std::clamp(reverted, 1.0, 10.0);
}

// A card that was never reviewed has neither difficulty nor stability yet.
bool NeverReviewed(const Card& card) {
    return card.difficulty == 0 && card.stability == 0;
}

double DifficultyAfter(const Card& card, Grade grade) {
    if (NeverReviewed(card))
        return std::clamp(InitDifficulty(grade), 1.0, 10.0);
    return NextDifficulty(card.difficulty, grade);
}

// The part of the stability after a recall that Hard, Good and Easy share.
double RecallGrowth(double d, double s, double r) {
    return std::exp(w[8]) * (11 - d) * std::pow(s, -w[9]) * (std::exp((1 - r) * w[10]) - 1);
}

double RecallStability(double s, double growth, Grade grade) {
    const double hardPenalty = grade == Grade::Hard ? w[15] : 1;
    const double easyBonus = grade == Grade::Easy ? w[16] : 1;
    return Round8(
        std::clamp(s * (1 + growth * hardPenalty * easyBonus), kMinStability, kMaxStability));
}

double ForgetStability(double d, double s, double r) {
    const double left =
        w[11] * std::pow(d, -w[12]) * (std::pow(s + 1, w[13]) - 1) * std::exp((1 - r) * w[14]);
    return Round8(std::clamp(left, kMinStability, kMaxStability));
}

// The short-term change of stability by grade, before its decay with stability.
const std::array<double, 4> kShortTermGain = [] {
    std::array<double, 4> gains{};
    for (int g = 1; g <= 4; ++g)
        gains[static_cast<std::size_t>(g - 1)] = std::exp(w[17] * (g - 3 + w[18]));
    return gains;
}();

// `decay` is s to the power of -w[19], the part every grade shares.
double ShortTermStability(double s, double decay, Grade grade) {
    const double change = decay * kShortTermGain[static_cast<std::size_t>(grade) - 1];
    const double kept = grade >= Grade::Hard ? std::max(change, 1.0) : change;
    return Round8(std::clamp(s * kept, kMinStability, kMaxStability));
}

// The stability after a review with any grade. A review in the review state asks for all
// three recall grades to keep their intervals in order, so what they share is worked out
// once a review.
class NextStability {
public:
    NextStability(const Card& card, int elapsedDays)
        : s(card.stability), d(card.difficulty), first(NeverReviewed(card)),
          sameDay(elapsedDays == 0) {
        if (first)
            return;
        if (sameDay) {
            shortTermDecay = std::pow(s, -w[19]);
            return;
        }
        r = RetrievabilityAfter(elapsedDays, s);
        recallGrowth = RecallGrowth(d, s, r);
    }

    double After(Grade grade) const {
        if (first)
            return std::max(w[static_cast<int>(grade) - 1], 0.1);
        if (sameDay)
            return ShortTermStability(s, shortTermDecay, grade);
        if (grade == Grade::Again)
            return std::min(std::max(Round8(s / std::exp(w[17] * w[18])), kMinStability),
                            ForgetStability(d, s, r));
        return RecallStability(s, recallGrowth, grade);
    }

private:
    double s;
    double d;
    bool first;
    bool sameDay;
    double r = 0;
    double shortTermDecay = 0;
    double recallGrowth = 0;
};

// The minutes of the next learning step and the step after it; nothing when the card
// leaves its steps for whole days.
struct Step {
    int minutes;
    int next;
};
template <std::size_t N>
std::optional<Step> LearningStep(const std::array<int, N>& steps, bool inReview, int current,
                                 Grade grade) {
    if (current >= static_cast<int>(N))
        return std::nullopt;
    if (inReview)
        return grade == Grade::Again ? std::optional<Step>({steps[current], 0}) : std::nullopt;
    switch (grade) {
    case Grade::Again:
        return Step{steps[0], 0};
    case Grade::Hard:
        return Step{N == 1 ? static_cast<int>(RoundHalfUp(steps[0] * 1.5))
                           : static_cast<int>(RoundHalfUp((steps[0] + steps[1]) / 2.0)),
                    current};
    case Grade::Good:
        if (current + 1 < static_cast<int>(N))
            return Step{steps[current + 1], current + 1};
        return std::nullopt;
    case Grade::Easy:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

const char* GradeName(Grade grade) {
    switch (grade) {
    case Grade::Again:
        return "Again";
    case Grade::Hard:
        return "Hard";
    case Grade::Good:
        return "Good";
    case Grade::Easy:
        return "Easy";
    }
    return "";
}

FsrsScheduler::FsrsScheduler(double desiredRetention)
    : intervalModifier(Round8((std::pow(desiredRetention, 1 / kDecay) - 1) / kFactor)) {}

double FsrsScheduler::Retrievability(double elapsedDays, double stability) const {
    return RetrievabilityAfter(elapsedDays, stability);
}

int FsrsScheduler::NextInterval(double stability) const {
    return std::min(std::max(1, static_cast<int>(RoundHalfUp(stability * intervalModifier))),
                    kMaxInterval);
}

void FsrsScheduler::ApplyLearningSteps(Card& next, const Card& last, ReviewTime now, Grade grade,
                                       CardState stepState) const {
    const bool relearning = last.state == CardState::Review || last.state == CardState::Relearning;
    const std::optional<Step> step =
        relearning ? LearningStep(kRelearningMinutes, last.state == CardState::Review,
                                  last.learningStep, grade)
                   : LearningStep(kLearningMinutes, false, last.learningStep, grade);
    // Every step is shorter than a day, so a card in its steps is due in minutes.
    if (step) {
        next.state = stepState;
        next.learningStep = step->next;
        next.due = now + minutes(step->minutes);
        return;
    }
    next.state = CardState::Review;
    next.learningStep = 0;
    next.due = now + days(NextInterval(next.stability));
}

Card FsrsScheduler::Review(const Card& card, ReviewTime now, Grade grade) const {
    return Next(card, now, grade, true);
}

Card FsrsScheduler::ReviewWithoutDue(const Card& card, ReviewTime now, Grade grade) const {
    return Next(card, now, grade, false);
}

Card FsrsScheduler::Next(const Card& card, ReviewTime now, Grade grade, bool withDue) const {
    now = std::max(now, card.lastReview);
    const int elapsed =
        card.state == CardState::New
            ? 0
            : static_cast<int>((ReviewDay(now) - ReviewDay(card.lastReview)).count());

    Card next = card;
    next.lastReview = now;
    ++next.reviews;
    const NextStability stability(card, elapsed);
    next.difficulty = DifficultyAfter(card, grade);
    next.stability = stability.After(grade);

    if (card.state != CardState::Review) {
        ApplyLearningSteps(next, card, now, grade,
                           card.state == CardState::New ? CardState::Learning : card.state);
        return next;
    }
    if (grade == Grade::Again) {
        ApplyLearningSteps(next, card, now, grade, CardState::Relearning);
        ++next.lapses;
        return next;
    }
    next.state = CardState::Review;
    next.learningStep = 0;
    if (!withDue)
        return next;
    // Hard, Good and Easy are kept in order: each at least a day beyond the one before.
    const auto interval = [&](Grade g) { return NextInterval(stability.After(g)); };
    const int good = interval(Grade::Good);
    const int hard = std::min(interval(Grade::Hard), good);
    int days = hard;
    if (grade != Grade::Hard) {
        days = std::max(good, hard + 1);
        if (grade == Grade::Easy)
            days = std::max(interval(Grade::Easy), days + 1);
    }
    next.due = now + std::chrono::days(days);
    return next;
}
