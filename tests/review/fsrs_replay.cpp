// Replays review sequences through our scheduler for the oracle comparison. Each line of
// standard input is one sequence: a name, the desired retention, then pairs of a review
// time and a grade (1 to 4). Each review prints one line:
//   name index due stability difficulty state reviews lapses
#include "review/Fsrs.h"

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream fields(line);
        std::string name;
        double retention = 0;
        if (!(fields >> name >> retention))
            continue;
        const FsrsScheduler scheduler(retention);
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
