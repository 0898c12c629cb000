#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

class LList;
class Options;
class QObject;

// USER.CFG in the home folder: named sets of chosen reactions, a name line ":name"
// followed by its reaction line "stem;stem;", at most 20 lines.
inline constexpr std::string_view kConfigFileName = "USER.CFG";
inline constexpr int kConfigLines = 20;

// The limit of a name the save and delete dialogs offer and the save dialog takes. It
// counts the terminator of the old fixed-size field: names of at most 34 characters.
inline constexpr int kConfigNameLimit = 35;

// The file as it is edited: one line per entry without its line end, "" for a free line.
using ConfigTable = std::array<std::string, kConfigLines>;

void Initialize(ConfigTable& table);

// Rewrites USER.CFG in one step with the non-empty lines in order, then the bytes the
// table was not read from. On failure shows "Error writing to file", leaves the file as
// it was and returns false.
bool WriteOut(const Options& options, const ConfigTable& table, std::string_view unread = {});

// Reads the first 20 non-empty lines, and gives what follows them as `unread`; a missing
// file leaves the table empty. False, with an empty table, when the file is there but
// cannot be read, or holds far more after those lines than configurations would.
bool ReadConfigTable(const Options& options, ConfigTable& table, std::string* unread = nullptr);

// The names the save and delete dialogs list: those of the first 20 lines that are
// shorter than `limit`.
std::vector<std::string> LoadUpCombo(const Options& options, int limit);

enum class SaveOutcome { Saved, NothingSelected, TableFull, WriteFailed };

// Saves the catalogue's chosen reactions under `name`; boxes are owned by `owner`.
SaveOutcome SaveConfig(const Options& options, const LList& ls, std::string_view name,
                       QObject* owner);

// Removes the configuration `name` (and rewrites the file even when it is not there).
// Saving and deleting hold the file's lock from reading it to writing it.
void DeleteConfig(const Options& options, std::string_view name, QObject* owner);

// Every name in the whole file, in file order, for the start-up chooser.
std::vector<std::string> ListConfigNames(const Options& options);

// Makes the reactions of configuration `name` the catalogue's selection. False when
// the load ended without changing anything.
bool LoadConfig(const Options& options, LList& ls, std::string_view name);
