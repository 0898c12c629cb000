// The edits file kalv_ext.tpl and the session edits of the modify dialog.

#include "catalogue/LList.h"

#include "catalogue/ReactionTableReader.h"
#include "platform/Files.h"
#include "platform/TextCompare.h"
#include "settings/Options.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Other stands for a key that is not recognised; reading the file passes over such a line.
enum class EditKey { RxnName, GroupName, Details, Other };

// One line of the edits file in the shape stem:key=value.
struct EditEntry {
    std::string stem;
    EditKey key = EditKey::Other;
    // Points into the parsed line, so an entry must not be used after that line changes or goes
    // away.
    std::string_view value;
};

EditKey KeyOf(std::string_view key) {
    if (SameText(key, "RxnName"))
        return EditKey::RxnName;
    if (SameText(key, "GroupName"))
        return EditKey::GroupName;
    if (SameText(key, "Details"))
        return EditKey::Details;
    return EditKey::Other;
}

// Every reader and writer of the file takes its lines apart here. The first ":" and the
// first "=" separate the parts, so a value may hold both; a line with its first "=" before
// its first ":" has no key and is no entry.
std::optional<EditEntry> ParseEditLine(std::string_view line) {
    // For "ah_acbas: RxnName = A:b=c" the stem is "ah_acbas", the key "RxnName" and the value
    // "A:b=c": white space is taken out of the stem and the key, but the value loses just its
    // leading spaces.
    const std::size_t colon = line.find(':');
    const std::size_t equals = line.find('=');
    if (colon == std::string_view::npos || equals == std::string_view::npos || equals < colon)
        return std::nullopt;
    EditEntry entry;
    entry.stem = line.substr(0, colon);
    RemoveWhiteSpace(entry.stem);
    std::string key(line.substr(colon + 1, equals - colon - 1));
    RemoveWhiteSpace(key);
    entry.key = KeyOf(key);
    entry.value = line.substr(equals + 1);
    // For an empty or all-space value find_first_not_of gives npos; the minimum keeps the cut
    // within the view and leaves an empty value.
    entry.value.remove_prefix(std::min(entry.value.find_first_not_of(' '), entry.value.size()));
    return entry;
}

// A name, a group and details, cut to the widths of a reaction's fields.
struct Texts {
    // The types come from Node so that a text too long for its field is compared in the form in
    // which it would be stored.
    decltype(Node::rxnName) name;
    decltype(Node::groupName) group;
    decltype(Node::details) details;
};

// An edit counts as complete when all three session fields are filled. If one of the texts stored
// was empty, this is false while HasAnySessionField is still true.
bool HasSessionEdit(const Node& p) {
    return !p.extRxnName.empty() && !p.extGroupName.empty() && !p.extDetails.empty();
}

bool HasAnySessionField(const Node& p) {
    return !p.extRxnName.empty() || !p.extGroupName.empty() || !p.extDetails.empty();
}

void ClearSession(Node& p) {
    p.extRxnName.clear();
    p.extGroupName.clear();
    p.extDetails.clear();
}

// Leaves the session fields alone; callers that go back to the table's texts clear them
// separately.
void SetCommitted(Node& p, const Texts& texts) {
    p.rxnName = texts.name;
    p.groupName = texts.group;
    p.details = texts.details;
}

// Works for a reaction's committed texts and for its template entry alike.
template <class Record>
bool Differs(const Record& r, std::string_view group, std::string_view name,
             std::string_view details) {
    return !SameText(r.groupName, group) || !SameText(r.rxnName, name) ||
           !SameText(r.details, details);
}

// True when an earlier edit was committed or a session field is waiting, even if that field equals
// the table's text.
bool TemplateChanged(const Node& p, const TemplateEntry& entry) {
    return Differs(p, entry.groupName, entry.rxnName, entry.details) || HasAnySessionField(p);
}

// A reaction shown in the editor under its session name and group.
Node* FindBySession(ReactionRange reactions, std::string_view name, std::string_view group) {
    for (Node& p : reactions)
        if (HasSessionEdit(p) && SameText(p.extRxnName, name) && SameText(p.extGroupName, group))
            return &p;
    return nullptr;
}

