/*
 * Checks what happens to a reaction list after loading: choosing reactions, moving the bookmark
 * between them, handing them to a menu, sorting and shuffling. The chosen flag, the menu id and
 * the added-to-menu mark live in the nodes, so reordering relinks nodes and the marks travel with
 * them. Tests therefore keep node pointers across a sort or shuffle, because a position then means
 * another node. Menu tests follow a fixed order: choose, reset the marks, hand out names with ids,
 * then look the ids up. Message boxes are recorded, so a test can require exactly one or none.
 */
#include "catalogue/LList.h"

#include "platform/TextCompare.h"
#include "support/MessageRecorder.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// Takes one number from the list's own generator. This moves the sequence on, so a draw here
// changes what a later shuffle of the same list does.
struct ShuffleGeneratorProbe {
    static unsigned int Draw(LList& ls) { return ls.Draw(); }
};

namespace {

// Walks from the head on each call, counting from 1, so the result follows the current order of
// the list. The node can be changed even though the list is passed as const.
Node* At(const LList& ls, int position) {
    Node* p = ls.head;
    for (int i = 1; i < position; ++i)
        p = p->next;
    return p;
}

// Sets the flags directly, so these tests do not depend on the list's own methods for choosing.
// Flags already set stay set.
void Choose(LList& ls, const std::vector<int>& positions) {
    for (int position : positions)
        At(ls, position)->chosen = 1;
}

std::vector<std::string> Stems(const LList& ls) {
    std::vector<std::string> stems;
    for (const Node& p : ls.Reactions())
        stems.push_back(p.fileName.str());
    return stems;
}

std::vector<std::string> Names(const LList& ls) {
    std::vector<std::string> names;
    for (const Node& p : ls.Reactions())
        names.push_back(p.rxnName.str());
    return names;
}

// Walks the whole list: every link agrees and the end node is the tail. Bounded, so
// that a cycle fails instead of hanging.
void ExpectWellLinked(const LList& ls, int reactions) {
    // An ASSERT failure leaves only this function. Callers that would go on to follow links wrap
    // the call in ASSERT_NO_FATAL_FAILURE to stop as well.
    ASSERT_EQ(ls.head->prev, nullptr);
    int nodes = 1;
    for (const Node* p = ls.head; p->next != nullptr; p = p->next, ++nodes) {
        // For 34 reactions the body runs with nodes from 1 to 34 and the loop ends at 35, the end
        // node included. Reaching the body with 35 means there is a node too many.
        ASSERT_LE(nodes, reactions) << "the list runs on past its length";
        ASSERT_EQ(p->next->prev, p);
    }
    ASSERT_EQ(nodes, reactions + 1);
    EXPECT_EQ(ls.tail->next, nullptr);
    EXPECT_EQ(ls.tail->fileName, "end");
}

// The recorder stands before the list, so it is in place for the whole life of ls, and home comes
// first because ls reads its options.
class SelectionTest : public ::testing::Test {
protected:
    TestHome home;
    MessageRecorder boxes;
    LList ls{*home.options};

