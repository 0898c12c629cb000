#include "review/Fsrs.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

using namespace std::chrono;

namespace {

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

// A card that was never reviewed has neither difficulty nor stability yet.
bool NeverReviewed(const Card& card) {
    return card.difficulty == 0 && card.stability == 0;
}

} // namespace

// The model's formulas on one set of parameters, with what they share worked out once.
class FsrsModel {
public:
    explicit FsrsModel(FsrsParameters parameters)
        : p(std::move(parameters)), decay(-w(20)),
          factor(Round8(std::exp(std::log(FsrsParameters::kRecallAtStability) / decay) - 1)),
          intervalModifier(Round8((std::pow(p.desiredRetention, 1 / decay) - 1) / factor)),
          recallScale(std::exp(w(8))), lapseFloorDivisor(std::exp(w(17) * w(18))),
          shortTermGain([this] {
              std::array<double, 4> gains{};
              for (int g = 1; g <= 4; ++g)
                  gains[static_cast<std::size_t>(g - 1)] = std::exp(w(17) * (g - 3 + w(18)));
              return gains;
          }()) {}

    const FsrsParameters& Parameters() const { return p; }

    // The chance of recall after `elapsedDays` at stability `s`.
    double RetrievabilityAfter(double elapsedDays, double s) const {
        return Round8(std::pow(1 + factor * elapsedDays / s, decay));
    }

    double DifficultyAfter(const Card& card, Grade grade) const {
        if (NeverReviewed(card))
            return ClampDifficulty(InitDifficulty(grade));
        return NextDifficulty(card.difficulty, grade);
    }

    double FirstStability(Grade grade) const {
        return std::max(w(static_cast<int>(grade) - 1), p.lowestFirstStability);
    }

    // The part of the stability after a recall that Hard, Good and Easy share.
    double RecallGrowth(double d, double s, double r) const {
        return recallScale * (11 - d) * std::pow(s, -w(9)) * (std::exp((1 - r) * w(10)) - 1);
    }

    double RecallStability(double s, double growth, Grade grade) const {
        const double hardPenalty = grade == Grade::Hard ? w(15) : 1;
        const double easyBonus = grade == Grade::Easy ? w(16) : 1;
        return Round8(ClampStability(s * (1 + growth * hardPenalty * easyBonus)));
    }

    double LapseStability(double d, double s, double r) const {
        const double forgotten =
            Round8(ClampStability(w(11) * std::pow(d, -w(12)) * (std::pow(s + 1, w(13)) - 1) *
                                  std::exp((1 - r) * w(14))));
        return std::min(std::max(Round8(s / lapseFloorDivisor), p.stability.lowest), forgotten);
    }

    // s to the power of -w[19]: the part of a same-day review that every grade shares.
    double ShortTermDecay(double s) const { return std::pow(s, -w(19)); }

    double ShortTermStability(double s, double decayOfS, Grade grade) const {
        const double change = decayOfS * shortTermGain[static_cast<std::size_t>(grade) - 1];
        const double kept = grade >= Grade::Hard ? std::max(change, 1.0) : change;
        return Round8(ClampStability(s * kept));
    }

    int NextInterval(double stability) const {
        return std::min(std::max(1, static_cast<int>(RoundHalfUp(stability * intervalModifier))),
                        p.maximumIntervalDays);
    }

private:
    double w(int i) const { return p.weights[static_cast<std::size_t>(i)]; }

    double ClampDifficulty(double d) const {
        return std::clamp(d, p.difficulty.lowest, p.difficulty.highest);
    }
    double ClampStability(double s) const {
        return std::clamp(s, p.stability.lowest, p.stability.highest);
    }

    double InitDifficulty(Grade grade) const {
        return Round8(w(4) - std::exp((static_cast<int>(grade) - 1) * w(5)) + 1);
    }