// The reaction the editor lists under this name: session values first, then committed ones.
Node* FindByListedName(ReactionRange reactions, std::string_view name, std::string_view group) {
    // The whole list is searched for a session match before any committed text is tried, so a
    // reaction renamed to this name in the session wins over one that has it as its committed
    // name, wherever they stand.
    Node* p = FindBySession(reactions, name, group);
    return p ? p : FindByNameAndGroup(reactions, name, group);
}

// The table's reaction rows (the end row included) with their stems and texts taken
// exactly as loading takes them.
void ForEachTableRow(ReactionTable table,
                     const std::function<void(std::string_view stem, const Texts&)>& onRow) {
    // The result of the walk is not needed: Load has walked the same table and ends the process if
    // it is damaged.
    WalkReactionTable(
        table, [](std::string_view) {},
        [&](std::string_view group, const ReactionRow& row) {
            const decltype(Node::fileName) stem(row.stem);
            onRow(stem, Texts{row.name, group, row.details});
        });
}

// The lines of the file that `keep` keeps, read one at a time, each ended as the program
// ends lines; held as one text, as a file of many short lines would cost far more as
// strings. Blank lines carry nothing and are not kept. A missing file reads as empty; one
// that is there but cannot be read gives nothing, so that no rewrite drops its lines.
std::optional<std::string> KeptLines(const std::string& path,
                                     const std::function<bool(std::string_view line)>& keep) {
    LineReader reader(path);
    if (!reader.IsOpen())
        return FileExists(path) ? std::nullopt : std::optional(std::string());
    std::string kept;
    for (std::string line; reader.Next(line);)
        if (!line.empty() && keep(line))
            kept.append(line).append("\r\n");
    if (reader.Failed())
        return std::nullopt;
    return kept;
}

// Whether an old entry of reaction p survives the rewrite: no session value replaces it.
// An entry with a key the program does not know is not its to replace.
bool KeepsOldLine(const Node& p, EditKey key) {
    switch (key) {
    case EditKey::RxnName:
        return p.extRxnName.empty();
    case EditKey::GroupName:
        return p.extGroupName.empty();
    case EditKey::Details:
        return p.extDetails.empty();
    case EditKey::Other:
        break;
    }
    return true;
}

} // namespace

void LList::ReadInKvr32Ext() {
    // A line cut at the reader's limit, far past the longest field, reads as it would whole.
    LineReader reader(JoinPath(options.kvr_path, kEditsFileName), {.longer = LongLines::Cut});
    for (std::string line; reader.Next(line);) {
        const auto entry = ParseEditLine(line);
        Node* p = entry ? FindByStem(entry->stem) : nullptr;
        if (p == nullptr)
            continue;
        switch (entry->key) {
        case EditKey::RxnName: {
            const decltype(Node::rxnName) name(entry->value);
            if (!SameNameAndGroupDup(p->fileName, name, p->groupName))
                p->rxnName = name;
            break;
        }
        case EditKey::GroupName: {
            const decltype(Node::groupName) group(entry->value);
            if (!SameNameAndGroupDup(p->fileName, p->rxnName, group))
                p->groupName = group;
            break;
        }
        case EditKey::Details:
            p->details = entry->value;
            break;
        case EditKey::Other:
            break;
        }
    }
}

