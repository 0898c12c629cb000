/*
 * Checks the two pop-up menus that jump to a chosen reaction: one numbered in list order, one
 * grouped by name. Building either menu writes a command number into `menuId` of each reaction it
 * holds, and a pick is later resolved through that number, so the tests compare both the items and
 * the numbers on the nodes. The first tests read menus that are built but never shown. The later
 * ones open them from a page or the running application, where the menu loop blocks and a queued
 * step does the picking.
 */
#include "shell/JumpMenus.h"

#include "catalogue/LList.h"
#include "shell/CommandTable.h"
#include "shell/KVRFrameWin.h"
#include "shell/KvrApp.h"
#include "shell/MainDialog.h"
#include "support/MessageRecorder.h"
#include "support/PagePart.h"
#include "support/RunningApp.h"
#include "support/TestHome.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Pads to two digits, so that text order equals number order: 3 gives "r03", which sorts before
// "r30".
std::string Numbered(const char* prefix, int number) {
    return prefix + std::string(number < 10 ? "0" : "") + std::to_string(number);
}

// Sixty reactions: s01..s20 in group Zeta, s21..s40 in Alpha, s41..s60 in Mid. The names
// run down (s01 is r60, s60 is r01), so the list order is neither group nor name order.
std::vector<std::string> SixtyReactions() {
    const char* groups[] = {":Zeta", ":Alpha", ":Mid"};
    std::vector<std::string> rows;
    for (int i = 1; i <= 60; ++i) {
        // A group row goes in front of every twentieth reaction. At i = 21, 20 / 20 picks
        // ":Alpha", and the row after it is "r40;s21;1;d;".
        if ((i - 1) % 20 == 0)
            rows.push_back(groups[(i - 1) / 20]);
        rows.push_back(Numbered("r", 61 - i) + ";" + Numbered("s", i) + ";1;d;");
    }
    rows.push_back("end;end;0;end;");
    return rows;
}

std::string Stem(int i) {
    return Numbered("s", i);
}
// Mirrors the numbering in SixtyReactions, so Name(5) is "r56" and belongs to Stem(5), "s05".
std::string Name(int i) {
    return Numbered("r", 61 - i);
}

// One menu entry flattened to plain values. Texts are copied, so a list of items stays valid after
// its menu is destroyed.
struct Item {
    std::string text;
    int id;
    bool checked;
    // The submenu's caption, or empty for the top level.
    std::string submenu;
    bool operator==(const Item&) const = default;
};

// GoogleTest prints items through this operator when a comparison of lists fails.
std::ostream& operator<<(std::ostream& out, const Item& item) {
    return out << "{\"" << item.text << "\", " << item.id << (item.checked ? ", ticked" : "")
               << (item.submenu.empty() ? "" : ", in \"" + item.submenu + "\"") << "}";
}

// Every item of the menu in the order shown, submenus opened where they stand.
std::vector<Item> Items(const QMenu& menu) {
    std::vector<Item> items;
    for (const QAction* entry : menu.actions()) {
        // An entry that opens a submenu gives no item itself; its caption is repeated on each item
        // inside it. Only one level of submenus is read.
        if (const QMenu* submenu = entry->menu()) {
            for (const QAction* action : submenu->actions())
                items.push_back({action->text().toStdString(), action->data().toInt(),
                                 action->isChecked(), submenu->title().toStdString()});
        } else {
            items.push_back(
                {entry->text().toStdString(), entry->data().toInt(), entry->isChecked(), ""});
        }
    }
    return items;
}

std::vector<std::string> Captions(const QMenu& menu) {
    std::vector<std::string> captions;
    for (const QAction* entry : menu.actions())
        if (entry->menu() != nullptr)
            captions.push_back(entry->menu()->title().toStdString());
    return captions;
}

int CheckableItems(const QMenu& menu) {
    int checkable = 0;
    for (const QAction* entry : menu.actions()) {
        checkable += entry->isCheckable();
        if (entry->menu() != nullptr)
            checkable += CheckableItems(*entry->menu());
    }
    return checkable;
}

// Searches depth first in the order shown. An entry that opens a submenu is never offered to
// `wanted`, only its contents are.
QAction* FindItem(const QMenu& menu, const std::function<bool(const QAction&)>& wanted) {
    for (QAction* entry : menu.actions()) {
        if (entry->menu() != nullptr) {
            if (QAction* found = FindItem(*entry->menu(), wanted))
                return found;
        } else if (wanted(*entry)) {
            return entry;
        }
    }
    return nullptr;
}

