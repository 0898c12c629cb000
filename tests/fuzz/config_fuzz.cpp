// The configuration file reader and loader on any USER.CFG: every listing, the load of
// the names it holds, and a save and a delete on what was read.
#include "catalogue/LList.h"
#include "configs/ConfigFile.h"
#include "fuzz/FuzzSupport.h"
#include "support/TestHome.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {
// Each load reads the whole file again; loading every one of thousands of names would
// make a single input take seconds.
constexpr std::size_t kMaxLoads = 64;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    AnswerMessageBoxesSilently();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TestHome home;
    const Options& options = *home.options;
    home.folder.write("USER.CFG", InputBytes(data, size));

    LList ls(options);
    const std::vector<std::string> names = ListConfigNames(options);
    for (std::size_t i = 0; i < std::min(names.size(), kMaxLoads); ++i)
        LoadConfig(options, ls, names[i]);
    LoadUpCombo(options, kConfigNameLimit);
    ConfigTable table;
    ReadConfigTable(options, table);

    SaveConfig(options, ls, names.empty() ? "Fuzzed" : names.front(), nullptr);
    if (!names.empty())
        DeleteConfig(options, names.back(), nullptr);
    return 0;
}