    void ExpectOneNothingSelectedBox() {
        // Guards the indexing below, and also fails if the search reports the same problem twice.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Nothing is selected!");
        EXPECT_EQ(boxes.shown[0].caption, "Linked List Error!");
        EXPECT_EQ(boxes.shown[0].icon, MsgIcon::None);
        EXPECT_EQ(boxes.shown[0].buttons, MsgButtons::Ok);
        EXPECT_EQ(boxes.shown[0].owner, nullptr);
    }
};

// A search leaves the bookmarked reaction first, even if it is chosen, and tests that one again
// only after a full circle. With 2, 5 and 9 chosen, going forward from 9 passes the end and stops
// at 2. With only 7 chosen, both directions from 7 come back to 7.
TEST_F(SelectionTest, SearchesWrapToTheNextChosenReaction) {
    struct Case {
        std::vector<int> chosen;
        int from;
        bool forward;
        int to;
    };
    const Case cases[] = {
        {{2, 5, 9}, 9, true, 2},  {{2, 5, 9}, 2, false, 9}, {{2, 5, 9}, 2, true, 5},
        {{2, 5, 9}, 5, false, 2}, {{2, 5, 9}, 1, true, 2},  {{7}, 7, true, 7},
        {{7}, 7, false, 7},       {{7}, 1, false, 7},       {{1}, 34, true, 1},
        {{34}, 1, false, 34},     {{1, 34}, 34, true, 1},   {{1, 34}, 1, false, 34},
    };
    for (const Case& c : cases) {
        // A new list for each case keeps the flags of the case before out of the search.
        LList list(*home.options);
        Choose(list, c.chosen);
        list.bookmark = At(list, c.from);
        const char* stem = c.forward ? list.GimmeNextSelectedRxn() : list.GimmePrevSelectedRxn();
        SCOPED_TRACE(testing::Message() << "from " << c.from << (c.forward ? " forward" : " back"));
        // Both results are checked because the search moves the bookmark and also returns the stem
        // of the node it stopped on.
        EXPECT_EQ(list.bookmark, At(list, c.to));
        EXPECT_STREQ(stem, At(list, c.to)->fileName.c_str());
    }
    EXPECT_TRUE(boxes.shown.empty());
}

// With no chosen reaction to find, the search gives up after one box instead of circling. The
// bookmark does not stay at 5 but ends on the head, which is not chosen either.
TEST_F(SelectionTest, ForwardSearchWithNothingChosenStopsAtTheHead) {
    ls.bookmark = At(ls, 5);
    EXPECT_STREQ(ls.GimmeNextSelectedRxn(), "ah_acbas");
    EXPECT_EQ(ls.bookmark, ls.head);
    ExpectOneNothingSelectedBox();
}

// Unlike the forward search, this one leaves the bookmark on a node that is no reaction, and the
// stem it returns is the end node's.
TEST_F(SelectionTest, BackwardSearchWithNothingChosenStopsOnTheEndNode) {
    ls.bookmark = At(ls, 5);
    EXPECT_STREQ(ls.GimmePrevSelectedRxn(), "end");
    EXPECT_EQ(ls.bookmark, ls.tail);
    ExpectOneNothingSelectedBox();
}

// Only a flag of exactly 1 counts for the searches and for AtLeastOneSelection; the
// counts and lists take any flag that is not 0.
TEST_F(SelectionTest, EachMemberTestsTheFlagItsOwnWay) {
    At(ls, 3)->chosen = 2;
    EXPECT_FALSE(ls.AtLeastOneSelection());
    EXPECT_EQ(ls.NumRxnsSelected(), 1);
    EXPECT_EQ(ls.ReturnStringOfSelectedFilenames(), "ah_alkox;");

    // The flag of 2 does not satisfy the search, so it runs through the list and reports that
    // nothing is selected.
    ls.GimmeNextSelectedRxn();
    EXPECT_EQ(boxes.shown.size(), 1u);

    // Giving out menu ids and counting per group accept the flag of 2, so a menu can show a
    // reaction that the searches pass over.
    ls.StoreMenuIds(43000, "ah_alkox");
    EXPECT_EQ(At(ls, 3)->menuId, 43000u);
    LList::JumpGroupNames names;
    LList::JumpGroupCounts counts{};
    ls.GetGroupSelAndNumbers(names, counts);
    EXPECT_EQ(names[0], "Alcohols");
    EXPECT_EQ(counts[0], 1);
}

// DecideCurrent writes the flag of the bookmarked node and returns that node; the bookmark does
// not move. After 5 is removed, the list still has its place, so forward leads to 9 and backward
// to 2.
TEST_F(SelectionTest, RemovalLeavesTheNodeInPlaceAndTheSearchGoesOnFromThere) {
    Choose(ls, {2, 5, 9});
    ls.bookmark = At(ls, 5);
    Node* removed = ls.DecideCurrent(0);
    EXPECT_EQ(removed, At(ls, 5));
    EXPECT_EQ(removed->chosen, 0);
    EXPECT_FALSE(ls.IsBookmarkValid());
    EXPECT_EQ(ls.NumRxnsSelected(), 2);
    EXPECT_STREQ(ls.GimmeNextSelectedRxn(), At(ls, 9)->fileName.c_str());

    ls.bookmark = At(ls, 5);
    EXPECT_STREQ(ls.GimmePrevSelectedRxn(), At(ls, 2)->fileName.c_str());

    // The backward search has just put the bookmark on 2, so that is the node decided here.
    EXPECT_EQ(ls.DecideCurrent(1), At(ls, 2));
    EXPECT_EQ(At(ls, 2)->chosen, 1);
}

// Name and group must both match. The second and third calls find no such pair and change nothing,
// which is why the count stays at 1.
TEST_F(SelectionTest, StoresAndReadsTheSelectionByNameAndGroup) {
    ls.StoreSelection("Williamson synthesis", "Ethers", 1);
    ls.StoreSelection("Williamson synthesis", "Alcohols", 1);
    ls.StoreSelection("No such reaction", "Ethers", 1);
    EXPECT_EQ(ls.NumRxnsSelected(), 1);
    EXPECT_EQ(ls.IsChosen("Williamson synthesis", "Ethers"), 1);
    EXPECT_EQ(ls.IsChosen("Williamson synthesis", "Alcohols"), 0);
    EXPECT_EQ(ls.IsChosen("No such reaction", "Ethers"), 0);
    ls.StoreSelection("Williamson synthesis", "Ethers", 0);
    EXPECT_FALSE(ls.AtLeastOneSelection());
}

// The end node is in the index under the stem "end", so a plain lookup would find it. It must stay
// unchosen, or it would be counted and listed as a reaction.
TEST_F(SelectionTest, ChoosesByStemAndIgnoresUnknownStemsAndTheEndNode) {
    ls.ChooseNode("ha_sn1");
    ls.ChooseNode("ah_pi2");
    ls.ChooseNode("nosuch");
    ls.ChooseNode("end");
    EXPECT_EQ(ls.tail->chosen, 0);
    // List order, not the order of choosing.
    EXPECT_EQ(ls.ReturnStringOfSelectedFilenames(), "ah_pi2;ha_sn1;");
    EXPECT_EQ(ls.ReturnStringOfSelectedRxnNames(),
              "Substitution using P, I2;Unimolecular substitution (Sn1);");

    ls.DeSelectAll();
    EXPECT_EQ(ls.NumRxnsSelected(), 0);
    EXPECT_EQ(ls.ReturnStringOfSelectedFilenames(), "");
}

// Retrieving replaces the selection and does not add to it: 2, chosen after the save, is gone, and
// only 1 and 4 come back.
TEST_F(SelectionTest, RetrievesTheSavedSelection) {
    Choose(ls, {1, 4});
    ls.SaveSelections();
    ls.DeSelectAll();
    Choose(ls, {2});
    ls.RetrieveSelections();
    EXPECT_EQ(ls.ReturnStringOfSelectedFilenames(),
              At(ls, 1)->fileName.str() + ';' + At(ls, 4)->fileName.str() + ';');
}

// An id is stored only on a chosen reaction. The unchosen node at 4 keeps 0, so looking up 43001
// fails and leaves the bookmark where it was.
TEST_F(SelectionTest, MenuIdsGoToChosenReactionsAndSelectTheBookmark) {
    Choose(ls, {3, 6});
    ls.StoreMenuIds(43000, At(ls, 3)->fileName);
    ls.StoreMenuIds(43001, At(ls, 4)->fileName); // not chosen
    ls.StoreMenuIds(43002, "nosuch");
    EXPECT_EQ(At(ls, 3)->menuId, 43000u);
    EXPECT_EQ(At(ls, 4)->menuId, 0u);

    EXPECT_FALSE(ls.SetMenuRxn(43001));
    EXPECT_EQ(ls.bookmark, ls.head);
    EXPECT_TRUE(ls.SetMenuRxn(43000));
    EXPECT_EQ(ls.bookmark, At(ls, 3));

    // The reset clears the ids but not the bookmark, which stays on the reaction last picked.
    ls.MenuIDReset();
    EXPECT_FALSE(ls.SetMenuRxn(43000));
    EXPECT_EQ(ls.bookmark, At(ls, 3));
}

// The two arrays run in parallel: counts[i] belongs to names[i]. Three Alcohols and two Ethers are
// chosen, which gives 3 and 2 after the names are sorted.
TEST_F(SelectionTest, ListsTheChosenGroupsSortedWithTheirCounts) {
    ls.ChooseNode("et_willm");
    ls.ChooseNode("et_oxacd");
    ls.ChooseNode("ah_pi2");
    ls.ChooseNode("ah_acbas");
    ls.ChooseNode("ah_halid");
    // Ethers come first in the list, so the names must be sorted.
    ls.SortByGroup(false);
    LList::JumpGroupNames names;
    LList::JumpGroupCounts counts;
    // The value -1 shows which counts were written. Entries past the last group keep it, so a
    // reader must stop at the first empty name and not rely on a count of 0.
    counts.fill(-1);
    ls.GetGroupSelAndNumbers(names, counts);
    EXPECT_EQ(names[0], "Alcohols");
    EXPECT_EQ(names[1], "Ethers");
    EXPECT_EQ(counts[0], 3);
    EXPECT_EQ(counts[1], 2);
    EXPECT_TRUE(names[2].empty());
    EXPECT_EQ(counts[2], -1);

    int count = -1;
    ls.GetNumberSelPerGroup("Ethers", &count);
    EXPECT_EQ(count, 2);
    ls.GetNumberSelPerGroup("Alkanes", &count);
    EXPECT_EQ(count, 0);
    // A null group gives a count of 0, so the caller's variable is still written.
    ls.GetNumberSelPerGroup(nullptr, &count);
    EXPECT_EQ(count, 0);
    // Without a place for the count, the call must simply return.
    ls.GetNumberSelPerGroup("Ethers", nullptr);
}

// The limit applies in list order, before the names are sorted. G30 down to G01 take the 30
// entries, and G00 is left out although it would sort first.
TEST(SelectionGroupLimitTest, LeavesOutTheThirtyFirstGroup) {
    // One reaction in each of 31 groups, named backwards so that the list is sorted.
    std::vector<std::string> text;
    for (int g = 30; g >= 0; --g) {
        const std::string number = (g < 10 ? "0" : "") + std::to_string(g);
        text.push_back(":G" + number);
        text.push_back("r" + number + ";s" + number + ";1;d;");
    }
    text.push_back("end;end;0;end;");
    // The views are taken once text is complete, because a later push_back could move the strings
    // they point to.
    const std::vector<std::string_view> rows(text.begin(), text.end());
    TestHome home;
    LList list(*home.options, rows);
    for (Node& p : list.Reactions())
        p.chosen = 1;

    LList::JumpGroupNames names;
    LList::JumpGroupCounts counts{};
    list.GetGroupSelAndNumbers(names, counts);
    // G00 comes last in the list and finds no free entry.
    for (int i = 0; i < LList::kMaxJumpGroups; ++i) {
        // Entry 0 must hold G01 and entry 29 must hold G30, hence i + 1 and the zero in front of
        // numbers below 10.
        EXPECT_EQ(names[i], "G" + std::string(i + 1 < 10 ? "0" : "") + std::to_string(i + 1));
        EXPECT_EQ(counts[i], 1);
    }
}

// Each call picks the chosen reaction of the group that comes first by name and is not yet marked
// as added, then marks it and gives it the id. The caller repeats the call with a new id until it
// returns null.
TEST_F(SelectionTest, HandsOutTheGroupsReactionsInNameOrder) {
    Choose(ls, {18, 3, 1, 12, 22}); // 22 is in Ethers
    ls.SortByReaction(false);       // Z to A, so list order is no help
    // The node is looked up by stem because the sort has moved it away from position 3.
    Node* current = nullptr;
    for (Node& p : ls.Reactions())
        if (p.fileName == "ah_alkox")
            current = &p;
    ls.bookmark = current;
    // Marks left from an earlier menu would make the calls below skip those reactions, so they are
    // cleared first.
    ls.ResetAddedToMenu();
    ls.MenuIDReset();

    const std::vector<std::string> expected = {"Acid-base properties", "Alkoxides from alcohols",
                                               "Industrial preparation via synthesis gas",
                                               "Substitution using P, I2"};
    std::vector<int> flags;
    unsigned int id = 43000;
    for (const std::string& name : expected) {
        int isCurrent = -1;
        const char* got = ls.GetGJumpRxns("Alcohols", id, &isCurrent);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got, name);
        // This compares addresses, not text: the returned pointer leads into jumpRxnName, so the
        // next call overwrites the name and a caller that needs it longer must copy it.
        EXPECT_EQ(got, ls.jumpRxnName.c_str());
        flags.push_back(isCurrent);
        ASSERT_TRUE(ls.SetMenuRxn(id));
        EXPECT_EQ(ls.bookmark->rxnName, name);
        EXPECT_TRUE(ls.bookmark->addedToMenu);
        // SetMenuRxn has moved the bookmark to the reaction just handed out. Without putting it
        // back, the next call would compare against the wrong current reaction.
        ls.bookmark = current;
        ++id;
    }
    EXPECT_EQ(flags, (std::vector<int>{0, 1, 0, 0}));
    // When the group has no reaction left, the shared name is emptied and the id is not given to a
    // node, so looking it up fails below.
    EXPECT_EQ(ls.GetGJumpRxns("Alcohols", id, nullptr), nullptr);
    EXPECT_STREQ(ls.jumpRxnName.c_str(), "");
    EXPECT_FALSE(ls.SetMenuRxn(id));

