#pragma once

#include "catalogue/Node.h"
#include "platform/FixedText.h"
#include "resources/ReactionTable.h"

#include <array>
#include <iterator>
#include <memory>
#include <string_view>

class Options;

inline constexpr int kHashTableSize = 76;

unsigned int Hash(const char* text, int size);

// Replaces every `from` in `text` by `to`, scanning to the terminator the text had on
// entry; returns that length.
int strcvrt(char* text, char from, char to);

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

    // Diagnostics: a plain box per reaction (per chosen reaction), group as text and
    // stem as caption.
    void Print() const;
    void PrintChosen() const;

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

    const Options& options;
    ReactionTable table;
    FixedText<1000> groupNames;
};
