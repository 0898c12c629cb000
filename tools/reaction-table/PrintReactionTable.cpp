// Prints the compiled-in reaction table, one reaction a line as "stem<TAB>frames", read
// with the catalogue's own reader: the media generator draws exactly these reactions.
#include "catalogue/ReactionTableReader.h"

#include <cstdio>
#include <string>

int main() {
    std::string out;
    const bool whole = WalkReactionTable(
        BuiltInReactionTable(), [](std::string_view) {},
        [&out](std::string_view, const ReactionRow& row) {
            if (row.stem == "end")
                return; // the table's end row has no media
            out.append(row.stem);
            out += '\t';
            out += std::to_string(row.frames);
            out += '\n';
        });
    if (!whole) {
        std::fputs("the compiled-in reaction table has a row without all its fields\n", stderr);
        return 1;
    }
    return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0
               ? 0
               : 1;
}
