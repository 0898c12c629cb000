#include "shell/ExportCommand.h"

#include "catalogue/LList.h"
#include "configs/ConfigFile.h"
#include "export/AnkiExport.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/TextCompare.h"
#include "review/Study.h"
#include "settings/Options.h"
#include "shell/PngPictures.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr const char* kOption = "--export-anki";

int Fail(std::string text) {
    std::ranges::replace(text, '\n', ' ');
    std::fprintf(stderr, "kvr: %s\n", text.c_str());
    return EXIT_FAILURE;
}

// The program's message boxes, for a run without windows: each a line of standard error.
MsgAnswer PrintBox(const MessageBoxRequest& box) {
    Fail(box.text);
    return box.buttons == MsgButtons::YesNo ? MsgAnswer::Yes : MsgAnswer::Ok;
}

} // namespace

bool IsExportCommand(int argc, char** argv) {
    return argc > 1 && std::strcmp(argv[1], kOption) == 0;
}

int RunExportCommand(int argc, char** argv) {
    // Qt's core only: pictures are converted and written without a display.
    QCoreApplication application(argc, argv);
    SetMessageBoxHandler(PrintBox);
    if (argc < 3 || argc > 4 || argv[2][0] == '\0')
        return Fail("usage: kvr --export-anki FILE.apkg [CONFIGURATION]");
    std::error_code noFolder;
    const std::string home = std::filesystem::current_path(noFolder).native();
    // Without its settings the program would end as it does at a start, at once and
    // with another status.
    if (!FileExists(JoinPath(home, kIniName)))
        return Fail("no " + std::string(kIniName) + " in " + home +
                    ": run the export in the program's home folder");
    const Options options(home);
    LList ls(options);

    std::string setName(kAllReactionsSet);
    std::vector<std::string> stems;
    if (argc == 4) {
        setName = argv[3];
        const std::vector<std::string> names = ListConfigNames(options);
        if (std::ranges::none_of(names,
                                 [&](const std::string& name) { return SameText(name, setName); }))
            return Fail("no configuration named \"" + setName + "\" in " +
                        std::string(kConfigFileName));
        if (!LoadConfig(options, ls, setName))
            return EXIT_FAILURE; // its box said why
        stems = ChosenStems(ls);
    } else {
        for (const Node& node : ls.Reactions())
            stems.push_back(node.fileName.str());
    }
    PngPictures pictures;
    const AnkiExportOutcome outcome =
        ExportAnkiPackage(options, ls, stems, setName, pictures, argv[2]);
    return outcome.written ? EXIT_SUCCESS : Fail(outcome.reason);
}
