// Replays review sequences through our scheduler for the oracle comparison. Each line of
// standard input is one sequence: a name, the desired retention, then pairs of a review
// time and a grade (1 to 4). Each review prints one line:
//   name index due stability difficulty state reviews lapses
// With --parameters it prints the scheduler's default parameters as JSON instead, for the
// reference to be set up with the same ones.
#include "review/Fsrs.h"

#include <charconv>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// The shortest text that reads back as the same double.
std::string Exact(double value) {
    char text[32];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

template <typename Values> std::string JsonList(const Values& values) {
    std::string list = "[";
    for (const auto& value : values)
        list += (list.size() > 1 ? "," : "") + Exact(value);
    return list + "]";
}

void PrintParameters(const FsrsParameters& p) {
    std::cout << "{\"weights\":" << JsonList(p.weights)
              << ",\"learningMinutes\":" << JsonList(p.learningMinutes)
              << ",\"relearningMinutes\":" << JsonList(p.relearningMinutes) << ",\"difficulty\":"
              << JsonList(std::array{p.difficulty.lowest, p.difficulty.highest})
              << ",\"stability\":" << JsonList(std::array{p.stability.lowest, p.stability.highest})
              << ",\"lowestFirstStability\":" << Exact(p.lowestFirstStability)
              << ",\"recallAtStability\":" << Exact(FsrsParameters::kRecallAtStability)
              << ",\"desiredRetention\":" << Exact(p.desiredRetention)
              << ",\"maximumIntervalDays\":" << p.maximumIntervalDays << "}\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--parameters") {
        PrintParameters(FsrsParameters{});
        return 0;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream fields(line);
        std::string name;
        FsrsParameters parameters;
        if (!(fields >> name >> parameters.desiredRetention))
            continue;
        const FsrsScheduler scheduler(parameters);
        Card card;
        std::string time;
        int grade = 0;
        for (int index = 0; fields >> time >> grade; ++index) {
            const auto at = ParseReviewTime(time);
            if (!at || grade < 1 || grade > 4) {
                std::cerr << name << ": bad review " << time << ' ' << grade << '\n';
                return 2;
            }
            card = scheduler.Review(card, *at, static_cast<Grade>(grade));
            std::printf("%s %d %s %.8f %.8f %d %d %d\n", name.c_str(), index,
                        FormatReviewTime(card.due).c_str(), card.stability, card.difficulty,
                        static_cast<int>(card.state), card.reviews, card.lapses);
        }
    }
    return 0;
}
