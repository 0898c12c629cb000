// One of two copies of the program saving at the same moment: reads the home folder given
// as its first argument, reports that it is ready, and once its standard input ends saves
// a configuration and an edit of its own (copy 0 or 1, the second argument).

#include "SaveLoop.h"

#include "catalogue/LList.h"
#include "configs/ConfigFile.h"
#include "platform/MessageBox.h"
#include "settings/Options.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const int copy = std::atoi(argv[2]) == 0 ? 0 : 1;
    SetMessageBoxHandler([](const MessageBoxRequest& request) -> MsgAnswer {
        std::fprintf(stderr, "save_race: [%s] %s\n", request.caption.c_str(), request.text.c_str());
        _exit(3);
    });
    Options options(argv[1]);
    LList ls(options);
    const std::string_view stem = save_loop::kRaceStems[copy];
    ls.ChooseNode(stem);
    if (write(STDOUT_FILENO, &save_loop::kReady, 1) != 1)
        return 4;
    char byte = 0;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }

    if (SaveConfig(options, ls, save_loop::kRaceNames[copy], nullptr) != SaveOutcome::Saved)
        return 5;
    const std::string group = ls.GimmeRxnsGroup(stem);
    if (!ls.WriteOutExts(ls.GimmeRxnName(stem), group, save_loop::kRaceNames[copy], group,
                         ls.GetDetails(stem)) ||
        !ls.WriteChangesToKvr32Ext())
        return 6;
    return 0;
}
