/*
 * Builds the reaction list and its hash index from the table and answers look-ups in them. The
 * constructor has Load append one node a row and copy that row's texts into the index, and then
 * reads the edits file over the result. The table's last row becomes the end node, which
 * Reactions() leaves out, so no query finds it and some use its texts as their fallback. Look-ups
 * by stem walk the list, except FindTemplate, which probes the index.
 */
#include "catalogue/LList.h"

#include "catalogue/NameList.h"
#include "catalogue/ReactionTableReader.h"
#include "platform/MessageBox.h"
#include "platform/ProcessEnd.h"
#include "platform/TextCompare.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace {

// Callers go on to use a pointer they have just tested for null, which is sound only because this
// never returns.
[[noreturn]] void Fatal(std::string_view text, std::string_view caption) {
    ShowMessageBox(nullptr, text, caption, MsgIcon::Error);
    EndProcess(kFatalExitStatus);
}

[[noreturn]] void TableCorrupted() {
    Fatal("Data stringtable has been corrupted.  Program cannot continue.", "Critical Data Error");
}

// Compares whole entries, since a plain substring search would find "Acid" inside "Acid-base;".
bool ListsName(std::string_view names, std::string_view name) {
    const std::vector<std::string> listed = ListedNames(names);
    return std::ranges::find(listed, name) != listed.end();
}

} // namespace

// The shifts wrap at 32 bits. For "ab", h is 97, then 97 ^ (3104 ^ 98) = 3107, which with 76 slots
// gives slot 67. An empty text gives slot 0, and `size` must not be 0.
unsigned int Hash(const char* text, int size) {
    std::uint32_t h = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        // Bytes of 128 and above count as negative, as a signed char widens.
        const auto widened =
            static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*c)));
        h = h ^ ((h << 5) ^ widened);
    }
    return h % static_cast<std::uint32_t>(size);
}

Node* FindByNameAndGroup(ReactionRange reactions, std::string_view name, std::string_view group) {
    for (Node& p : reactions)
        if (SameText(p.rxnName, name) && SameText(p.groupName, group))
            return &p;
    return nullptr;
}

// Load ends the process on an empty table, so `head` is a node by the time the bookmark takes it.
LList::LList(const Options& options, ReactionTable table) : options(options), table(table) {
    Load();
    bookmark = head;
    ReadInKvr32Ext();
}

LList::~LList() {
    for (Node* p = tail; p != nullptr;) {
        Node* before = p->prev;
        delete p;
        p = before;
    }
    head = nullptr;
    tail = nullptr;
}

// The end row takes a slot too, so 76 rows fit and a 77th ends the process.
void LList::Load() {
    int indexed = 0;
    const bool whole = WalkReactionTable(
        table,
        [this](std::string_view group) {
            ++numGroups;
            currGroup = group;
        },
        [&](std::string_view group, const ReactionRow& row) {
            // Every slot filled means the next entry would probe forever.
            if (++indexed > kHashTableSize)
                TableCorrupted();
            Node* node = new (std::nothrow) Node;
            if (node == nullptr)
                Fatal("Error Allocating Linked List Memory!", "Error!!!");
            Append(node);
            node->rxnName = row.name;
            node->fileName = row.stem;
            node->frames = row.frames;
            node->details = row.details;
            node->groupName = group;
            // Comes after the texts are set, because Index copies them and hashes the stem.
            Index(*node);
        });
    if (!whole || tail == nullptr)
        TableCorrupted();
}

void LList::Append(Node* node) {
    if (head == nullptr) {
        head = tail = node;
        return;
    }
    tail->next = node;
    node->prev = tail;
    tail = node;
}

void LList::Index(const Node& node) {
    auto entry = std::unique_ptr<TemplateEntry>(new (std::nothrow) TemplateEntry);
    if (!entry)
        Fatal("Error Allocating Hash Table Memory!", "Error!!!");
    entry->rxnName = node.rxnName;
    entry->fileName = node.fileName;
    entry->groupName = node.groupName;
    entry->details = node.details;
    unsigned int h = Hash(node.fileName.c_str(), kHashTableSize);
    // Linear probing that wraps: a second stem hashing to slot 75 goes to slot 0 if that is free.
    // Load's count guarantees a free slot.
    while (hashTable[h])
        h = (h + 1) % kHashTableSize;
    hashTable[h] = std::move(entry);
}

