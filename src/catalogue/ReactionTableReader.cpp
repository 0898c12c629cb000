/*
 * Turns the rows of the reaction table into callbacks: a row starting with ":" sets the current
 * group, and other rows are split by taking tokens off the front one after another.
 */
#include "catalogue/ReactionTableReader.h"

#include "platform/FixedText.h"
#include "platform/ReadNumber.h"

#include <string>

namespace {

std::string_view NextToken(std::string_view& rest) {
    const std::size_t start = rest.find_first_not_of(';');
    if (start == std::string_view::npos) {
        rest = {};
        return {};
    }
    rest.remove_prefix(start);
    const std::size_t end = rest.find(';');
    const std::string_view token = rest.substr(0, end);
    // Without a ";" the token took everything; end + 1 would then wrap to 0 and the same token
    // would be read again.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    return token;
}

} // namespace

bool SplitReactionRow(std::string_view row, ReactionRow& fields) {
    std::string_view rest = row;
    fields.name = NextToken(rest);
    fields.stem = NextToken(rest);
    const std::string_view frames = NextToken(rest);
    fields.details = NextToken(rest);
    // Tokens run out from the end, so an empty last field shows that at least one of the four is
    // missing.
    if (fields.details.empty())
        return false;
    fields.frames = ReadNumber(frames);
    return true;
}

bool WalkReactionTable(
    ReactionTable table, const std::function<void(std::string_view group)>& onGroup,
    const std::function<void(std::string_view group, const ReactionRow&)>& onReaction) {
    // Callbacks get a view into this buffer, which the next group row overwrites, so they must
    // copy a name they keep.
    FixedText<50> currGroup;
    for (std::string_view row : table) {
        row = row.substr(0, CutLength(row, kMaxRowLength));
        if (row.starts_with(':')) {
            currGroup = row.substr(1);
            currGroup = currGroup.view().substr(0, currGroup.view().find('\n'));
            onGroup(currGroup.view());
            continue;
        }
        ReactionRow fields;
        if (!SplitReactionRow(row, fields))
            return false;
        onReaction(currGroup.view(), fields);
    }
    return true;
}