// Runs `step` on the open pop-up menu once its menu loop runs. Should no menu be open,
// any menu window is closed so that the test fails instead of waiting.
void OnMenuOpen(std::function<void(QMenu&)> step) {
    // `step` is copied because the timer fires after this function has returned, from inside the
    // menu's loop.
    QTimer::singleShot(0, [step] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            step(*popup);
            return;
        }
        ADD_FAILURE() << "no menu is open";
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu*>(window) != nullptr)
                window->close();
    });
}

// Picks `item` of the open menu `top` with the keyboard, opening its submenu first.
void Pick(QMenu& top, QAction* item) {
    ASSERT_NE(item, nullptr);
    QMenu* menu = &top;
    // An item of the top level matches no submenu, and the key then goes to `top` itself. For a
    // nested item, activating its parent entry opens the submenu, and the assertion below confirms
    // that before Return is sent.
    for (QAction* entry : top.actions())
        if (entry->menu() != nullptr && entry->menu()->actions().contains(item)) {
            top.setActiveAction(entry);
            menu = entry->menu();
        }
    ASSERT_TRUE(menu->isVisible());
    menu->setActiveAction(item);
    QTest::keyClick(menu, Qt::Key_Return);
}

void PickTicked(QMenu& top) {
    Pick(top, FindItem(top, [](const QAction& a) { return a.isChecked(); }));
}

class JumpMenusTest : public ::testing::Test {
protected:
    // Walks the list from the head; a stem that is not found gives `ls.tail`, not null.
    Node* At(int i) {
        Node* p = ls.head;
        while (p != ls.tail && p->fileName != Stem(i))
            p = p->next;
        return p;
    }

    // Both ends are included: Choose(5, 5) chooses one reaction.
    void Choose(int from, int to) {
        for (int i = from; i <= to; ++i)
            ls.ChooseNode(Stem(i));
    }

    TestHome home;
    MessageRecorder boxes;
    // `table` holds views into the strings of `rows`, and `ls` is built from `table`, so these
    // three must stay in this order and `rows` must not change afterwards.
    std::vector<std::string> rows = SixtyReactions();
    std::vector<std::string_view> table{rows.begin(), rows.end()};
    LList ls{*home.options, table};
};

TEST(ReturnMenuNumsTest, GivesTheFewestSubmenusThatHoldEveryReaction) {
    for (int count = 26; count <= 673; ++count) {
        // `n` carries the count in and the number of direct items out; `s` starts at -1 so that a
        // result never written is noticed.
        int n = count;
        int s = -1;
        returnMenuNums(n, s);
        // Each submenu takes one of the 25 top places and offers 25, a gain of 24, so this is
        // (count - 25) / 24 rounded up. For 49 it gives 1, with 24 + 25 places exactly full; for
        // 50 it gives 2, leaving 23 direct items.
        const int fewest = (count - 25 + 23) / 24;
        ASSERT_EQ(s, fewest) << count;
        ASSERT_EQ(n, 25 - s) << count;
        ASSERT_GE(n + 25 * s, count);
    }
}

