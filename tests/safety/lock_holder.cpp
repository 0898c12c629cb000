// A copy of the program stalled in the middle of saving a configuration: it holds the lock
// of USER.CFG in the home folder given as its argument and has read the file, reports that
// it is ready, and once its standard input ends saves the first racing copy's
// configuration into what it read.

#include "SaveLoop.h"

#include "configs/ConfigFile.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "settings/Options.h"

#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    SetMessageBoxHandler([](const MessageBoxRequest& request) -> MsgAnswer {
        std::fprintf(stderr, "lock_holder: [%s] %s\n", request.caption.c_str(),
                     request.text.c_str());
        _exit(3);
    });
    Options options(argv[1]);
    const FileLock lock(JoinPath(argv[1], "USER.CFG"));
    ConfigTable table;
    std::string unread;
    if (!ReadConfigTable(options, table, &unread))
        return 4;
    if (write(STDOUT_FILENO, &save_loop::kReady, 1) != 1)
        return 5;
    char byte = 0;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }

    std::size_t free = 0;
    while (free < table.size() && !table[free].empty())
        ++free;
    if (free + 2 > table.size())
        return 6;
    table[free] = ":" + std::string(save_loop::kRaceNames[0]);
    table[free + 1] = std::string(save_loop::kRaceStems[0]) + ";";
    return WriteOut(options, table, unread) ? 0 : 7;
}
