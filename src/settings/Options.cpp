#include "settings/Options.h"

#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/ProcessEnd.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view kIniName = "kalvenor.ini";
constexpr std::size_t kLineLimit = 499;

// Moves the bytes that are not spaces to the front, in order; returns how many there are.
std::size_t CompactSpaces(char* text, std::size_t length) {
    return static_cast<std::size_t>(std::remove(text, text + length, ' ') - text);
}

// Read as atoi reads (leading white space, optional sign, digits up to the first
// non-digit), but clamped to int where atoi would overflow.
int ReadNumber(const std::string& value) {
    const long number = std::strtol(value.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(number, INT_MIN, INT_MAX));
}

template <FixedText<500> Options::*folder, int Options::*found>
void StoreFolder(Options& options, const std::string& value) {
    options.*folder = value;
    options.*found = 1;
}

template <int Options::*member> void StoreNumber(Options& options, const std::string& value) {
    options.*member = ReadNumber(value);
}

template <bool Options::*member> void StoreFlag(Options& options, const std::string& value) {
    options.*member = ReadNumber(value) == 1;
}

struct Key {
    std::string_view name;
    void (*store)(Options& options, const std::string& value);
};

constexpr Key kKeys[] = {
    {"avi_path", StoreFolder<&Options::avi_path, &Options::aviPathFound>},
    {"dib_path", StoreFolder<&Options::dib_path, &Options::dibPathFound>},
    {"kvr_path", StoreFolder<&Options::kvr_path, &Options::kvrPathFound>},
    {"rxngrpR", StoreNumber<&Options::rxngrpR>},
    {"rxngrpG", StoreNumber<&Options::rxngrpG>},
    {"rxngrpB", StoreNumber<&Options::rxngrpB>},
    {"detR", StoreNumber<&Options::detR>},
    {"detG", StoreNumber<&Options::detG>},
    {"detB", StoreNumber<&Options::detB>},
    {"detspeed", StoreNumber<&Options::detspeed>},
    {"showGroupAndName", StoreFlag<&Options::showGroupAndName>},
    {"showReaction", StoreFlag<&Options::showReaction>},
    {"showMechanism", StoreFlag<&Options::showMechanism>},
    {"showDetails", StoreFlag<&Options::showDetails>},
    {"showRxnInColor",
     [](Options& options, const std::string& value) {
         options.showRxnInColor = ReadNumber(value) >= 1 ? 1 : 0;
     }},
    {"dScroll",
     [](Options& options, const std::string& value) {
         options.dScroll = !value.empty() && (value[0] == 'v' || value[0] == 'V') ? 'V' : 'H';
     }},
    {"interleave",
     [](Options& options, const std::string& value) {
         const int interleave = ReadNumber(value);
         options.interleave = interleave < 0 || interleave > 5 ? 0 : interleave;
     }},
};

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

// A colour whose components are not all valid falls back to black as a whole.
void CheckColour(int& red, int& green, int& blue) {
    if (!InRange(red, 0, 255) || !InRange(green, 0, 255) || !InRange(blue, 0, 255))
        red = green = blue = 0;
}

void ShowIniError(std::string_view text) {
    ShowMessageBox(nullptr, text, kIniName, MsgIcon::Error);
}

} // namespace

void RemoveWhiteSpace(char* text) {
    text[CompactSpaces(text, std::strlen(text))] = '\0';
}

void RemoveWhiteSpace(std::string& text) {
    text.resize(CompactSpaces(text.data(), text.size()));
}

Options::Options(std::string startFolder) : startFolder(std::move(startFolder)) {
    const std::string iniPath = JoinPath(this->startFolder, kIniName);
    // The reader has always taken lines in pieces of at most 499 bytes.
    LineReader reader(iniPath, kLineLimit);
    for (std::string line; reader.Next(line);)
        ReadLine(line);
    if (!reader.IsOpen() || reader.Failed()) {
        ShowMessageBox(nullptr, "Can't find kalvenor.ini", "Error", MsgIcon::Error);
        EndProcess(kFatalExitStatus);
    }

    if (!aviPathFound && !dibPathFound && !kvrPathFound)
        DiscoverFolders(iniPath);
    ReportMissingFolder();
    CheckRanges();
}

