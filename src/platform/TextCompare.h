#pragma once

#include <string>
#include <string_view>
#include <vector>

// Locale-aware comparison of the program's texts; only the sign of the result counts.
// CompareText is case-sensitive and returns 0 only for identical bytes, so it serves
// for equality as well as for sorting.
int CompareText(std::string_view a, std::string_view b);
// CompareText(a, b) == 0 exactly when the bytes are equal, so this is the same test
// without the collator's cost.
inline bool SameText(std::string_view a, std::string_view b) {
    return a == b;
}

// The list boxes' order "without regard to case".
int CompareTextNoCase(std::string_view a, std::string_view b);

// Sorts by CompareTextNoCase; texts that compare equal keep their order. Each text is
// decoded once rather than at every comparison.
void StableSortNoCase(std::vector<std::string>& texts);
