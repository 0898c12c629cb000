#include "review/StudySettings.h"

#include "platform/Files.h"
#include "platform/MessageBox.h"

#include <charconv>

namespace {

template <typename Number>
bool ReadNumber(std::string_view text, Number low, Number high, Number& value) {
    Number read{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    if (error != std::errc() || end != text.data() + text.size() || read < low || read > high)
        return false;
    value = read;
    return true;
}

} // namespace

StudySettings ReadStudySettings(const std::string& path) {
    StudySettings settings;
    const auto lines = ReadLines(path);
    if (!lines)
        return settings;
    bool damaged = false;
    for (const std::string& line : *lines) {
        const std::size_t equals = line.find('=');
        const std::string_view key = std::string_view(line).substr(0, equals);
        const std::string_view value = equals == std::string::npos
                                           ? std::string_view()
                                           : std::string_view(line).substr(equals + 1);
        if (key == "retention")
            damaged |= !ReadNumber(value, StudySettings::kLowestRetention,
                                   StudySettings::kHighestRetention, settings.desiredRetention);
        else if (key == "newPerDay")
            damaged |= !ReadNumber(value, 0, StudySettings::kMostNewPerDay, settings.newPerDay);
        else if (int on = 0; key == "predictProduct") {
            damaged |= !ReadNumber(value, 0, 1, on);
            settings.predictProduct = on == 1;
        } else if (!line.empty())
            damaged = true;
    }
    if (damaged)
        ShowMessageBox(nullptr,
                       "kalv_study.ini holds a setting that cannot be read. The default is "
                       "used in its place.",
                       "Study settings", MsgIcon::Warning);
    return settings;
}

bool WriteStudySettings(const std::string& path, const StudySettings& settings) {
    // Not printf: the locale could write a decimal comma.
    char retention[32];
    const auto written = std::to_chars(retention, retention + sizeof retention,
                                       settings.desiredRetention, std::chars_format::fixed, 2);
    return WriteFileAtomically(
        path, JoinLines({"retention=" + std::string(retention, written.ptr),
                         "newPerDay=" + std::to_string(settings.newPerDay),
                         std::string("predictProduct=") + (settings.predictProduct ? "1" : "0")}));
}
