// The reaction table loader on any table, one row per input line, then the queries and
// orders that read every text of it.
#include "catalogue/LList.h"
#include "catalogue/ReactionTableReader.h"
#include "fuzz/FuzzSupport.h"
#include "support/TestHome.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string_view> SplitRows(std::string_view bytes) {
    std::vector<std::string_view> rows;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        rows.push_back(bytes.substr(0, end));
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
    }
    return rows;
}

// The loader ends the process on a table it refuses, by design; only tables it accepts
// are loaded, judged by the same walk the loader makes.
bool LoaderAccepts(ReactionTable table) {
    int rows = 0;
    const bool whole = WalkReactionTable(
        table, [](std::string_view) {}, [&](std::string_view, const ReactionRow&) { ++rows; });
    return whole && rows > 0 && rows <= kHashTableSize;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    AnswerMessageBoxesSilently();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const TestHome home;
    const std::vector<std::string_view> rows = SplitRows(InputBytes(data, size));
    if (!LoaderAccepts(rows))
        return -1;

    LList ls(*home.options, rows);
    // Each name is followed by ";", though a full list may have lost its last one.
    const std::string names = ls.GimmeAllGroupNames();
    std::string_view groups = names;
    while (!groups.empty()) {
        const std::size_t end = std::min(groups.find(';'), groups.size());
        ls.GimmeAllRxnsInGroup(groups.substr(0, end));
        groups.remove_prefix(std::min(end + 1, groups.size()));
    }
    for (const Node& p : ls.Reactions()) {
        ls.GimmeRxnName(p.fileName);
        ls.GetDetailsViaRxnName(p.rxnName, p.groupName);
        ls.FindTemplate(p.fileName);
    }
    ls.SortByGroup(true);
    ls.SortByReaction(false);
    ls.Randomize();
    ls.ReLoad();
    return 0;
}