TEST_F(JumpMenusTest, NumberedMenuPlacesItemsOnTheTopLevelAndInSubmenus) {
    // `direct` counts the items in front of the submenus and `sizes` the items within each. For 50
    // reactions that is 23 direct, then 25 and 2.
    struct Case {
        int count;
        int direct;
        std::vector<std::string> captions;
        std::vector<int> sizes;
    };
    // Larger menus first: each build must forget the numbers of the one before.
    const Case cases[] = {
        {50, 23, {"[24.  through  48.]", "[49.  through  50.]"}, {25, 2}},
        {30, 24, {"[25.  through  30.]"}, {6}},
        {26, 24, {"[25.  through  26.]"}, {2}},
        {25, 25, {}, {}},
        {1, 1, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Clears the choice of the round before; otherwise the 50 of the first case would still be
        // chosen in the smaller ones.
        ls.DeSelectAll();
        Choose(1, c.count);
        // The current reaction is the last, inside the last submenu when there is one.
        ls.bookmark = At(c.count);

        const auto menu = BuildJumpMenu(ls, nullptr);
        ASSERT_LE(menu->actions().size(), 25);
        EXPECT_EQ(menu->actions().size(), c.direct + static_cast<int>(c.captions.size()));
        EXPECT_EQ(Captions(*menu), c.captions);
        // Submenus stand behind all direct items, so number j is found at position `direct` + j.
        for (std::size_t j = 0; j < c.sizes.size(); ++j)
            EXPECT_EQ(menu->actions()[c.direct + static_cast<int>(j)]->menu()->actions().size(),
                      c.sizes[j]);

        const auto items = Items(*menu);
        // An assertion rather than an expectation, because the loop below indexes up to `count`.
        ASSERT_EQ(static_cast<int>(items.size()), c.count);
        for (int k = 1; k <= c.count; ++k) {
            const Item& item = items[static_cast<std::size_t>(k - 1)];
            EXPECT_EQ(item.text, std::to_string(k) + ". " + Name(k));
            EXPECT_EQ(item.id, Cmd::FirstJump + k - 1);
            EXPECT_EQ(item.checked, k == c.count) << k;
            EXPECT_EQ(item.submenu.empty(), k <= c.direct) << k;
        }
        // Only the current reaction's item can be ticked at all; the others are plain entries.
        EXPECT_EQ(CheckableItems(*menu), 1);
        for (int i = 1; i <= 60; ++i)
            EXPECT_EQ(At(i)->menuId, i <= c.count ? 43000u + i - 1 : 0u) << i;
    }
}

TEST_F(JumpMenusTest, OneChosenReactionIsOneTickedItemInBothMenus) {
    Choose(5, 5);
    ls.bookmark = At(5);
    EXPECT_EQ(Items(*BuildJumpMenu(ls, nullptr)),
              (std::vector<Item>{{"1. " + Name(5), 43000, true, ""}}));
    // Even a lone group gets a submenu, and its items carry no running number. Numbering starts
    // again at 43000, replacing what the other menu wrote.
    const auto groups = BuildGroupJumpMenu(ls, nullptr);
    EXPECT_EQ(groups->actions().size(), 1);
    EXPECT_EQ(Items(*groups), (std::vector<Item>{{Name(5), 43000, true, "Zeta"}}));
    EXPECT_EQ(At(5)->menuId, 43000u);
}

TEST_F(JumpMenusTest, GroupMenuListsGroupsAndNamesInAscendingOrder) {
    // By Name these are r60, r59, r40, r39 and r20. The ids follow the sorted order of the menu,
    // not the order of the list, so s22 (r39) comes first.
    for (int i : {1, 2, 21, 22, 41})
        ls.ChooseNode(Stem(i));
    ls.bookmark = At(22);
    const auto menu = BuildGroupJumpMenu(ls, nullptr);
    EXPECT_EQ(Items(*menu), (std::vector<Item>{
                                {"r39", 43000, true, "Alpha"},
                                {"r40", 43001, false, "Alpha"},
                                {"r20", 43002, false, "Mid"},
                                {"r59", 43003, false, "Zeta"},
                                {"r60", 43004, false, "Zeta"},
                            }));
    EXPECT_EQ(CheckableItems(*menu), 1);
    // The numbers stay on the reactions for the pick, made after the menu is gone.
    EXPECT_EQ(At(22)->menuId, 43000u);
    EXPECT_EQ(At(1)->menuId, 43004u);
    EXPECT_EQ(At(3)->menuId, 0u);
}

TEST_F(JumpMenusTest, GroupOfThirtyContinuesInASecondSubmenu) {
    // Ten reactions moved from Alpha into Zeta make a group of thirty.
    Choose(1, 31);
    for (int i = 21; i <= 30; ++i)
        At(i)->groupName = "Zeta";
    ls.bookmark = At(25);

    const auto menu = BuildGroupJumpMenu(ls, nullptr);
    EXPECT_EQ(Captions(*menu), (std::vector<std::string>{"Alpha", "Zeta", "Zeta (cont.)"}));
    std::vector<Item> expected{{"r30", 43000, false, "Alpha"}};
    // Zeta now holds r31 to r60. Its first 25 names end at r55 and the other five continue in the
    // second submenu. Ids run on across submenus: r31 has 43001 and r60 has 43030. The tick is on
    // r36, which is s25.
    for (int name = 31; name <= 60; ++name)
        expected.push_back({Numbered("r", name), 43000 + name - 30, name == 36,
                            name <= 55 ? "Zeta" : "Zeta (cont.)"});
    EXPECT_EQ(Items(*menu), expected);
}

TEST_F(JumpMenusTest, GroupMenuStopsAtThirtySubmenus) {
    // 29 groups of one and a group of 31 would need 31 submenus.
    Choose(1, 60);
    // The padded names G01 to G29 sort in front of H, so H is the group that meets the limit.
    for (int i = 1; i <= 29; ++i)
        At(i)->groupName = Numbered("G", i);
    for (int i = 30; i <= 60; ++i)
        At(i)->groupName = "H";

    const auto menu = BuildGroupJumpMenu(ls, nullptr);
    const auto captions = Captions(*menu);
    ASSERT_EQ(captions.size(), 30u);
    EXPECT_EQ(captions.back(), "H");
    const auto items = Items(*menu);
    // H keeps one submenu of 25, r01 to r25. That makes 54 items, the last with id 43000 + 53.
    ASSERT_EQ(items.size(), 29u + 25u);
    EXPECT_EQ(items.back(), (Item{"r25", 43053, false, "H"}));
    // H's last six names (r26 to r31) have no place and no number.
    for (int i = 30; i <= 35; ++i)
        EXPECT_EQ(At(i)->menuId, 0u) << i;
}

TEST_F(JumpMenusTest, NumberedMenuFollowsTheListOrderAfterASort) {
    Choose(1, 30);
    ls.bookmark = At(1);
    // Taken before the sort, to show at the end that the grouped menu does its own ordering and
    // does not depend on the list's.
    const auto groupsBefore = Items(*BuildGroupJumpMenu(ls, nullptr));
    EXPECT_EQ(Items(*BuildJumpMenu(ls, nullptr)).front(), (Item{"1. r60", 43000, true, ""}));

    ls.SortByReaction(true);
    const auto items = Items(*BuildJumpMenu(ls, nullptr));
    ASSERT_EQ(items.size(), 30u);
    EXPECT_EQ(items.front(), (Item{"1. r31", 43000, false, ""}));
    // The bookmark still points at s01 (r60), which the sort has moved from first to thirtieth, so
    // the tick has moved into the submenu.
    EXPECT_EQ(items.back(), (Item{"30. r60", 43029, true, "[25.  through  30.]"}));
    EXPECT_EQ(At(30)->menuId, 43000u);
    EXPECT_EQ(Items(*BuildGroupJumpMenu(ls, nullptr)), groupsBefore);
}

TEST(JumpMenuTextTest, NamesShowExactly) {
    TestHome home;
    // An ampersand in a menu text marks a shortcut key, so those in names must be doubled to
    // appear.
    const std::string_view table[] = {":Acids & bases", "Caf\xE9 & co;s1;1;d;", "end;end;0;end;"};
    LList ls(*home.options, table);
    ls.ChooseNode("s1");
    // "&&" shows as "&"; the name that is not UTF-8 is read as Latin-1.
    EXPECT_EQ(BuildJumpMenu(ls, nullptr)->actions()[0]->text(),
              QStringLiteral("1. Caf\u00e9 && co"));
    const auto groups = BuildGroupJumpMenu(ls, nullptr);
    EXPECT_EQ(groups->actions()[0]->menu()->title(), QStringLiteral("Acids && bases"));
    EXPECT_EQ(groups->actions()[0]->menu()->actions()[0]->text(),
              QStringLiteral("Caf\u00e9 && co"));
}

// Puts the page on screen without an application around it. The sink only records command numbers,
// so a test sees what would be run without a reload taking place.
class PageJumpTest : public JumpMenusTest {
protected:
    PageJumpTest() {
        page.SetCommandSink([this](int id) { commands.push_back(id); });
        page.move(40, 50);
        page.show();
        QApplication::processEvents();
    }

    MainDialog page{*home.options, ls};
    std::vector<int> commands;
};

TEST_F(PageJumpTest, PickingAnItemMakesItCurrentAndReloads) {
    Choose(1, 30);
    // With 30 chosen, 24 items are direct, so s27 sits in the submenu and the first pick has to
    // open it.
    ls.bookmark = At(27);

    // Queued first, because Jump does not return until the menu has closed.
    OnMenuOpen(PickTicked);
    page.Jump();
    EXPECT_EQ(commands, std::vector<int>{Cmd::ReloadCurrent});
    EXPECT_EQ(ls.bookmark, At(27));

    OnMenuOpen([](QMenu& menu) {
        Pick(menu,
             FindItem(menu, [](const QAction& a) { return a.text() == QLatin1String("3. r58"); }));
    });
    page.Jump();
    EXPECT_EQ(ls.bookmark, At(3));

    // The grouped menu shows bare names; r40 is s21, in group Alpha.
    OnMenuOpen([](QMenu& menu) {
        Pick(menu,
             FindItem(menu, [](const QAction& a) { return a.text() == QLatin1String("r40"); }));
    });
    page.GJump();
    EXPECT_EQ(ls.bookmark, At(21));
    // One reload for each of the three picks, including the first, which chose the reaction that
    // was already current.
    EXPECT_EQ(commands, std::vector<int>(3, Cmd::ReloadCurrent));
    EXPECT_TRUE(boxes.shown.empty());
    // The menus and their submenus are gone.
    EXPECT_TRUE(page.findChildren<QMenu*>().isEmpty());
}

TEST_F(PageJumpTest, MenusOpenBelowThePageTopAtTheLeftEdge) {
    Choose(1, 2);
    // The page has no parent, so its geometry is in screen coordinates, as is the position of the
    // pop-up.
    const QPoint top = page.geometry().topLeft();
    QPoint shownAt;
    const auto closeAndRecord = [&shownAt](QMenu& menu) {
        // Read while the menu is still open; the menu is gone once Jump returns.
        shownAt = menu.pos();
        menu.close();
    };
    OnMenuOpen(closeAndRecord);
    page.Jump();
    EXPECT_EQ(shownAt, top + QPoint(0, 30));
    OnMenuOpen(closeAndRecord);
    page.GJump();
    EXPECT_EQ(shownAt, top + QPoint(60, 30));
}

TEST_F(PageJumpTest, DismissingTheMenuChangesNothing) {
    Choose(1, 3);
    ls.bookmark = At(2);
    OnMenuOpen([](QMenu& menu) { QTest::keyClick(&menu, Qt::Key_Escape); });
    page.GJump();
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(ls.bookmark, At(2));
    EXPECT_TRUE(page.findChildren<QMenu*>().isEmpty());
}

TEST_F(PageJumpTest, UnknownCommandNumberLeavesTheReactionAndSaysSo) {
    Choose(1, 3);
    ls.bookmark = At(2);
    // Building the menu gives the three reactions 43000 to 43002, which makes 43003 the first
    // number that belongs to none.
    const auto menu = BuildJumpMenu(ls, &page);
    page.EvCommand(43003);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(ls.bookmark, At(2));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Error setting WM command Id!  Cannot jump to reaction.");
    EXPECT_EQ(boxes.shown[0].caption, "Notice");
    EXPECT_EQ(boxes.shown[0].icon, MsgIcon::Warning);
    EXPECT_EQ(boxes.shown[0].buttons, MsgButtons::Ok);
}

// The jump buttons in the running application.
using AppJumpTest = RunningAppTest;

// With both settings off, loading a reaction covers its name and drawing. Uncovering them by hand
// first makes the covers' return proof that the reaction was loaded again.
TEST_F(AppJumpTest, PickingTheTickedItemReloadsWithTheAutoDisplaySettings) {
    home.options->showGroupAndName = false;
    home.options->showReaction = false;
    ls.ChooseNode("ah_ashft");
    ls.ChooseNode("ah_alkox");
    // Starting from the tail, OpenNextRxn goes on to the first chosen reaction; `current` is
    // therefore read only after that call.
    ls.bookmark = ls.tail;
    app.OpenNextRxn();
    Node* const current = ls.bookmark;
    app.ViewName();
    app.ViewRxn();
    ASSERT_FALSE(app.mainDialog->IsNameCovered());
    ASSERT_FALSE(app.mainDialog->IsReactionCovered());

    OnMenuOpen(PickTicked);
    PagePart<QPushButton>(app.mainDialog, "jumpButton")->click();
    EXPECT_EQ(ls.bookmark, current);
    EXPECT_TRUE(app.mainDialog->IsNameCovered());
    EXPECT_TRUE(app.mainDialog->IsReactionCovered());

    // Uncovers the name again, so that the last check depends on the second button and not on the
    // reload before it.
    app.ViewName();
    OnMenuOpen(PickTicked);
    PagePart<QPushButton>(app.mainDialog, "groupJumpButton")->click();
    EXPECT_EQ(ls.bookmark, current);
    EXPECT_TRUE(app.mainDialog->IsNameCovered());
}

} // namespace
