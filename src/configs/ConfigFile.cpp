#include "configs/ConfigFile.h"

#include "catalogue/LList.h"
#include "catalogue/NameList.h"
#include "platform/Files.h"
#include "platform/FixedText.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "platform/TextCompare.h"
#include "settings/Options.h"

#include <algorithm>
#include <optional>

namespace {

// A reader takes at most this many characters as one line; the rest of a longer line
// is read as the following line.
constexpr std::size_t kReadLineLength = 4998;
constexpr LineLimits kReadLines{.length = kReadLineLength, .longer = LongLines::Split};
// The lines past the twenty are kept through a rewrite; far more than a student's
// configurations, a file that is no configuration file is not rewritten.
constexpr std::uint64_t kMostUnreadBytes = std::uint64_t{16} << 20;
// A table line is a buffer of 5000 bytes.
constexpr std::size_t kTableLineLength = 4999;
// The gathered reaction text of a load stays below this length.
constexpr std::size_t kGatheredLength = 5000;

std::string ConfigPath(const Options& options) {
    return JoinPath(options.kvr_path.view(), kConfigFileName);
}

LineReader ConfigLines(const Options& options) {
    return LineReader(ConfigPath(options), kReadLines);
}

void NoticeUnreadLines() {
    ShowMessageBox(nullptr,
                   "Max number of lines allowed in config file is 20.  Following lines were not "
                   "read.",
                   "Notice", MsgIcon::Information);
}

bool IsNameLine(std::string_view line) {
    return !line.empty() && line.front() == ':';
}

bool IsNameLineOf(std::string_view line, std::string_view name) {
    return IsNameLine(line) && SameText(line.substr(1), name);
}

// Index of the first line naming `name`, or `count` when there is none.
template <typename Lines> std::size_t FindNameLine(const Lines& lines, std::string_view name) {
    std::size_t at = 0;
    while (at < lines.size() && !IsNameLineOf(lines[at], name))
        ++at;
    return at;
}

// The table holds its lines from 0 on without gaps, so the first free line is the count.
int HeldLines(const ConfigTable& table) {
    int held = 0;
    while (held < kConfigLines && !table[held].empty())
        ++held;
    return held;
}

void ReportWriteFailure(std::string_view text = "Error writing to file") {
    ShowMessageBox(nullptr, text, "Oops!", MsgIcon::Warning);
}

// False, with the reason shown, when the file may not be read and rewritten now.
bool MayRewrite(const FileLock& lock) {
    if (lock.Held())
        return true;
    if (lock.Busy())
        ReportWriteFailure(lock.BusyMessage());
    else
        ReportWriteFailure();
    return false;
}

} // namespace

void Initialize(ConfigTable& table) {
    table.fill(std::string());
}

bool WriteOut(const Options& options, const ConfigTable& table, std::string_view unread) {
    std::vector<std::string> lines;
    for (const std::string& line : table)
        if (!line.empty())
            lines.push_back(line);
    if (WriteFileAtomically(ConfigPath(options), {JoinLines(lines), unread}))
        return true;
    ReportWriteFailure();
    return false;
}

bool ReadConfigTable(const Options& options, ConfigTable& table, std::string* unread) {
    Initialize(table);
    const std::string path = ConfigPath(options);
    LineReader reader(path, kReadLines);
    if (!reader.IsOpen())
        return !FileExists(path);
    int held = 0;
    // An empty line does not advance, so the next line overwrites it.
    while (held < kConfigLines && reader.Next(table[held]))
        if (!table[held].empty())
            ++held;
    const std::optional<std::string> rest = reader.Rest(kMostUnreadBytes);
    if (!rest) {
        Initialize(table);
        return false;
    }
    if (!rest->empty())
        NoticeUnreadLines();
    if (unread)
        *unread = *rest;
    return true;
}

std::vector<std::string> LoadUpCombo(const Options& options, int limit) {
    std::vector<std::string> names;
    LineReader reader = ConfigLines(options);
    std::string line;
    // Here blank lines count towards the 20.
    for (int i = 0; i < kConfigLines && reader.Next(line); ++i)
        // Measured in characters as shown, the way the dialogs' name field counts them.
        if (IsNameLine(line) && DecodeText(std::string_view(line).substr(1)).size() < limit)
            names.push_back(line.substr(1));
    if (reader.Next(line))
        NoticeUnreadLines();
    return names;
}

