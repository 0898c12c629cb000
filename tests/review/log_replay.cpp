// Replays review logs as the program does at its start (the log read, its undo lines
// cancelling the reviews before them, the rest through the scheduler), for the oracle
// comparison. Each line of standard input is one log of one reaction: a name, the desired
// retention, then its lines as pairs of a time and a grade (1 to 4, or U for an undo line).
// Each log prints the card it leaves:
//   name due stability difficulty state reviews lapses
#include "catalogue/LList.h"
#include "platform/MessageBox.h"
#include "review/Study.h"
#include "support/TestHome.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

namespace {
constexpr const char* kStem = "ah_acbas";
} // namespace

int main() {
    // The logs hold nothing to skip: a notice is a fault.
    SetMessageBoxHandler([](const MessageBoxRequest& request) -> MsgAnswer {
        std::cerr << "notice: " << request.text << '\n';
        std::exit(3);
    });
    const TestHome home;
    const LList ls(*home.options);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream fields(line);
        std::string name;
        double retention = 0;
        if (!(fields >> name >> retention))
            continue;
        char settings[64];
        std::snprintf(settings, sizeof settings, "retention=%.2f\r\n", retention);
        home.folder.write(kStudySettingsName, settings);
        std::string log;
        std::string time;
        std::string grade;
        while (fields >> time >> grade) {
            const auto at = ParseReviewTime(time);
            const bool undo = grade == "U";
            if (!at || (!undo && (grade.size() != 1 || grade[0] < '1' || grade[0] > '4'))) {
                std::cerr << name << ": bad line " << time << ' ' << grade << '\n';
                return 2;
            }
            ReviewRecord record{*at, kStem, undo ? Grade::Good : Grade(grade[0] - '0')};
            record.undo = undo;
            log += FormatReviewLine(record) + "\r\n";
        }
        home.folder.write(kReviewLogName, log);
        const Study study(home.folder.path(), ls);
        const Card card = study.CardOf(kStem);
        std::printf("%s %s %.8f %.8f %d %d %d\n", name.c_str(), FormatReviewTime(card.due).c_str(),
                    card.stability, card.difficulty, static_cast<int>(card.state), card.reviews,
                    card.lapses);
    }
    return 0;
}
