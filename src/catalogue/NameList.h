#pragma once

#include <string>
#include <string_view>
#include <vector>

// The names of one of the catalogue's name lists, in which each name is followed by ";".
inline std::vector<std::string> ListedNames(std::string_view list) {
    std::vector<std::string> names;
    for (std::size_t end; (end = list.find(';')) != std::string_view::npos;
         list.remove_prefix(end + 1))
        names.emplace_back(list.substr(0, end));
    return names;
}
