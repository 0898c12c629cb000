/*
 * Keeps the user's selection on the reaction nodes, moves the bookmark among the chosen ones, ties
 * them to menu ids and reorders the list. The flags live in the nodes, so sorting or shuffling,
 * which only relinks them, leaves selection, menu ids and bookmark attached to the same reactions.
 * Building a jump menu depends on order: GetGJumpRxns marks what it has handed out, and
 * ResetAddedToMenu must clear those marks before the next build.
 */
#include "catalogue/LList.h"

#include "platform/MessageBox.h"
#include "platform/TextCompare.h"

#include <iterator>
#include <memory>
#include <new>
#include <utility>

namespace {

int CountOf(ReactionRange reactions) {
    return static_cast<int>(std::distance(reactions.begin(), reactions.end()));
}

// The last text gets its ";" too: chosen stems ab and cd give "ab;cd;". With nothing chosen the
// result is empty, which SaveConfig takes as nothing to save.
template <class Field> std::string ListChosen(ReactionRange reactions, Field field) {
    std::string list;
    for (const Node& p : reactions)
        if (p.chosen != 0)
            list.append(field(p)).append(";");
    return list;
}

std::string NameKey(const Node& p) {
    return p.rxnName.str();
}

std::string GroupAndNameKey(const Node& p) {
    return p.groupName.str() + p.rxnName.str();
}

} // namespace

// Looks for exactly 1, the value SearchChosen stops at, while NumRxnsSelected counts any value
// other than 0.
bool LList::AtLeastOneSelection() const {
    for (const Node& p : Reactions())
        if (p.chosen == 1)
            return true;
    return false;
}

int LList::NumRxnsSelected() const {
    int count = 0;
    for (const Node& p : Reactions())
        count += p.chosen != 0;
    return count;
}

void LList::StoreSelection(std::string_view name, std::string_view group, int value) {
    if (Node* p = FindByNameAndGroup(Reactions(), name, group))
        p->chosen = value;
}

int LList::IsChosen(std::string_view name, std::string_view group) const {
    const Node* p = FindByNameAndGroup(Reactions(), name, group);
    return p ? p->chosen : 0;
}

// The end node is no reaction, so its stem "end" chooses nothing.
void LList::ChooseNode(std::string_view stem) {
    if (Node* p = FindByStem(stem))
        p->chosen = 1;
}

void LList::DeSelectAll() {
    for (Node& p : Reactions())
        p.chosen = 0;
}

void LList::SaveSelections() {
    for (Node& p : Reactions())
        p.savedChosen = p.chosen;
}

// There is one saved value per node, so a second save replaces the first. Without an earlier save
// this deselects everything, as savedChosen starts at 0.
void LList::RetrieveSelections() {
    for (Node& p : Reactions())
        p.chosen = p.savedChosen;
}

std::string LList::ReturnStringOfSelectedFilenames() const {
    return ListChosen(Reactions(), [](const Node& p) { return p.fileName.view(); });
}

std::string LList::ReturnStringOfSelectedRxnNames() const {
    return ListChosen(Reactions(), [](const Node& p) { return p.rxnName.view(); });
}

// Sets the flag without moving the bookmark, which must already point to a node.
Node* LList::DecideCurrent(int value) {
    bookmark->chosen = value;
    return bookmark;
}

const char* LList::GimmeNextSelectedRxn() {
    return SearchChosen(true);
}

const char* LList::GimmePrevSelectedRxn() {
    return SearchChosen(false);
}

// Stepping off one end lands on the other and counts a wrap; the end node is passed
// through like any reaction that is not chosen.
const char* LList::SearchChosen(bool forward) {
    Node* const lastOne = forward ? tail : head;
    Node* const otherEnd = forward ? head : tail;
    const auto step = [&] {
        if (bookmark == lastOne) {
            bookmark = otherEnd;
            return 1;
        }
        bookmark = forward ? bookmark->next : bookmark->prev;
        return 0;
    };
    // Leaves the current node first, so that it is found again only after a full round. A wrap
    // made here is not counted.
    step();
    // With no node at 1, the third counted wrap ends the search. The bookmark then rests on
    // otherEnd, and its stem is returned after the message, so callers never get null.
    for (int wraps = 0; bookmark->chosen != 1; wraps += step()) {
        if (wraps == 3) {
            ShowMessageBox(nullptr, "Nothing is selected!", "Linked List Error!", MsgIcon::None);
            break;
        }
    }
    return bookmark->fileName.c_str();
}

// The first match in list order wins. Menu ids must not be 0, since that is what MenuIDReset
// leaves on every reaction.
bool LList::SetMenuRxn(unsigned int id) {
    for (Node& p : Reactions())
        if (p.menuId == id) {
            bookmark = &p;
            return true;
        }
    return false;
}

void LList::MenuIDReset() {
    for (Node& p : Reactions())
        p.menuId = 0;
}

void LList::StoreMenuIds(unsigned int id, std::string_view stem) {
    for (Node& p : Reactions())
        if (SameText(p.fileName, stem) && p.chosen != 0) {
            p.menuId = id;
            return;
        }
}

void LList::ResetAddedToMenu() {
    for (Node& p : Reactions())
        p.addedToMenu = false;
}