    ls.ResetAddedToMenu();
    EXPECT_STREQ(ls.GetGJumpRxns("Alcohols", 44000, nullptr), "Acid-base properties");
}

// Only the name decides, and a tie goes to the node nearer the head: s2 and s3 are both named a
// and come in that order, before s1, named b.
TEST(SelectionJumpTest, EqualNamesComeInListOrder) {
    const std::string_view rows[] = {":G", "b;s1;1;d;", "a;s2;1;d;", "a;s3;1;d;", "end;end;0;end;"};
    TestHome home;
    LList list(*home.options, rows);
    for (Node& p : list.Reactions())
        p.chosen = 1;
    std::vector<std::string> stems;
    // The ids start at 1 because 0 is what a node without a menu entry holds.
    for (unsigned int id = 1; list.GetGJumpRxns("G", id, nullptr) != nullptr; ++id) {
        ASSERT_TRUE(list.SetMenuRxn(id));
        stems.push_back(list.bookmark->fileName.str());
    }
    EXPECT_EQ(stems, (std::vector<std::string>{"s2", "s3", "s1"}));
}

// The sort is held as a member function pointer, so the same test bodies run for both sorts in
// both directions.
struct SortCase {
    const char* label;
    void (LList::*sort)(bool);
    bool ascending;
};

