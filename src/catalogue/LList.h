#pragma once

#include "catalogue/Node.h"
#include "platform/FixedText.h"
#include "resources/ReactionTable.h"

#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Options;

inline constexpr int kHashTableSize = 76;

// The edits file in the home folder: the names, groups and details the student changed.
inline constexpr std::string_view kEditsFileName = "kalv_ext.tpl";

unsigned int Hash(const char* text, int size);

// The reactions of a list: its nodes from `head` up to, not including, the end node.
class ReactionRange {
public:
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Node;
        using difference_type = std::ptrdiff_t;
        using pointer = Node*;
        using reference = Node&;

        iterator() = default;
        explicit iterator(Node* node) : node(node) {}
        Node& operator*() const { return *node; }
        Node* operator->() const { return node; }
        iterator& operator++() {
            node = node->next;
            return *this;
        }
        iterator operator++(int) {
            iterator before = *this;
            node = node->next;
            return before;
        }
        bool operator==(const iterator&) const = default;

    private:
        Node* node = nullptr;
    };

    ReactionRange(Node* first, Node* end) : first(first), last(end) {}
    iterator begin() const { return iterator(first); }
    iterator end() const { return iterator(last); }

private:
    Node* first;
    Node* last;
};

// The reaction listed under this name in this group, by its committed texts, or null.
Node* FindByNameAndGroup(ReactionRange reactions, std::string_view name, std::string_view group);

// The catalogue: every reaction of the table in a doubly linked list that always ends
// with the end node, and a hash index of the table's own texts by file stem.
class LList {
public:
    // Loads `table`. A damaged table ends the process with the corrupted-table message.
    explicit LList(const Options& options, ReactionTable table = BuiltInReactionTable());
    ~LList();
    LList(const LList&) = delete;
    LList& operator=(const LList&) = delete;

    ReactionRange Reactions() const { return {head, tail}; }

    // Queries. Texts point into the catalogue and stay valid until the next call of the
    // same member; a lookup that finds nothing returns its fallback.
    const char* GimmeRxnName(std::string_view stem) const;
    const char* GetDetails(std::string_view stem) const;
    const char* GetDetailsViaRxnName(std::string_view name, std::string_view group) const;
    const char* GimmeRxnsGroup(std::string_view stem) const;
    int GimmeFrames(std::string_view file) const;
    const char* GimmeRxnFileName() const { return bookmark->fileName.c_str(); }
    const char* GimmeCurrRxnName() const { return bookmark->rxnName.c_str(); }
    const char* GimmeCurrGroupName() const { return bookmark->groupName.c_str(); }
    int NumberOfReactions() const;
    int ReactionNumber() const;
    bool IsBookmarkValid() const { return bookmark != nullptr && bookmark->chosen != 0; }
    int GimmeNumberOfGroups() const { return numGroups; }
    const char* GimmeAllRxnsInGroup(std::string_view group);
    const char* GimmeAllRxnsInGroupWExt(std::string_view group);
    const char* GimmeAllGroupNames();

    // Selection. `chosen` is 0 or 1; each member says whether it asks for 1 or not 0.
    bool AtLeastOneSelection() const;
    int NumRxnsSelected() const;
    void StoreSelection(std::string_view name, std::string_view group, int value);
    int IsChosen(std::string_view name, std::string_view group) const;
    void ChooseNode(std::string_view stem);
    void DeSelectAll();
    void SaveSelections();
    void RetrieveSelections();
    // "stem;" (or "name;") of every chosen reaction in list order, for the caller to append.
    std::string ReturnStringOfSelectedFilenames() const;
    std::string ReturnStringOfSelectedRxnNames() const;
    Node* DecideCurrent(int value);
    // Chooses exactly these reactions and moves them, in this order, to the front of the
    // list; the others keep their order behind them. Unknown stems are passed over.
    void ChooseInOrder(const std::vector<std::string>& stems);

    // Navigation through the chosen reactions, wrapping at either end.
    const char* GimmeNextSelectedRxn();
    const char* GimmePrevSelectedRxn();
    bool SetMenuRxn(unsigned int id);