// The caller passes names with its entries empty, because a filled entry is taken as a group
// already listed. Counts beyond the listed groups are not written.
void LList::GetGroupSelAndNumbers(JumpGroupNames& names, JumpGroupCounts& counts) const {
    for (const Node& p : Reactions()) {
        if (p.chosen == 0)
            continue;
        int i = 0;
        while (i < kMaxJumpGroups && !names[i].empty() && !SameText(names[i], p.groupName))
            ++i;
        // A group beyond the last entry is left out.
        if (i < kMaxJumpGroups && names[i].empty())
            names[i] = p.groupName;
    }
    int listed = 0;
    while (listed < kMaxJumpGroups && !names[listed].empty())
        ++listed;
    for (int pass = 0; pass < listed; ++pass)
        for (int i = 0; i + 1 < listed; ++i)
            if (CompareText(names[i], names[i + 1]) > 0)
                std::swap(names[i], names[i + 1]);
    // Counting waits until the names are sorted, so that counts[i] belongs to names[i].
    for (int i = 0; i < listed; ++i)
        GetNumberSelPerGroup(names[i].c_str(), &counts[i]);
}

void LList::GetNumberSelPerGroup(const char* group, int* count) const {
    if (group == nullptr || count == nullptr)
        return;
    *count = 0;
    for (const Node& p : Reactions())
        *count += p.chosen != 0 && SameText(p.groupName, group);
}

// Each call hands out the lowest remaining name of the group: chosen reactions b, a and c come
// back as a, b, c and then null. On null, isCurrent is left unset.
const char* LList::GetGJumpRxns(std::string_view group, unsigned int id, int* isCurrent) {
    jumpRxnName.clear();
    Node* picked = nullptr;
    for (Node& p : Reactions())
        if (SameText(p.groupName, group) && !p.addedToMenu && p.chosen != 0 &&
            (picked == nullptr || CompareText(p.rxnName, picked->rxnName) < 0))
            picked = &p;
    if (picked == nullptr)
        return nullptr;
    jumpRxnName = picked->rxnName;
    picked->addedToMenu = true;
    picked->menuId = id;
    if (isCurrent != nullptr)
        *isCurrent = SameText(picked->fileName, bookmark->fileName) ? 1 : 0;
    // Points into jumpRxnName, which the next call overwrites.
    return jumpRxnName.c_str();
}

void LList::SortByReaction(bool ascending) {
    BubbleSort(ascending, NameKey);
}

void LList::SortByGroup(bool ascending) {
    BubbleSort(ascending, GroupAndNameKey);
}

// Sets both directions of each link; a null neighbour makes the node the new head or tail.
void LList::Link(Node* before, Node* node, Node* after) {
    node->prev = before;
    node->next = after;
    (before ? before->next : head) = node;
    (after ? after->prev : tail) = node;
}

// n full passes with no early exit; neighbours change places by relinking, so every
// node keeps its identity (the bookmark included) and equal keys keep their order.
void LList::BubbleSort(bool ascending, std::string (*key)(const Node&)) {
    const auto exchangeWithNext = [this](Node* first) {
        Node* second = first->next;
        Node* before = first->prev;
        Node* after = second->next;
        Link(before, second, first);
        Link(second, first, after);
    };
    const int n = CountOf(Reactions());
    for (int pass = 0; pass < n; ++pass) {
        if (ascending) {
            // Nothing moves past a node named "end", and the end node itself stays last.
            for (Node* p = head; p->next != nullptr;) {
                // After an exchange p stays the same node, now one place further on, so one pass
                // carries the highest key to the back: c a b becomes a c b, then a b c.
                Node* after = p->next;
                if (after != tail && !SameText(after->rxnName, "end") &&
                    CompareText(key(*p), key(*after)) > 0)
                    exchangeWithNext(p);
                else
                    p = after;
            }
        } else {
            // Starts before the end node, which therefore stays last, and carries the highest key
            // towards the head.
            for (Node* p = tail->prev; p != nullptr && p->prev != nullptr;) {
                Node* before = p->prev;
                if (CompareText(key(*p), key(*before)) > 0)
                    exchangeWithNext(before);
                else
                    p = before;
            }
        }
    }
}

unsigned int LList::Draw() {
    constexpr std::uint64_t kMultiplier = (std::uint64_t{0x15A4} << 32) | 0x4E35;
    // Unsigned overflow is intended, reducing the product modulo 2^64. The result comes from the
    // upper half, as the low bits of such a generator repeat quickly. From state 0 the first two
    // draws are 0 and 5540.
    randomState = randomState * kMultiplier + 1;
    return static_cast<unsigned int>(randomState >> 32) & 0x7FFFFFFFu;
}

// Positions run from 2 to n - 1, so the first and the last reaction stay where they are.
void LList::Randomize() {
    const std::unique_ptr<Node> spare(new (std::nothrow) Node);
    if (!spare)
        return;
    const int n = CountOf(Reactions());
    // With three reactions only position 2 could be drawn, and the loop below that waits for r2 >
    // r1 would never end.
    if (n < 4) {
        ShowMessageBox(nullptr, "Can't randomize with current number of available reactions",
                       "Too few available reactions", MsgIcon::None);
        return;
    }
    const auto drawPosition = [this, n] {
        const int r = static_cast<int>(Draw() % static_cast<unsigned int>(n));
        return r <= 1 ? 2 : r;
    };
    // Positions count from 1, the head.
    const auto at = [this](int position) {
        Node* p = head;
        while (--position > 0)
            p = p->next;
        return p;
    };
    for (int round = 1; round < n; ++round) {
        int r1 = 0;
        int r2 = 0;
        do {
            r1 = drawPosition();
            r2 = drawPosition();
        } while (r2 <= r1);
        Node* a = at(r1);
        Node* b = at(r2);
        // Through the spare, in this order, so that neighbours are exchanged correctly.
        Link(a->prev, spare.get(), a->next);
        // Neighbours x a b y become x spare b y, then x spare a y, and finally x b a y. The spare
        // ends up outside the list, so it can be freed on return.
        Link(b->prev, a, b->next);
        Link(spare->prev, b, spare->next);
    }
}