void Options::ReadLine(std::string line) {
    // Lines are the program's texts: a NUL byte ends one, as it always did.
    line.resize(std::strlen(line.c_str()));
    RemoveWhiteSpace(line);
    const std::size_t equals = line.find('=');
    const std::string key = line.substr(0, equals);
    if (key.empty())
        return;
    if (equals == std::string::npos) {
        ReportLine(line, "Setting needs a value in file kalvenor.ini", MsgIcon::Warning);
        return;
    }
    const std::string value = line.substr(equals + 1);
    const auto known = std::find_if(std::begin(kKeys), std::end(kKeys),
                                    [&](const Key& entry) { return entry.name == key; });
    if (known != std::end(kKeys))
        known->store(*this, value);
    else if (!value.empty())
        ReportLine(key, "Unknown setting", MsgIcon::None);
}

void Options::ReportLine(std::string_view text, std::string_view caption, MsgIcon icon) {
    // A damaged or foreign file can hold a million such lines: a box each would keep the
    // student clicking for hours before the program starts.
    constexpr int kMostLinesReported = 10;
    ++linesReported;
    if (linesReported <= kMostLinesReported)
        ShowMessageBox(nullptr, text, caption, icon);
    else if (linesReported == kMostLinesReported + 1)
        ShowMessageBox(nullptr,
                       "kalvenor.ini holds more lines that are not settings.  They are skipped.",
                       kIniName, MsgIcon::Warning);
}

void Options::DiscoverFolders(const std::string& iniPath) {
    const std::string& home = startFolder;
    const std::string dib = JoinPath(home, "dib");
    const std::string avi = JoinPath(home, "avi");
    if (!FolderExists(dib) || !FolderExists(avi)) {
        ShowIniError("Error setting file directories.");
        return;
    }
    avi_path = avi;
    dib_path = dib;
    kvr_path = home;

    // As before, a failed append goes unreported: the folders are known for this run.
    if (std::optional<std::string> content = ReadFileBytes(iniPath)) {
        if (!content->empty() && content->back() != '\n')
            *content += "\r\n";
        *content += JoinLines({"kvr_path=" + home, "avi_path=" + avi, "dib_path=" + dib});
        WriteFileAtomically(iniPath, *content);
    }

    aviPathFound = dibPathFound = kvrPathFound = 1;
}

void Options::ReportMissingFolder() const {
    if (!aviPathFound)
        ShowIniError("Couldn't find a specified location for avi files.");
    else if (!dibPathFound)
        ShowIniError("Couldn't find a specified location for dib files.");
    else if (!kvrPathFound)
        ShowIniError("Couldn't find a home path for Kalvenor.");
}

void Options::CheckRanges() {
    CheckColour(rxngrpR, rxngrpG, rxngrpB);
    CheckColour(detR, detG, detB);
    if (!InRange(detspeed, 1, 5))
        detspeed = 1;
}

void Options::Save() {
    const auto number = [](int value) { return std::to_string(value); };
    const auto flag = [](bool value) { return std::string(value ? "1" : "0"); };
    const std::vector<std::string> lines = {
        "avi_path = " + avi_path.str(),
        "dib_path = " + dib_path.str(),
        "kvr_path = " + kvr_path.str(),
        "rxngrpR = " + number(rxngrpR),
        "rxngrpG = " + number(rxngrpG),
        "rxngrpB = " + number(rxngrpB),
        "showGroupAndName = " + flag(showGroupAndName),
        "showReaction = " + flag(showReaction),
        "showMechanism = " + flag(showMechanism),
        "showDetails = " + flag(showDetails),
        "detR = " + number(detR),
        "detG = " + number(detG),
        "detB = " + number(detB),
        "detspeed = " + number(detspeed),
        "showRxnInColor = " + number(showRxnInColor),
        "interleave = " + number(interleave),
        "dScroll = " + std::string(1, dScroll),
    };
    // Only into the home folder itself, never into some other folder, and never half
    // written.
    if (!FolderExists(kvr_path) ||
        !WriteFileAtomically(JoinPath(kvr_path, kIniName), JoinLines(lines)))
        ShowMessageBox(nullptr, "Could not write to kalvenor.ini!", "Error", MsgIcon::None);
}
