#include "review/StudySettings.h"

#include "platform/Files.h"
#include "platform/MessageBox.h"

#include <unistd.h>

#include <charconv>

namespace {

template <typename Number>
bool ReadNumber(std::string_view text, Number low, Number high, Number& value) {
    Number read{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
    // Put this way round, a NaN (which from_chars reads) is out of every range.
    const bool inRange = read >= low && read <= high;
    if (error != std::errc() || end != text.data() + text.size() || !inRange)
        return false;
    value = read;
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
    damaged |= reader.Failed();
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