bool LList::WriteChangesToKvr32Ext() {
    bool edited = false;
    for (Node& p : Reactions()) {
        if (SameText(p.rxnName, p.extRxnName))
            p.extRxnName.clear();
        if (SameText(p.groupName, p.extGroupName))
            p.extGroupName.clear();
        if (SameText(p.details, p.extDetails))
            p.extDetails.clear();
        edited |= !p.extRxnName.empty() || !p.extGroupName.empty() || !p.extDetails.empty();
    }
    // Closing the dialog without an edit leaves the file as it is.
    if (!edited)
        return true;

    const std::string path = JoinPath(options.kvr_path, kEditsFileName);
    const FileLock lock(path);
    // Lines that are no entry or name a stem this catalogue lacks (a teacher's notes, a
    // later catalogue's reactions) are kept as they are.
    const auto old = KeptLines(path, [this](std::string_view line) {
        const auto entry = ParseEditLine(line);
        const Node* p = entry ? FindByStem(entry->stem) : nullptr;
        return p == nullptr || KeepsOldLine(*p, entry->key);
    });
    std::vector<std::string> lines;

    for (Node& p : Reactions()) {
        const auto commit = [&](auto& committed, const auto& session, std::string_view key) {
            if (session.empty())
                return;
            lines.push_back(p.fileName.str().append(":").append(key).append("=").append(session));
            committed = session;
        };
        commit(p.rxnName, p.extRxnName, "RxnName");
        commit(p.groupName, p.extGroupName, "GroupName");
        commit(p.details, p.extDetails, "Details");
    }
    WipeAllExt();

    // The edits are committed in memory either way; false tells the caller that the
    // file still holds what it held before.
    return lock.Held() && old && WriteFileAtomically(path, {*old, JoinLines(lines)});
}

// Stores the editor's texts as a session edit of the reaction listed under `name` and `group`; no
// file is touched. False means that nothing was stored, because the reaction is unknown or the
// texts bring no change.
bool LList::WriteOutExts(std::string_view name, std::string_view group, std::string_view newName,
                         std::string_view newGroup, std::string_view newDetails) {
    const Texts wanted{newName, newGroup, newDetails};
    Node* p = FindBySession(Reactions(), name, group);
    if (p != nullptr) {
        // A reaction with a session edit is compared with that edit, not with its committed texts.
        // Typing the committed texts again is therefore stored as an edit too, and
        // WriteChangesToKvr32Ext drops it later.
        if (SameText(p->extRxnName, wanted.name) && SameText(p->extGroupName, wanted.group) &&
            SameText(p->extDetails, wanted.details))
            return false;
    } else {
        p = FindByNameAndGroup(Reactions(), name, group);
        if (p == nullptr || !Differs(*p, wanted.group, wanted.name, wanted.details))
            return false;
    }
    p->extRxnName = wanted.name;
    p->extGroupName = wanted.group;
    p->extDetails = wanted.details;
    return true;
}

// Null when no reaction is listed under this name and group; otherwise the text belongs to the
// node.
const char* LList::ExtGetFilename(std::string_view name, std::string_view group) const {
    const Node* p = FindByListedName(Reactions(), name, group);
    return p ? p->fileName.c_str() : nullptr;
}

// Whether another reaction is shown under this name and group. A complete session edit hides the
// committed texts: once "Acid" is edited to "Base", "Acid" is free for others and "Base" is taken.
// The reaction with `stem` is left out, so it cannot clash with itself.
bool LList::SameNameAndGroupDup(std::string_view stem, std::string_view name,
                                std::string_view group) const {
    for (const Node& p : Reactions()) {
        const bool edited = HasSessionEdit(p);
        if (!SameText(p.fileName, stem) && SameText(edited ? p.extRxnName : p.rxnName, name) &&
            SameText(edited ? p.extGroupName : p.groupName, group))
            return true;
    }
    return false;
}

void LList::WipeAllExt() {
    for (Node& p : Reactions())
        ClearSession(p);
}

LList::WipeResult LList::WipeCurrentExt(std::string_view name, std::string_view group,
                                        std::string& outName, std::string& outGroup) {
    if (Node* p = FindBySession(Reactions(), name, group)) {
        // Going back to the committed texts must not make two reactions look alike.
        if (SameNameAndGroupDup(p->fileName, p->rxnName, p->groupName)) {
            outName = p->rxnName.str();
            outGroup = p->groupName.str();
            return {WipeResult::Clashes};
        }
        ClearSession(*p);
        return {WipeResult::Wiped, p->fileName.c_str()};
    }
    if (Node* p = FindByNameAndGroup(Reactions(), name, group)) {
        ClearSession(*p);
        return {WipeResult::Wiped, p->fileName.c_str()};
    }
    return {WipeResult::NotFound};
}