class SortTest : public ::testing::TestWithParam<SortCase> {
protected:
    TestHome home;
    MessageRecorder boxes;
    LList ls{*home.options};

    void Sort() { (ls.*GetParam().sort)(GetParam().ascending); }
    // Rebuilds the key a sort is expected to use, from the loaded names and not the session ones.
    // For a group sort the reaction name follows the group with nothing between them.
    std::string Key(const Node& p) const {
        return GetParam().sort == &LList::SortByGroup ? p.groupName.str() + p.rxnName.str()
                                                      : p.rxnName.str();
    }
};

// Pointers to the current and the end node are taken before the sort and compared afterwards,
// which shows that nodes are relinked and not copied.
TEST_P(SortTest, OrdersTheWholeListAndKeepsEveryNode) {
    Choose(ls, {2, 5, 9});
    Node* current = At(ls, 5);
    ls.bookmark = current;
    Node* end = ls.tail;
    const auto before = Stems(ls);
    Sort();

    ASSERT_NO_FATAL_FAILURE(ExpectWellLinked(ls, 34));
    EXPECT_EQ(ls.tail, end);
    EXPECT_EQ(ls.bookmark, current);
    EXPECT_EQ(ls.NumRxnsSelected(), 3);
    EXPECT_EQ(current->chosen, 1);
    auto stems = Stems(ls);
    auto sortedBefore = before;
    // Sorting both lists of stems takes their order out of the comparison, so only a lost, doubled
    // or changed stem can fail it.
    std::sort(stems.begin(), stems.end());
    std::sort(sortedBefore.begin(), sortedBefore.end());
    EXPECT_EQ(stems, sortedBefore);

    // Stops at the last reaction, so the end node is never compared. Neighbours must differ
    // strictly: a result of 0 would fail, which holds because no two keys in the built-in table
    // are equal.
    for (const Node* p = ls.head; p->next != ls.tail; p = p->next) {
        const int order = CompareText(Key(*p), Key(*p->next));
        EXPECT_EQ(order, GetParam().ascending ? -1 : 1) << p->rxnName.str();
    }

    // Sorting a list that is already in order must leave it as it is.
    const auto once = Stems(ls);
    Sort();
    EXPECT_EQ(Stems(ls), once);
    EXPECT_TRUE(boxes.shown.empty());
}

