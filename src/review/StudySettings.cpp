#include "review/StudySettings.h"

#include "platform/Files.h"
#include "platform/MessageBox.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <variant>

namespace {

// Exactly a number of the member's type, nothing before or after it.
template <typename Number> bool ReadValue(std::string_view text, Number& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// A switch is kept as 1 or 0.
bool ReadValue(std::string_view text, bool& value) {
    int number = 0;
    if (!ReadValue(text, number) || (number != 0 && number != 1))
        return false;
    value = number == 1;
    return true;
}

// Not printf: the locale could write a decimal comma.
std::string WriteValue(double value) {
    char text[32];
    const auto written =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return std::string(text, written.ptr);
}

std::string WriteValue(int value) {
    return std::to_string(value);
}

// One key of the file and the setting it holds; the setting's range is StudySettings::Valid.
struct Key {
    std::string_view name;
    std::variant<double StudySettings::*, int StudySettings::*, bool StudySettings::*> member;
};

// In the order the file is written.
constexpr Key kKeys[] = {
    {"retention", &StudySettings::desiredRetention},
    {"newPerDay", &StudySettings::newPerDay},
    {"predictProduct", &StudySettings::predictProduct},
};

// Takes `text` as the key's value when it is one and leaves `settings` valid.
bool ReadKey(const Key& key, std::string_view text, StudySettings& settings) {
    StudySettings read = settings;
    const bool isValue =
        std::visit([&](auto member) { return ReadValue(text, read.*member); }, key.member);
    if (!isValue || !read.Valid())
        return false;
    settings = read;
    return true;
}

} // namespace

StudySettings ReadStudySettings(const std::string& path) {
    StudySettings settings;
    LineReader reader(path);
    // A name that is there but no file that can be read is as damaged as a bad value.
    if (!reader.IsOpen() && access(path.c_str(), F_OK) != 0)
        return settings;
    bool damaged = !reader.IsOpen();
    for (std::string line; reader.Next(line);) {
        const std::size_t equals = line.find('=');
        const std::string_view name = std::string_view(line).substr(0, equals);
        const std::string_view value = equals == std::string::npos
                                           ? std::string_view()
                                           : std::string_view(line).substr(equals + 1);
        const auto key = std::ranges::find(kKeys, name, &Key::name);
        if (key != std::end(kKeys))
            damaged |= !ReadKey(*key, value, settings);
        else if (!line.empty())
            damaged = true;
    }
    damaged |= reader.Failed();
    if (damaged)
        ShowMessageBox(nullptr,
                       std::string(kStudySettingsName) +
                           " holds a setting that cannot be read. The default is used in its "
                           "place.",
                       "Study settings", MsgIcon::Warning);
    return settings;
}

bool WriteStudySettings(const std::string& path, const StudySettings& settings) {
    std::vector<std::string> lines;
    for (const Key& key : kKeys)
        lines.push_back(
            std::string(key.name) + '=' +
            std::visit([&](auto member) { return WriteValue(settings.*member); }, key.member));
    return WriteFileAtomically(path, JoinLines(lines));
}
