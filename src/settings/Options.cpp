#include "settings/Options.h"

#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/ProcessEnd.h"
#include "platform/ReadNumber.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The reader has always taken lines in pieces of at most 499 bytes.
constexpr std::size_t kLineLimit = 499;
// The folders found on a first run are added to a file of settings; one larger than this
// is none the program wrote, and is not read whole to be rewritten: the folders are
// found again at the next start.
constexpr std::uint64_t kMostRewrittenBytes = 1 << 20;
constexpr std::string_view kSavedSeparator = " = ";

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

void TrimSpaces(std::string& text) {
    text.erase(0, std::min(text.find_first_not_of(' '), text.size()));
    text.erase(text.find_last_not_of(' ') + 1);
}

// One key of the file: how its value is stored when read and written when saved.
struct Key {
    std::string_view name;
    void (*store)(Options& options, const std::string& value);
    std::string (*write)(const Settings& settings);
    // A folder keeps the spaces inside its value: a folder name may hold them.
    bool isFolder = false;
};

template <FixedText<500> Settings::*folder, int Options::*found>
constexpr Key FolderKey(std::string_view name) {
    return {name,
            [](Options& options, const std::string& value) {
                options.*folder = value;
                options.*found = 1;
            },
            [](const Settings& settings) { return (settings.*folder).str(); }, true};
}

int Unchanged(int value) {
    return value;
}

template <int Settings::*member, int (*take)(int) = Unchanged>
constexpr Key NumberKey(std::string_view name) {
    return {name,
            [](Options& options, const std::string& value) {
                options.*member = take(ReadNumber(value));
            },
            [](const Settings& settings) { return std::to_string(settings.*member); }};
}

template <bool Settings::*member> constexpr Key FlagKey(std::string_view name) {
    return {name,
            [](Options& options, const std::string& value) {
                options.*member = ReadNumber(value) == 1;
            },
            [](const Settings& settings) { return std::string(settings.*member ? "1" : "0"); }};
}

int OneWhenPositive(int value) {
    return value >= 1 ? 1 : 0;
}

// Unlike the speed, checked at once.
int InterleaveOrZero(int value) {
    return InRange(value, 0, kMostInterleave) ? value : 0;
}

// In the order Save writes them.
constexpr Key kKeys[] = {
    FolderKey<&Settings::avi_path, &Options::aviPathFound>("avi_path"),
    FolderKey<&Settings::dib_path, &Options::dibPathFound>("dib_path"),
    FolderKey<&Settings::kvr_path, &Options::kvrPathFound>("kvr_path"),
    NumberKey<&Settings::rxngrpR>("rxngrpR"),
    NumberKey<&Settings::rxngrpG>("rxngrpG"),
    NumberKey<&Settings::rxngrpB>("rxngrpB"),
    FlagKey<&Settings::showGroupAndName>("showGroupAndName"),
    FlagKey<&Settings::showReaction>("showReaction"),
    FlagKey<&Settings::showMechanism>("showMechanism"),
    FlagKey<&Settings::showDetails>("showDetails"),
    NumberKey<&Settings::detR>("detR"),
    NumberKey<&Settings::detG>("detG"),
    NumberKey<&Settings::detB>("detB"),
    NumberKey<&Settings::detspeed>("detspeed"),
    NumberKey<&Settings::showRxnInColor, OneWhenPositive>("showRxnInColor"),
    NumberKey<&Settings::interleave, InterleaveOrZero>("interleave"),
    {"dScroll",
     [](Options& options, const std::string& value) {
         options.dScroll = !value.empty() && (value[0] == 'v' || value[0] == 'V') ? 'V' : 'H';
     },
     [](const Settings& settings) { return std::string(1, settings.dScroll); }},
};

static_assert(std::ranges::all_of(kKeys, [](const Key& key) {
    return !key.isFolder ||
           key.name.size() + kSavedSeparator.size() + Options::kMostFolderBytes == kLineLimit;
}));

const Key* FindKey(std::string_view name) {
    const auto known = std::ranges::find(kKeys, name, &Key::name);
    return known != std::end(kKeys) ? known : nullptr;
}

// A colour whose components are not all valid falls back to black as a whole.
void CheckColour(int& red, int& green, int& blue) {
    if (!InRange(red, 0, 255) || !InRange(green, 0, 255) || !InRange(blue, 0, 255))
        red = green = blue = 0;
}

// Whether the reader takes each of the lines whole, not in pieces.
bool ReadWhole(const std::vector<std::string>& lines) {
    return std::ranges::all_of(lines,
                               [](const std::string& line) { return line.size() <= kLineLimit; });
}

void ShowIniError(std::string_view text) {
    ShowMessageBox(nullptr, text, kIniName, MsgIcon::Error);
}

} // namespace

void RemoveWhiteSpace(std::string& text) {
    std::erase(text, ' ');
}

Options::Options(std::string startFolder) : startFolder(std::move(startFolder)) {
    const std::string iniPath = JoinPath(this->startFolder, kIniName);
    // The reader has always taken lines in pieces of at most 499 bytes.
    LineReader reader(iniPath, {.length = kLineLimit, .longer = LongLines::Split});
    for (std::string line; reader.Next(line);)
        if (!line.empty()) // an empty line holds no setting
            ReadLine(line);
    if (!reader.IsOpen() || reader.Failed()) {
        ShowMessageBox(nullptr, "Can't find " + std::string(kIniName), "Error", MsgIcon::Error);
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
    // Spaces are no part of a key, so the first "=" is the same with or without them.
    const std::size_t equals = line.find('=');
    std::string key = line.substr(0, equals);
    RemoveWhiteSpace(key);
    if (key.empty())
        return;
    if (equals == std::string::npos) {
        RemoveWhiteSpace(line);
        ReportLine(line, "Setting needs a value in file " + std::string(kIniName),
                   MsgIcon::Warning);
        return;
    }
    std::string value = line.substr(equals + 1);
    const Key* known = FindKey(key);
    if (known && known->isFolder)
        TrimSpaces(value);
    else
        RemoveWhiteSpace(value);
    if (known)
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
                       std::string(kIniName) +
                           " holds more lines that are not settings.  They are skipped.",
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

    const std::vector<std::string> lines = {"kvr_path=" + home, "avi_path=" + avi,
                                            "dib_path=" + dib};
    // A line the reader would take in pieces is not written: the next start finds the
    // folders again instead of reading a cut one. As before, a failed append goes
    // unreported: the folders are known for this run.
    std::optional<std::string> content;
    if (ReadWhole(lines) && (content = ReadFileBytes(iniPath, kMostRewrittenBytes))) {
        if (!content->empty() && content->back() != '\n')
            *content += "\r\n";
        *content += JoinLines(lines);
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
    if (!InRange(detspeed, kFastestDetSpeed, kSlowestDetSpeed))
        detspeed = kFastestDetSpeed;
}

void Options::Save() {
    std::vector<std::string> lines;
    for (const Key& key : kKeys)
        lines.push_back(std::string(key.name) + std::string(kSavedSeparator) + key.write(*this));
    // Only into the home folder itself, never into some other folder, never half written,
    // and never a line that the next start would read in pieces.
    if (!ReadWhole(lines) || !FolderExists(kvr_path) ||
        !WriteFileAtomically(JoinPath(kvr_path, kIniName), JoinLines(lines)))
        ShowMessageBox(nullptr, "Could not write to " + std::string(kIniName) + "!", "Error",
                       MsgIcon::None);
}