    double NextDifficulty(double d, Grade grade) const {
        const double delta = -w(6) * (static_cast<int>(grade) - 3);
        const double damped = d + Round8(delta * (10 - d) / 9);
        return ClampDifficulty(Round8(w(7) * InitDifficulty(Grade::Easy) + (1 - w(7)) * damped));
    }

    FsrsParameters p;
    double decay;
    // Sets the curve of recall so that it falls to kRecallAtStability after one stability.
    double factor;
    double intervalModifier;
    double recallScale;
    // A lapse keeps at least the stability divided by this.
    double lapseFloorDivisor;
    // The short-term change of stability by grade, before its decay with stability.
    std::array<double, 4> shortTermGain;
};

namespace {

// The stability after a review with any grade. A review in the review state asks for all
// three recall grades to keep their intervals in order, so what they share is worked out
// once a review.
class NextStability {
public:
    NextStability(const FsrsModel& model, const Card& card, int elapsedDays)
        : model(model), s(card.stability), d(card.difficulty), first(NeverReviewed(card)),
          sameDay(elapsedDays == 0) {
        if (first)
            return;
        if (sameDay) {
            shortTermDecay = model.ShortTermDecay(s);
            return;
        }
        r = model.RetrievabilityAfter(elapsedDays, s);
        recallGrowth = model.RecallGrowth(d, s, r);
    }

    double After(Grade grade) const {
        if (first)
            return model.FirstStability(grade);
        if (sameDay)
            return model.ShortTermStability(s, shortTermDecay, grade);
        if (grade == Grade::Again)
            return model.LapseStability(d, s, r);
        return model.RecallStability(s, recallGrowth, grade);
    }

private:
    const FsrsModel& model;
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
std::optional<Step> LearningStep(const std::vector<int>& steps, bool inReview, int current,
                                 Grade grade) {
    const int count = static_cast<int>(steps.size());
    if (current >= count)
        return std::nullopt;
    const auto at = [&](int i) { return steps[static_cast<std::size_t>(i)]; };
    if (inReview)
        return grade == Grade::Again ? std::optional<Step>({at(current), 0}) : std::nullopt;
    switch (grade) {
    case Grade::Again:
        return Step{at(0), 0};
    case Grade::Hard:
        return Step{count == 1 ? static_cast<int>(RoundHalfUp(at(0) * 1.5))
                               : static_cast<int>(RoundHalfUp((at(0) + at(1)) / 2.0)),
                    current};
    case Grade::Good:
        if (current + 1 < count)
            return Step{at(current + 1), current + 1};
        return std::nullopt;
    case Grade::Easy:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

// The log stores these words and ParseReviewLine matches them exactly, so renaming one makes lines
// already written unreadable.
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

FsrsScheduler::FsrsScheduler(FsrsParameters parameters)
    : model(std::make_shared<const FsrsModel>(std::move(parameters))) {}

void FsrsScheduler::ApplyLearningSteps(Card& next, const Card& last, ReviewTime now, Grade grade,
                                       CardState stepState) const {
    const bool relearning = last.state == CardState::Review || last.state == CardState::Relearning;
    const FsrsParameters& p = model->Parameters();
    const std::optional<Step> step =
        relearning ? LearningStep(p.relearningMinutes, last.state == CardState::Review,
                                  last.learningStep, grade)
                   : LearningStep(p.learningMinutes, false, last.learningStep, grade);
    // Every step is shorter than a day, so a card in its steps is due in minutes.
    if (step) {
        next.state = stepState;
        next.learningStep = step->next;
        next.due = now + minutes(step->minutes);
        return;
    }
    next.state = CardState::Review;
    next.learningStep = 0;
    next.due = now + days(model->NextInterval(next.stability));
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
    const NextStability stability(*model, card, elapsed);
    next.difficulty = model->DifficultyAfter(card, grade);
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
    const auto interval = [&](Grade g) { return model->NextInterval(stability.After(g)); };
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
