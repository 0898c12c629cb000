#pragma once

#include "resources/ReactionTable.h"

#include <functional>
#include <string_view>

// One reaction row split into its fields, as views into the row.
struct ReactionRow {
    std::string_view name;
    std::string_view stem;
    int frames = 0; // as atoi reads it
    std::string_view details;
};

// A row is cut to this many bytes before it is split.
inline constexpr std::size_t kMaxRowLength = 4998;

// Splits a reaction row at ";" the way a tokenizer that skips delimiters does: empty
// fields do not count and the last ";" may be missing. False when a field is missing.
bool SplitReactionRow(std::string_view row, ReactionRow& fields);

// Walks the table in id order, tracking the group of the rows read so far (empty before
// the first group row, cut at its first line feed). Calls `onGroup` for each group row
// and `onReaction` with the current group for each reaction row, the end row included.
// Returns false at the first reaction row that lacks a field.
bool WalkReactionTable(
    ReactionTable table, const std::function<void(std::string_view group)>& onGroup,
    const std::function<void(std::string_view group, const ReactionRow&)>& onReaction);