    // Jump menus.
    void MenuIDReset();
    void StoreMenuIds(unsigned int id, std::string_view stem);
    void ResetAddedToMenu();
    static constexpr int kMaxJumpGroups = 30;
    using JumpGroupNames = std::array<FixedText<50>, kMaxJumpGroups>;
    using JumpGroupCounts = std::array<int, kMaxJumpGroups>;
    // `names` must be all empty on entry.
    void GetGroupSelAndNumbers(JumpGroupNames& names, JumpGroupCounts& counts) const;
    void GetNumberSelPerGroup(const char* group, int* count) const;
    const char* GetGJumpRxns(std::string_view group, unsigned int id, int* isCurrent);

    // Order. None of them changes the bookmark, the selection or a text.
    void SortByReaction(bool ascending);
    void SortByGroup(bool ascending);
    void Randomize();

    // The edits file kalv_ext.tpl in the home folder and the session edits of the
    // modify dialog. The writers return false when the file could not be rewritten;
    // it is then left as it was.
    void ReadInKvr32Ext();
    bool WriteChangesToKvr32Ext();
    bool WriteOutExts(std::string_view name, std::string_view group, std::string_view newName,
                      std::string_view newGroup, std::string_view newDetails);
    const char* ExtGetFilename(std::string_view name, std::string_view group) const;
    bool SameNameAndGroupDup(std::string_view stem, std::string_view name,
                             std::string_view group) const;
    void WipeAllExt();
    // What WipeCurrentExt did with the reaction of a name and group.
    struct WipeResult {
        enum Outcome {
            Wiped,    // its session edit is gone; `stem` is the reaction's
            Clashes,  // kept: its committed texts (outName, outGroup) are now another's
            NotFound, // no reaction has that name and group
        } outcome = NotFound;
        const char* stem = nullptr;
    };
    WipeResult WipeCurrentExt(std::string_view name, std::string_view group, std::string& outName,
                              std::string& outGroup);
    bool ExtSessionModifications(std::string_view stem, std::string_view group,
                                 std::string_view name, std::string_view details) const;
    bool ShouldSessionResetAllBeEnabled(std::string_view stem, std::string_view group,
                                        std::string_view name, std::string_view details) const;
    bool ShouldTemplateResetBeEnabled(std::string_view stem, std::string_view group,
                                      std::string_view name, std::string_view details) const;
    bool ShouldTemplateResetAllBeEnabled(std::string_view stem, std::string_view group,
                                         std::string_view name, std::string_view details) const;
    // The stem, or null (outName and outGroup then hold the clashing table texts, if any).
    const char* ReLoadSingle(std::string_view name, std::string_view group, std::string& outName,
                             std::string& outGroup);
    void ReLoad();
    // Deletes the edits file; false when it is there and stays.
    bool DeleteKvr32Ext();
    bool EraseFileNameEntries(std::string_view stem);

    // The template texts of the reaction with this stem, or null.
    const TemplateEntry* FindTemplate(std::string_view stem) const;

    std::array<std::unique_ptr<TemplateEntry>, kHashTableSize> hashTable;
    Node* head = nullptr;
    Node* tail = nullptr;
    Node* bookmark = nullptr;
    FixedText<50> currGroup;
    int numGroups = 0;
    FixedText<5000> rxnList;
    FixedText<100> jumpRxnName;
    bool newConfigRequested = false;

private:
    void Load();
    void Append(Node* node);
    void Index(const Node& node);
    Node* FindByStem(std::string_view stem) const;
    // The shuffle's generator: the same sequence in every run.
    unsigned int Draw();

    const char* SearchChosen(bool forward);
    void BubbleSort(bool ascending, std::string (*key)(const Node&));
    // Puts `node` between `before` and `after`, either of which may be null (an end).
    void Link(Node* before, Node* node, Node* after);
    // Lets the tests read the generator's sequence.
    friend struct ShuffleGeneratorProbe;

    const Options& options;
    ReactionTable table;
    FixedText<1000> groupNames;
    std::uint64_t randomState = 1;
};