// True when the reaction has a complete session edit or the passed texts differ from its committed
// ones. Here and in the three members below the group comes before the name, the reverse of the
// other members; both are string_views, so the compiler does not notice a swap.
bool LList::ExtSessionModifications(std::string_view stem, std::string_view group,
                                    std::string_view name, std::string_view details) const {
    const Node* p = FindByStem(stem);
    return p != nullptr && (HasSessionEdit(*p) || Differs(*p, group, name, details));
}

// One complete session edit anywhere in the list is enough. The passed texts are compared with the
// reaction of `stem` alone, which covers changes not yet stored.
bool LList::ShouldSessionResetAllBeEnabled(std::string_view stem, std::string_view group,
                                           std::string_view name, std::string_view details) const {
    for (const Node& p : Reactions())
        if (HasSessionEdit(p) || (SameText(p.fileName, stem) && Differs(p, group, name, details)))
            return true;
    return false;
}

// Measures against the table's texts instead of the committed ones, so an edit committed long ago
// still counts, as do the passed texts when they differ from the table.
bool LList::ShouldTemplateResetBeEnabled(std::string_view stem, std::string_view group,
                                         std::string_view name, std::string_view details) const {
    if (stem.empty())
        return false;
    const Node* p = FindByStem(stem);
    const TemplateEntry* entry = FindTemplate(stem);
    return p != nullptr && entry != nullptr &&
           (TemplateChanged(*p, *entry) || Differs(*entry, group, name, details));
}

// The same test over all reactions: each is judged by its stored texts, and the one with `stem` by
// the passed texts as well.
bool LList::ShouldTemplateResetAllBeEnabled(std::string_view stem, std::string_view group,
                                            std::string_view name, std::string_view details) const {
    for (const Node& p : Reactions()) {
        const TemplateEntry* entry = FindTemplate(p.fileName);
        if (entry != nullptr &&
            (TemplateChanged(p, *entry) ||
             (SameText(entry->fileName, stem) && Differs(*entry, group, name, details))))
            return true;
    }
    return false;
}

// Puts one reaction back to the table's texts in memory. The edits file is not changed here; as
// long as it has lines for this stem, ReadInKvr32Ext would apply them again at the next start.
const char* LList::ReLoadSingle(std::string_view name, std::string_view group, std::string& outName,
                                std::string& outGroup) {
    Node* p = FindByListedName(Reactions(), name, group);
    if (p == nullptr)
        return nullptr;
    std::optional<Texts> row;
    ForEachTableRow(table, [&](std::string_view stem, const Texts& texts) {
        // The first row with the stem counts, as in FindByStem. The texts are copied because the
        // row is needed after the walk.
        if (!row && SameText(stem, p->fileName))
            row = texts;
    });
    if (!row)
        return nullptr;
    // The table's name and group may meanwhile be shown by another reaction; then nothing is
    // changed and the out texts tell which pair clashes.
    if (SameNameAndGroupDup(p->fileName, row->name, row->group)) {
        outName = row->name.str();
        outGroup = row->group.str();
        return nullptr;
    }
    SetCommitted(*p, *row);
    ClearSession(*p);
    return p->fileName.c_str();
}

// Resets every reaction without the clash check of ReLoadSingle: halfway through, some reactions
// still have edited texts, and a check against those could refuse a valid reset. The end row is
// walked too, but FindByStem does not reach the end node. The edits file stays as it is.
void LList::ReLoad() {
    ForEachTableRow(table, [this](std::string_view stem, const Texts& texts) {
        if (Node* p = FindByStem(stem)) {
            SetCommitted(*p, texts);
            ClearSession(*p);
        }
    });
}

bool LList::DeleteKvr32Ext() {
    const std::string path = JoinPath(options.kvr_path, kEditsFileName);
    const FileLock lock(path);
    return lock.Held() && RemoveFile(path);
}

bool LList::EraseFileNameEntries(std::string_view stem) {
    const std::string path = JoinPath(options.kvr_path, kEditsFileName);
    if (!FileExists(path))
        return true;
    const FileLock lock(path);
    if (!lock.Held())
        return false;
    const auto kept = KeptLines(path, [stem](std::string_view line) {
        const auto entry = ParseEditLine(line);
        return !entry || entry->key == EditKey::Other || !SameText(entry->stem, stem);
    });
    return kept && WriteFileAtomically(path, *kept);
}
