#pragma once

#include <span>
#include <string_view>

// The reaction table: numbered text rows, read in id order. A group row starts with
// ":"; a reaction row is "name;stem;frames;details;"; the last row is the end row.
using ReactionTable = std::span<const std::string_view>;

inline constexpr int kFirstReactionRowId = 42000;

// The 39 rows compiled into the program, ids 42000 to 42038.
ReactionTable BuiltInReactionTable();
