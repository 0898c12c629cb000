// Saves a configuration, an edit and the settings and grades a reaction over and over in
// the home folder given as its argument, until it is killed or signalled to end (or for
// the number of rounds given second). The kill test ends it at random moments and checks
// that every file is still whole.

#include "SaveLoop.h"

#include "catalogue/LList.h"
#include "configs/ConfigFile.h"
#include "platform/MessageBox.h"
#include "platform/TerminationSignals.h"
#include "platform/TextCompare.h"
#include "review/Study.h"
#include "settings/Options.h"

#include <QCoreApplication>
#include <QTimer>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Unbuffered, so that what the killed process reported is all in the pipe.
void Report(char event) {
    if (write(STDOUT_FILENO, &event, 1) != 1)
        _exit(4);
}

void Fail(const char* what) {
    std::fprintf(stderr, "save_loop: %s\n", what);
    _exit(2);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        Fail("usage: save_loop HOME [ROUNDS]");
    const long rounds = argc > 2 ? std::strtol(argv[2], nullptr, 10) : -1;
    QCoreApplication application(argc, argv);

    // Every box here is a failure: the files are all writable.
    SetMessageBoxHandler([](const MessageBoxRequest& request) -> MsgAnswer {
        std::fprintf(stderr, "save_loop: [%s] %s\n", request.caption.c_str(), request.text.c_str());
        _exit(3);
    });

    Options options(argv[1]);
    LList ls(options);
    Study study(options.kvr_path.str(), ls);
    // As in the program, a signal ends the loop once the round under way is done.
    const TerminationSignals endOnSignal([] { QCoreApplication::quit(); });

    long round = 0;
    QTimer next;
    QObject::connect(&next, &QTimer::timeout, [&] {
        if (rounds >= 0 && round >= rounds) {
            QCoreApplication::quit();
            return;
        }
        const int half = static_cast<int>(round++ % 2);

        ls.DeSelectAll();
        for (std::string_view stem : save_loop::kSelections[half])
            if (!stem.empty())
                ls.ChooseNode(stem);
        if (SaveConfig(options, ls, save_loop::kConfigName, nullptr) != SaveOutcome::Saved)
            Fail("SaveConfig");

        // The name not held now, so that each rewrite changes the file even after a restart.
        const std::string name = ls.GimmeRxnName(save_loop::kEditedStem);
        const std::string_view rename =
            SameText(name, save_loop::kNames[0]) ? save_loop::kNames[1] : save_loop::kNames[0];
        const std::string details = ls.GetDetails(save_loop::kEditedStem);
        if (!ls.WriteOutExts(name, save_loop::kEditedGroup, rename, save_loop::kEditedGroup,
                             details))
            Fail("WriteOutExts");
        if (!ls.WriteChangesToKvr32Ext())
            Fail("WriteChangesToKvr32Ext");

        options.detspeed = save_loop::kSpeeds[half];
        options.Save();

        if (!study.Record(save_loop::kGradedStem, save_loop::kGrades[half]))
            Fail("Record");

        Report(save_loop::kRoundDone);
    });
    next.start(0);
    Report(save_loop::kReady);
    return QCoreApplication::exec();
}