const TemplateEntry* LList::FindTemplate(std::string_view stem) const {
    const FixedText<9> key(stem);
    // An empty slot ends the search, as Index would have filled it; the probe count ends it when
    // all slots are full.
    for (unsigned int h = Hash(key.c_str(), kHashTableSize), probes = 0;
         hashTable[h] && probes < kHashTableSize; h = (h + 1) % kHashTableSize, ++probes)
        if (SameText(hashTable[h]->fileName, stem))
            return hashTable[h].get();
    return nullptr;
}

Node* LList::FindByStem(std::string_view stem) const {
    for (Node& p : Reactions())
        if (SameText(p.fileName, stem))
            return &p;
    return nullptr;
}

// An unknown stem gets the end node's name, not null.
const char* LList::GimmeRxnName(std::string_view stem) const {
    const Node* p = FindByStem(stem);
    return (p ? p : tail)->rxnName.c_str();
}

const char* LList::GetDetails(std::string_view stem) const {
    const Node* p = FindByStem(stem);
    return (p ? p : tail)->details.c_str();
}

// Both pairs of texts are tested node by node, so an earlier reaction's committed match wins over
// a later one's edited match.
const char* LList::GetDetailsViaRxnName(std::string_view name, std::string_view group) const {
    for (const Node& p : Reactions()) {
        if (SameText(p.extRxnName, name) && SameText(p.extGroupName, group))
            return p.extDetails.c_str();
        if (SameText(p.rxnName, name) && SameText(p.groupName, group))
            return p.details.c_str();
    }
    return "";
}

const char* LList::GimmeRxnsGroup(std::string_view stem) const {
    const Node* p = FindByStem(stem);
    return p ? p->groupName.c_str() : "none";
}

// "ah_acbas.avi" is looked up as "ah_acbas"; a name without a dot is used whole, after the cut to
// 15 characters.
int LList::GimmeFrames(std::string_view file) const {
    file = file.substr(0, 15);
    const Node* p = FindByStem(file.substr(0, file.find('.')));
    return p ? p->frames : 0;
}

// Counts the chosen reactions, not the whole list.
int LList::NumberOfReactions() const {
    int count = 0;
    for (const Node& p : Reactions())
        count += p.chosen == 1;
    return count;
}

// With the 1st, 3rd and 4th reactions chosen, a bookmark on the 4th gives 3. On the unchosen 2nd
// it gives 1, the chosen ones before it.
int LList::ReactionNumber() const {
    int count = 0;
    for (const Node& p : Reactions()) {
        count += p.chosen == 1;
        if (&p == bookmark)
            break;
    }
    return count;
}

// Shares `rxnList` with GimmeAllRxnsInGroupWExt, so a call of either replaces the text the other
// returned.
const char* LList::GimmeAllRxnsInGroup(std::string_view group) {
    rxnList.clear();
    for (const Node& p : Reactions())
        if (SameText(p.groupName, group))
            rxnList.append(p.rxnName.str() + ';');
    return rxnList.c_str();
}

const char* LList::GimmeAllRxnsInGroupWExt(std::string_view group) {
    rxnList.clear();
    for (const Node& p : Reactions()) {
        // An edited group name decides for both texts, so a reaction moved to another group is
        // listed there under its edited name and no longer in its old group.
        const bool edited = !p.extGroupName.empty();
        const auto& shownGroup = edited ? p.extGroupName.view() : p.groupName.view();
        if (SameText(shownGroup, group))
            rxnList.append((edited ? p.extRxnName.str() : p.rxnName.str()) + ';');
    }
    return rxnList.c_str();
}

// Names stand in the order in which the list first meets them, so sorting the list can change the
// result.
const char* LList::GimmeAllGroupNames() {
    groupNames.clear();
    for (const Node& p : Reactions())
        if (!ListsName(groupNames, p.groupName))
            groupNames.append(p.groupName.str() + ';');
    return groupNames.c_str();
}