// Sorting downwards is not the upward result reversed. By reaction, s1, s2 and s4 share a name and
// keep that order both ways, with s3 before them going up and after them going down.
TEST_P(SortTest, EqualKeysKeepTheirOrderAndSessionValuesDoNotCount) {
    const std::string_view rows[] = {
        ":G", "same;s1;1;d;", ":H", "same;s2;1;d;", "b;s3;1;d;", "same;s4;1;d;", "end;end;0;end;"};
    LList list(*home.options, rows);
    // A session edit that would sort first if it were used.
    At(list, 4)->extRxnName = "0";
    At(list, 4)->extGroupName = "0";
    (list.*GetParam().sort)(GetParam().ascending);
    ASSERT_NO_FATAL_FAILURE(ExpectWellLinked(list, 4));
    const bool byGroup = GetParam().sort == &LList::SortByGroup;
    const std::vector<std::string> expected =
        GetParam().ascending ? (byGroup ? std::vector<std::string>{"s1", "s3", "s2", "s4"}
                                        : std::vector<std::string>{"s3", "s1", "s2", "s4"})
                             : (byGroup ? std::vector<std::string>{"s2", "s4", "s3", "s1"}
                                        : std::vector<std::string>{"s1", "s2", "s4", "s3"});
    EXPECT_EQ(Stems(list), expected);
}