SaveOutcome SaveConfig(const Options& options, const LList& ls, std::string_view name,
                       QObject* owner) {
    const FileLock lock(ConfigPath(options));
    if (!MayRewrite(lock))
        return SaveOutcome::WriteFailed;
    ConfigTable table;
    std::string unread;
    // A file that cannot be read is never replaced: its configurations would be lost.
    if (!ReadConfigTable(options, table, &unread)) {
        ReportWriteFailure();
        return SaveOutcome::WriteFailed;
    }
    const int held = HeldLines(table);
    const int found = static_cast<int>(FindNameLine(table, name));
    const bool hasReactionLine = found + 1 < held && !IsNameLine(table[found + 1]);

    // A new configuration needs two free lines; a name line without its reaction line
    // (a file not written by this program) gets one inserted right after it, so that no
    // second line of the same name is added and no other configuration is touched.
    if (!hasReactionLine) {
        const int needed = found < kConfigLines ? 1 : 2;
        if (held + needed > kConfigLines) {
            ShowMessageBox(owner, "Too many entries in user.cfg.  Configuration not saved",
                           "Notice", MsgIcon::Information);
            return SaveOutcome::TableFull;
        }
    }

    // A catalogue holds at most 75 stems of 8 characters, so this always fits a line.
    std::string stems = ls.ReturnStringOfSelectedFilenames();
    if (stems.empty()) {
        ShowMessageBox(owner, "Nothing to save, as no reactions are currently selected",
                       "Attention", MsgIcon::Warning);
        return SaveOutcome::NothingSelected;
    }

    if (hasReactionLine) {
        table[found + 1] = std::move(stems);
    } else if (found < kConfigLines) {
        std::move_backward(table.begin() + found + 1, table.begin() + held,
                           table.begin() + held + 1);
        table[found + 1] = std::move(stems);
    } else {
        const std::string nameLine = ":" + std::string(name);
        table[held] = nameLine.substr(0, CutLength(nameLine, kTableLineLength));
        table[held + 1] = std::move(stems);
    }
    return WriteOut(options, table, unread) ? SaveOutcome::Saved : SaveOutcome::WriteFailed;
}

void DeleteConfig(const Options& options, std::string_view name, QObject* owner) {
    const FileLock lock(ConfigPath(options));
    if (!MayRewrite(lock))
        return;
    ConfigTable table;
    std::string unread;
    if (!ReadConfigTable(options, table, &unread)) {
        ReportWriteFailure();
        return;
    }
    const std::size_t found = FindNameLine(table, name);
    if (found < table.size()) {
        table[found].clear();
        if (found + 1 == table.size() || IsNameLine(table[found + 1]))
            ShowMessageBox(
                owner, std::string(kConfigFileName) + " is corrupt.  Cannot read in configuration.",
                "Error", MsgIcon::Warning);
        else
            table[found + 1].clear();
    }
    // Also when the name is not there: the file is rewritten without its blank lines.
    WriteOut(options, table, unread);
}

std::vector<std::string> ListConfigNames(const Options& options) {
    std::vector<std::string> names;
    LineReader reader = ConfigLines(options);
    for (std::string line; reader.Next(line);)
        if (IsNameLine(line))
            names.push_back(line.substr(1));
    return names;
}

bool LoadConfig(const Options& options, LList& ls, std::string_view name) {
    LineReader reader = ConfigLines(options);
    if (!reader.IsOpen())
        return false;
    std::string line;
    while (reader.Next(line) && !IsNameLineOf(line, name)) {
    }
    std::string gathered;
    while (reader.Next(line) && !IsNameLine(line))
        // A line that would make the text too long is passed over; a shorter one may fit.
        if (gathered.size() + line.size() < kGatheredLength)
            gathered += line;
    // Also for a name that is gone or whose name line is the last line: deselecting
    // everything then would leave the student without any reaction.
    if (gathered.empty()) {
        ShowMessageBox(nullptr, "Nothing selected in configuration", "Error", MsgIcon::None);
        return false;
    }
    ls.DeSelectAll();
    // Unlike the catalogue's own lists, the last stem of a configuration may lack its ";"
    // (the lines are joined as they stand in the file), and empty stems are passed over.
    gathered += ';';
    for (const std::string& stem : ListedNames(gathered))
        if (!stem.empty())
            ls.ChooseNode(stem);
    return true;
}