INSTANTIATE_TEST_SUITE_P(BothSortsBothWays, SortTest,
                         ::testing::Values(SortCase{"ReactionAZ", &LList::SortByReaction, true},
                                           SortCase{"ReactionZA", &LList::SortByReaction, false},
                                           SortCase{"GroupAZ", &LList::SortByGroup, true},
                                           SortCase{"GroupZA", &LList::SortByGroup, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(SelectionTest, SortsByReactionFromAcidBaseToWilliamson) {
    ls.SortByReaction(true);
    EXPECT_EQ(ls.head->rxnName, "Acid-base properties");
    EXPECT_EQ(ls.tail->prev->rxnName, "Williamson synthesis");
    ls.SortByReaction(false);
    EXPECT_EQ(ls.head->rxnName, "Williamson synthesis");
    EXPECT_EQ(ls.tail->prev->rxnName, "Acid-base properties");
    EXPECT_EQ(ls.tail->rxnName, "end");
}

TEST_F(SelectionTest, SortsByGroupThenName) {
    // Notes a group only where it changes, so a group split into two runs would appear twice and
    // fail the comparison.
    const auto groupsInOrder = [this] {
        std::vector<std::string> groups;
        for (const Node& p : ls.Reactions())
            if (groups.empty() || groups.back() != p.groupName.view())
                groups.push_back(p.groupName.str());
        return groups;
    };
    ls.SortByGroup(true);
    EXPECT_EQ(groupsInOrder(),
              (std::vector<std::string>{"Alcohols", "Alkanes", "Ethers", "Haloalkanes"}));
    EXPECT_EQ(ls.head->rxnName, "Acid-base properties");
    EXPECT_EQ(ls.tail->prev->rxnName, "Unimolecular substitution (Sn1)");

    ls.SortByGroup(false);
    EXPECT_EQ(groupsInOrder(),
              (std::vector<std::string>{"Haloalkanes", "Ethers", "Alkanes", "Alcohols"}));
    EXPECT_EQ(ls.head->rxnName, "Unimolecular substitution (Sn1)");
    EXPECT_EQ(ls.tail->prev->rxnName, "Acid-base properties");
}

// "AB" + "a" comes before "A" + "z"; a separator after the group would turn that round.
TEST(SelectionSortTest, GroupKeyRunsTheNameOnAfterTheGroup) {
    // The keys are "Az" for s1 and "ABa" for s2, so the second letter decides, B before z.
    const std::string_view rows[] = {":A", "z;s1;1;d;", ":AB", "a;s2;1;d;", "end;end;0;end;"};
    TestHome home;
    LList list(*home.options, rows);
    list.SortByGroup(true);
    EXPECT_EQ(Stems(list), (std::vector<std::string>{"s2", "s1"}));
    list.SortByGroup(false);
    EXPECT_EQ(Stems(list), (std::vector<std::string>{"s1", "s2"}));
}

TEST(SelectionSortTest, NothingMovesPastAReactionNamedEndWhenAscending) {
    const std::string_view rows[] = {":G", "zed;s1;1;d;", "named;s2;1;d;", "alpha;s3;1;d;",
                                     "end;end;0;end;"};
    for (const auto sortBy : {&LList::SortByReaction, &LList::SortByGroup}) {
        TestHome home;
        LList list(*home.options, rows);
        // Only the name is changed, the stem stays s2. In plain name order the result would be
        // alpha, end, zed, but zed may not pass the node named end, so it stays in front of it.
        At(list, 2)->rxnName = "end";
        (list.*sortBy)(true);
        ASSERT_NO_FATAL_FAILURE(ExpectWellLinked(list, 3));
        // "zed" stays before it; the renamed reaction itself may still move on.
        EXPECT_EQ(Names(list), (std::vector<std::string>{"alpha", "zed", "end"}));
    }
}

// A new list starts from a fixed state, so these numbers do not vary between runs. Changing the
// generator or its start breaks this test and the expected shuffle order below.
TEST(ShuffleGeneratorTest, StartsWithTheFixedSequence) {
    TestHome home;
    LList list(*home.options);
    EXPECT_EQ(ShuffleGeneratorProbe::Draw(list), 5540u);
    EXPECT_EQ(ShuffleGeneratorProbe::Draw(list), 221838220u);
    EXPECT_EQ(ShuffleGeneratorProbe::Draw(list), 695693412u);
}

// The first and last reactions and the end node keep their places; only the 32 reactions between
// them move. Flags and bookmark stay with their nodes.
TEST_F(SelectionTest, FirstShuffleOfARunIsAlwaysTheSame) {
    const auto original = Stems(ls);
    Node* first = ls.head;
    Node* last = ls.tail->prev;
    Node* end = ls.tail;
    Choose(ls, {2, 5, 9});
    Node* current = At(ls, 9);
    ls.bookmark = current;
    ls.Randomize();

    ASSERT_NO_FATAL_FAILURE(ExpectWellLinked(ls, 34));
    EXPECT_EQ(ls.head, first);
    EXPECT_EQ(ls.tail->prev, last);
    EXPECT_EQ(ls.tail, end);
    EXPECT_EQ(ls.bookmark, current);
    EXPECT_EQ(ls.NumRxnsSelected(), 3);
    auto sorted = Stems(ls);
    auto sortedOriginal = original;
    std::sort(sorted.begin(), sorted.end());
    std::sort(sortedOriginal.begin(), sortedOriginal.end());
    EXPECT_EQ(sorted, sortedOriginal);

    const std::vector<std::string> firstShuffle = {
        "ah_acbas", "et_orgox", "ah_alkox", "ah_dehyd", "ah_lialh", "ha_e2",    "ah_nabh4",
        "ah_halid", "ah_ocaak", "et_oxbas", "ha_orghy", "ah_sngas", "ah_2ndox", "ah_pbr3",
        "ah_hshft", "ah_priah", "et_alcmn", "ha_e1",    "et_clacd", "an_frhal", "et_oxacd",
        "ah_pccox", "ha_alkgr", "ah_socl2", "ah_ashft", "et_willm", "et_hdrox", "ah_ftpch",
        "ah_pi2",   "ha_halah", "ah_nucds", "ah_cthyd", "ha_sn2",   "ha_sn1"};
    EXPECT_EQ(Stems(ls), firstShuffle);

    // The second list has nothing chosen and its bookmark elsewhere, yet gets the same order. So
    // neither affects the shuffle, and the draws already made by ls do not carry over to another
    // list.
    LList other(*home.options);
    other.Randomize();
    EXPECT_EQ(Stems(other), firstShuffle);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SelectionTest, LaterShufflesGoOnWithTheSequence) {
    const auto original = Stems(ls);
    ls.Randomize();
    const auto once = Stems(ls);
    ls.Randomize();
    ASSERT_NO_FATAL_FAILURE(ExpectWellLinked(ls, 34));
    // The first shuffle's permutation applied a second time: what a fresh start would give.
    std::vector<std::string> sameAgain;
    // If a stem now at index i came from index k of the original, the same permutation would next
    // put once[k] at index i. The real second shuffle has to differ from that.
    for (const std::string& stem : once) {
        const auto from = std::find(original.begin(), original.end(), stem) - original.begin();
        sameAgain.push_back(once[static_cast<std::size_t>(from)]);
    }
    EXPECT_NE(Stems(ls), sameAgain);
}

// With the first and last fixed, only s2 and s3 can change places, so the second shuffle brings
// back the order of the table.
TEST(ShuffleSmallListTest, FourReactionsExchangeTheMiddleTwo) {
    const std::string_view rows[] = {":G",        "a;s1;1;d;", "b;s2;1;d;",     ":H",
                                     "c;s3;1;d;", "d;s4;1;d;", "end;end;0;end;"};
    TestHome home;
    MessageRecorder boxes;
    LList list(*home.options, rows);
    list.Randomize();
    ASSERT_NO_FATAL_FAILURE(ExpectWellLinked(list, 4));
    EXPECT_EQ(Stems(list), (std::vector<std::string>{"s1", "s3", "s2", "s4"}));
    list.Randomize();
    EXPECT_EQ(Stems(list), (std::vector<std::string>{"s1", "s2", "s3", "s4"}));
    EXPECT_TRUE(boxes.shown.empty());
}

// Three reactions leave a single one between the fixed ends and nothing to exchange it with, so
// the list is left alone and one box is shown.
TEST(ShuffleSmallListTest, ThreeReactionsAreTooFew) {
    const std::string_view rows[] = {":G", "a;s1;1;d;", "b;s2;1;d;", "c;s3;1;d;", "end;end;0;end;"};
    TestHome home;
    MessageRecorder boxes;
    LList list(*home.options, rows);
    list.Randomize();
    EXPECT_EQ(Stems(list), (std::vector<std::string>{"s1", "s2", "s3"}));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Can't randomize with current number of available reactions");
    EXPECT_EQ(boxes.shown[0].caption, "Too few available reactions");
    EXPECT_EQ(boxes.shown[0].icon, MsgIcon::None);
    EXPECT_EQ(boxes.shown[0].buttons, MsgButtons::Ok);
    EXPECT_EQ(boxes.shown[0].owner, nullptr);
    // The refused shuffle spent no draw.
    EXPECT_EQ(ShuffleGeneratorProbe::Draw(list), 5540u);
}

TEST_F(SelectionTest, ChooseInOrderPutsTheChosenFirstInTheOrderGiven) {
    // Taken before the call, as the reactions not chosen must keep their order behind the chosen
    // ones.
    std::vector<std::string> rest = Stems(ls);
    ls.ChooseNode("ah_alkox");
    // The first reaction stays first, one moves from the end, and repeats and unknown
    // stems change nothing.
    ls.ChooseInOrder({"ah_acbas", "ha_sn1", "zz_gone", "et_willm", "ha_sn1"});

    // ah_alkox, chosen beforehand, is missing here: the call replaces the earlier selection. The
    // repeated ha_sn1 keeps the place of its first mention.
    EXPECT_EQ(ls.ReturnStringOfSelectedFilenames(), "ah_acbas;ha_sn1;et_willm;");
    std::vector<std::string> expected = {"ah_acbas", "ha_sn1", "et_willm"};
    // Removes the three chosen stems from the old order; what remains is expected to follow them
    // unchanged.
    std::erase_if(rest, [&](const std::string& stem) {
        return std::find(expected.begin(), expected.end(), stem) != expected.end();
    });
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(Stems(ls), expected);
    ASSERT_NO_FATAL_FAILURE(ExpectWellLinked(ls, 34));
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace
