/*
 * Drives a check list widget and its items with Qt events and direct calls, then checks item
 * states, row order, scrolling, message boxes, accessibility data and drawn pixels. The items stay
 * in the fixture's own vector and the rows refer to those same objects, so a test sends a click or
 * key to a row and reads the result from the vector. Rows are sorted by text, so a row number and
 * a vector index often differ. The drawing tests build on the same fixture, grab the viewport as
 * an image and probe it at offsets from each row's rectangle.
 */
#include "configs/TCheckList.h"

#include "support/MessageRecorder.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPalette>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using State = std::uint32_t;
constexpr State kUnchecked = TCheckListItem::kUnchecked;
constexpr State kChecked = TCheckListItem::kChecked;
constexpr State kIndeterminate = TCheckListItem::kIndeterminate;

// Covers every transition of both modes. With two states an indeterminate item becomes checked.
// With three, the cycle is unchecked, checked, indeterminate, unchecked.
TEST(TCheckListItemTest, TogglesThroughTwoOrThreeStates) {
    struct Case {
        bool threeStates;
        State before;
        State after;
    };
    // A state outside the three counts as unchecked.
    const Case cases[] = {
        {false, kUnchecked, kChecked},      {false, kChecked, kUnchecked},
        {false, kIndeterminate, kChecked},  {false, 7, kChecked},
        {true, kUnchecked, kChecked},       {true, kChecked, kIndeterminate},
        {true, kIndeterminate, kUnchecked}, {true, 7, kChecked},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "three states " << c.threeStates << ", " << c.before);
        TCheckListItem item;
        item.hasThreeStates = c.threeStates;
        item.checkState = c.before;
        item.Toggle();
        EXPECT_EQ(item.checkState, c.after);
    }
}

// Constructing with the indeterminate state, or setting it later, switches three-state mode on, so
// the state and the mode agree. Leaving the mode turns indeterminate into checked, while an
// unchecked item stays unchecked.
TEST(TCheckListItemTest, TakesThreeStatesWithTheIndeterminateState) {
    EXPECT_TRUE(TCheckListItem("a", kIndeterminate).hasThreeStates);
    EXPECT_FALSE(TCheckListItem("a", kChecked).hasThreeStates);
    EXPECT_FALSE(TCheckListItem().hasThreeStates);
    EXPECT_EQ(TCheckListItem().checkState, kUnchecked);

    TCheckListItem item;
    item.SetIndeterminate();
    EXPECT_EQ(item.checkState, kIndeterminate);
    EXPECT_TRUE(item.hasThreeStates);
    item.SetThreeStates(false);
    EXPECT_EQ(item.checkState, kChecked);
    item.Uncheck();
    item.SetThreeStates(true);
    item.SetThreeStates(false);
    EXPECT_EQ(item.checkState, kUnchecked);
}

// The limit counts bytes, not characters. The text is three one-byte letters and a two-byte UTF-8
// character, 5 bytes in all: a limit of 5 returns it whole, while 4 would split the last
// character, so that character is dropped entirely.
TEST(TCheckListItemTest, GivesItsTextCutWithoutSplittingACharacter) {
    TCheckListItem item("old", kUnchecked);
    item.SetText("Caf\xC3\xA9");
    EXPECT_EQ(item.GetText(99), "Caf\xC3\xA9");
    EXPECT_EQ(item.GetText(5), "Caf\xC3\xA9");
    EXPECT_EQ(item.GetText(4), "Caf");
    EXPECT_EQ(TCheckListItem().GetText(99), "");
}

class CheckListTest : public ::testing::Test {
protected:
    // Runs after all members are built, so the list is already inside the window and becomes
    // visible with it. Clicks, row rectangles and grabs rely on that.
    CheckListTest() {
        window.resize(240, 140);
        window.show();
    }

    // As the dialog does: the list lets go of the old items before they are released.
    void Load(std::vector<TCheckListItem> newItems) {
        list.LoadRxns({});
        items = std::move(newItems);
        // Passes the member and not the parameter, because the rows point at the elements
        // themselves. After this call the vector must not grow, shrink or be reassigned except
        // through another Load.
        list.LoadRxns(items);
    }

    // Numbering from 100 keeps every number at three digits, so text order equals index order and
    // row n shows items[n]. Starting at 0 would sort "Reaction 10" before "Reaction 2".
    static std::vector<TCheckListItem> Numbered(int n) {
        std::vector<TCheckListItem> made;
        for (int i = 0; i < n; ++i)
            made.emplace_back("Reaction " + std::to_string(100 + i), kUnchecked);
        return made;
    }

    int RowCount() const { return list.model()->rowCount(); }
    QModelIndex Row(int row) const { return list.model()->index(row, 0); }
    QRect RowRect(int row) const { return list.visualRect(Row(row)); }
    // Looks one pixel inside the viewport's corner. Gives -1 when no row lies there, as in an
    // empty list.
    int FirstVisibleRow() const { return list.indexAt(QPoint(1, 1)).row(); }

    // Sends the key press straight to the list, so it arrives whether or not the list has keyboard
    // focus, and the auto-repeat flag can be set to imitate a held key.
    void TypeSpace(bool autoRepeat = false) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                        autoRepeat);
        QApplication::sendEvent(&list, &press);
    }

    // x is in viewport coordinates, and y is the middle of the row. The row must be scrolled into
    // view, or the point falls outside the viewport.
    void Click(int row, int x) {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(x, RowRect(row).center().y()));
    }

    // The order of these members matters. They are destroyed in reverse, so the list goes before
    // the items it points to and before the window, which would otherwise try to delete it as a
    // child.
    MessageRecorder boxes;
    QWidget window;
    std::vector<TCheckListItem> items;
    TCheckList list{&window, 7, 0, 0, 200, 120};
};

TEST_F(CheckListTest, ShowsTheCallersItemsSortedKeepingEqualTextsInArrayOrder) {
    Load({{"delta", kUnchecked},
          {"same", kUnchecked},
          {"Alpha", kChecked},
          {"charlie", kUnchecked},
          {"same", kChecked},
          {"alpha", kUnchecked},
          {"bravo", kUnchecked}});
    // The locale's order puts a lower-case letter before its capital.
    const int expected[] = {5, 2, 6, 3, 0, 1, 4};
    ASSERT_EQ(RowCount(), 7);
    for (int row = 0; row < 7; ++row) {
        SCOPED_TRACE(row);
        // Comparing addresses shows that the list hands back the caller's objects, and tells apart
        // the two items that both read "same": index 1 must come before index 4.
        EXPECT_EQ(list.GetItemAtIndex(row), &items[static_cast<std::size_t>(expected[row])]);
    }
    EXPECT_EQ(list.GetItemAtIndex(-1), nullptr);
    EXPECT_EQ(list.GetItemAtIndex(7), nullptr);
    EXPECT_TRUE(boxes.shown.empty());
}

// The first two texts differ only in their 100th byte, "z" against "b". Comparing whole texts
// would swap them; cut to 99 bytes they are equal and keep their array order.
TEST_F(CheckListTest, SortsByTheFirst99BytesOfEachText) {
    const std::string common(99, 'a');
    Load({{common + "z", kUnchecked}, {common + "b", kUnchecked}, {"b", kUnchecked}});
    EXPECT_EQ(list.GetItemAtIndex(0), &items[0]);
    EXPECT_EQ(list.GetItemAtIndex(1), &items[1]);
    EXPECT_EQ(list.GetItemAtIndex(2), &items[2]);
}

TEST_F(CheckListTest, LoadsAHundredItemsAndRefusesMoreLeavingTheListEmpty) {
    Load(Numbered(100));
    EXPECT_EQ(RowCount(), 100);
    EXPECT_TRUE(boxes.shown.empty());

    // Refused while the hundred are shown: the list shows none of them afterwards.
    std::vector<TCheckListItem> tooMany = Numbered(101);
    // The list must keep none of these, since the local vector ends with the test body while the
    // list lives on in the fixture.
    list.LoadRxns(tooMany);
    EXPECT_EQ(RowCount(), 0);
    EXPECT_EQ(list.GetItemAtIndex(0), nullptr);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Too many reactions to display.");
    EXPECT_EQ(boxes.shown[0].caption, "Limit Exceeded");
    EXPECT_EQ(boxes.shown[0].icon, MsgIcon::Error);
    EXPECT_EQ(boxes.shown[0].owner, nullptr);
}

// Sorting puts "a", items[1], in row 0 and "b", items[0], in row 1. Held-key repeats toggle just
// as a first press does.
TEST_F(CheckListTest, EveryTypedSpaceTogglesTheFocusedRow) {
    Load({{"b", kUnchecked}, {"a", kIndeterminate}});
    list.setCurrentIndex(Row(1));
    TypeSpace();
    EXPECT_EQ(items[0].checkState, kChecked);
    TypeSpace(true);
    EXPECT_EQ(items[0].checkState, kUnchecked);

    list.setCurrentIndex(Row(0));
    // The item starts indeterminate and has three states, so four presses take it through a full
    // cycle and back to unchecked.
    const State expected[] = {kUnchecked, kChecked, kIndeterminate, kUnchecked};
    for (const State state : expected) {
        TypeSpace(true);
        EXPECT_EQ(items[1].checkState, state);
    }

    // Other keys must not toggle. Even if both did, the three-state item would show it: two
    // toggles from unchecked end at indeterminate.
    QTest::keyClick(&list, Qt::Key_A);
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(items[1].checkState, kUnchecked);
    EXPECT_EQ(items[0].checkState, kUnchecked);
}

TEST_F(CheckListTest, SpaceWithoutAFocusedRowTogglesNothing) {
    Load({{"a", kUnchecked}, {"b", kUnchecked}});
    // Loading must leave no row current, otherwise the key press below would have a target and the
    // test would prove nothing.
    ASSERT_FALSE(list.currentIndex().isValid());
    TypeSpace();
    EXPECT_EQ(items[0].checkState, kUnchecked);
    EXPECT_EQ(items[1].checkState, kUnchecked);

    Load({});
    TypeSpace();
    EXPECT_EQ(RowCount(), 0);
}

TEST_F(CheckListTest, AClickInTheBoxColumnSelectsAndTogglesFurtherRightOnlySelects) {
    struct Case {
        int x;
        bool toggles;
    };
    // Pixels 0 to 14 toggle and 15 is the first that does not. The box's right outline is drawn at
    // offset 14, so the clickable column ends with the box.
    const Case cases[] = {{0, true}, {8, true}, {14, true}, {15, false}, {100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // Reloading for each case restores the checked state and drops the previous selection, so
        // no case depends on the one before it.
        Load({{"a", kUnchecked}, {"b", kUnchecked}, {"c", kChecked}});
        Click(2, c.x);
        EXPECT_EQ(list.currentIndex().row(), 2);
        EXPECT_TRUE(list.selectionModel()->isSelected(Row(2)));
        EXPECT_EQ(items[2].checkState, c.toggles ? kUnchecked : kChecked);
        EXPECT_EQ(items[0].checkState, kUnchecked);
        EXPECT_EQ(items[1].checkState, kUnchecked);
    }
}

TEST_F(CheckListTest, ANameCutByItsRowShowsWholeAsATipAndAShortOneShowsNone) {
    const std::string longName =
        "Hydride reduction of carbonyl compounds via lithium aluminum hydride";
    Load({{"PCC oxidation", kUnchecked}, {longName, kUnchecked}});
    // The long name sorts into row 0 and the short one into row 1. The short one goes first, so no
    // tip from the long name can still be showing when it is checked.
    const struct {
        int row;
        QString tip;
    } cases[] = {{1, QString()}, {0, QString::fromStdString(longName)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const QPoint at = RowRect(c.row).center();
        // Sending the help event directly to the viewport avoids waiting for the mouse to hover.
        QHelpEvent help(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &help);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), c.tip);
    }
}

TEST_F(CheckListTest, ATogglePaintsAgainWithoutScrollingOrChangingTheSelection) {
    Load(Numbered(40));
    list.scrollTo(Row(20), QAbstractItemView::PositionAtTop);
    ASSERT_EQ(FirstVisibleRow(), 20);
    const int scrolled = list.verticalScrollBar()->value();
    // At x 100 the click only selects row 23, so the space does the toggling there. The next
    // click, at x 3, both selects and toggles row 24, leaving that row as the sole selection.
    Click(23, 100);
    TypeSpace();
    Click(24, 3);
    EXPECT_TRUE(items[23].IsChecked());
    EXPECT_TRUE(items[24].IsChecked());
    EXPECT_EQ(FirstVisibleRow(), 20);
    EXPECT_EQ(list.verticalScrollBar()->value(), scrolled);
    EXPECT_EQ(list.selectionModel()->selectedRows(), QModelIndexList{Row(24)});

    // An explicit refresh must keep the scroll position and selection as well.
    list.Update();
    EXPECT_EQ(FirstVisibleRow(), 20);
    EXPECT_EQ(list.selectionModel()->selectedRows(), QModelIndexList{Row(24)});
}

// Pixels of the rows as drawn, in the list's inner coordinates.
// A screen reader finds each row as a check box that can be ticked, reads its text and
// whether it is ticked, and ticks it with the row's action.
TEST_F(CheckListTest, RowsReadAsCheckBoxesThatTheirActionTicks) {
    Load({{"beta", kChecked}, {"alpha", kUnchecked}, {"gamma", kIndeterminate}});
    QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(&list);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->role(), QAccessible::List);
    ASSERT_EQ(shown->childCount(), 3);
    // In the order shown, not the order loaded: row 0 is items[1], row 1 is items[0] and row 2 is
    // items[2]. An indeterminate item reports mixed and not checked.
    const struct {
        const char* name;
        bool checked, mixed;
    } rows[] = {{"alpha", false, false}, {"beta", true, false}, {"gamma", false, true}};
    for (int r = 0; r < 3; ++r) {
        QAccessibleInterface* row = shown->child(r);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->role(), QAccessible::CheckBox);
        EXPECT_EQ(row->text(QAccessible::Name).toStdString(), rows[r].name);
        EXPECT_TRUE(row->state().checkable) << rows[r].name;
        EXPECT_EQ(row->state().checked, rows[r].checked) << rows[r].name;
        EXPECT_EQ(row->state().checkStateMixed, rows[r].mixed) << rows[r].name;
        EXPECT_EQ(row->parent(), shown);
        EXPECT_EQ(shown->indexOfChild(row), r);
        // Asking twice must return the same pointer, so a client can hold on to a row's interface
        // and compare it.
        EXPECT_EQ(shown->child(r), row) << "one interface a row";
        EXPECT_EQ(row->rect(),
                  QRect(list.viewport()->mapToGlobal(RowRect(r).topLeft()), RowRect(r).size()));
    }
    // Accessibility positions are screen coordinates, so the row's centre is mapped from the
    // viewport before the lookup.
    EXPECT_EQ(shown->childAt(list.viewport()->mapToGlobal(RowRect(1).center()).x(),
                             list.viewport()->mapToGlobal(RowRect(1).center()).y()),
              shown->child(1));

    QAccessibleActionInterface* action = shown->child(0)->actionInterface();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});
    action->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(items[1].checkState, kChecked) << "alpha, shown first";
    EXPECT_TRUE(shown->child(0)->state().checked);

    // A shorter list leaves the rows past its end without an item.
    QAccessibleInterface* third = shown->child(2);
    Load({{"only", kUnchecked}});
    EXPECT_EQ(shown->childCount(), 1);
    EXPECT_FALSE(third->isValid());
    EXPECT_EQ(shown->child(0)->text(QAccessible::Name), QStringLiteral("only"));
}

// The leading letters make sorted order match array order, so row 0 is unchecked, row 1 checked
// and row 2 indeterminate. Activation is waited for because the window system grants it
// asynchronously and the focus test depends on it.
class CheckListDrawingTest : public CheckListTest {
protected:
    CheckListDrawingTest() {
        Load({{"a unchecked", kUnchecked},
              {"b checked", kChecked},
              {"c indeterminate", kIndeterminate}});
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Makes row 1 current first, so it is drawn selected while rows 0 and 2 are drawn plain. The
    // tests index the image with row coordinates, which takes one image pixel per widget pixel.
    QImage Shot() {
        list.setCurrentIndex(Row(1));
        return list.viewport()->grab().toImage();
    }

    static bool IsBlack(const QImage& image, int x, int y) {
        return image.pixelColor(x, y) == QColor(Qt::black);
    }
    static bool IsWhite(const QImage& image, int x, int y) {
        return image.pixelColor(x, y) == QColor(Qt::white);
    }
    // Pixels darker than mid-grey in the rectangle.
    static int DarkPixels(const QImage& image, const QRect& rect) {
        int dark = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    }
};

TEST_F(CheckListDrawingTest, DrawsTheBoxWithItsOutlineOnEveryRow) {
    const QImage shot = Shot();
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QRect r = RowRect(row);
        // b is one past the row's last pixel, unlike QRect::bottom(). With t at 0 and a height of
        // 16, b is 16 and the box's lowest line, b - 2, is at 14.
        const int l = r.left(), t = r.top(), b = r.top() + r.height();
        EXPECT_EQ(r.height(), 16);
        // From (l + 1, t + 1) to (l + 15, b - 1), right and bottom exclusive.
        for (const QPoint corner : {QPoint(l + 1, t + 1), QPoint(l + 14, t + 1),
                                    QPoint(l + 1, b - 2), QPoint(l + 14, b - 2)})
            EXPECT_TRUE(IsBlack(shot, corner.x(), corner.y())) << corner.x() << "," << corner.y();
        EXPECT_TRUE(IsBlack(shot, l + 7, t + 1));
        EXPECT_TRUE(IsBlack(shot, l + 1, t + 8));
        for (const QPoint outside : {QPoint(l, t), QPoint(l + 15, t + 1), QPoint(l + 16, b - 2),
                                     QPoint(l + 1, t), QPoint(l + 1, b - 1)})
            EXPECT_TRUE(IsWhite(shot, outside.x(), outside.y()))
                << outside.x() << "," << outside.y();
    }
}

TEST_F(CheckListDrawingTest, TicksCheckedAndIndeterminateRowsOnly) {
    const QImage shot = Shot();
    // The area inside the outline, 12 by 12 pixels: offsets 2 to 13 both ways. Leaving the outline
    // out lets an unticked box count zero dark pixels.
    const auto interior = [this](int row) {
        const QRect r = RowRect(row);
        return QRect(QPoint(r.left() + 2, r.top() + 2),
                     QPoint(r.left() + 13, r.top() + r.height() - 3));
    };
    EXPECT_EQ(DarkPixels(shot, interior(0)), 0);
    for (int row = 1; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QRect r = RowRect(row);
        const int l = r.left(), t = r.top(), b = r.top() + r.height();
        const int cx = l + 8;
        // For a row at l 0, t 0 and b 16 this gives 1 + 14 / 2 + 2 = 10, with cx at 8. The tick is
        // then probed at (6, 8), (8, 9) and (12, 4).
        const int cy = (t + 1) + ((b - 1) - (t + 1)) / 2 + 2;
        EXPECT_GT(DarkPixels(shot, interior(row)), 10);
        // Both strokes: down to the centre from the upper left, up to the upper right.
        EXPECT_TRUE(IsBlack(shot, cx - 2, cy - 2));
        EXPECT_TRUE(IsBlack(shot, cx, cy - 1));
        EXPECT_TRUE(IsBlack(shot, l + 12, t + 4));
        // The lower corners stay clear.
        EXPECT_FALSE(IsBlack(shot, l + 2, b - 3));
        EXPECT_FALSE(IsBlack(shot, l + 13, b - 3));
    }
    // Only the indeterminate box is filled with the face colour.
    const QColor face = list.palette().color(QPalette::Button);
    // If the face colour were white, the next checks could not tell a filled box from an empty
    // one.
    ASSERT_NE(face, QColor(Qt::white));
    // QRect::bottom() is the last pixel row, so this is offset 13, a lower corner of the interior
    // that the tick does not reach.
    EXPECT_EQ(shot.pixelColor(RowRect(2).left() + 2, RowRect(2).bottom() - 2), face);
    EXPECT_TRUE(IsWhite(shot, RowRect(1).left() + 2, RowRect(1).bottom() - 2));
}

TEST_F(CheckListDrawingTest, InvertsTheSelectedRowsTextAreaButNotItsBoxColumn) {
    // The focus rectangle is probed below, so the list needs keyboard focus before the image is
    // taken.
    list.setFocus();
    const QImage shot = Shot();
    ASSERT_TRUE(list.hasFocus());
    const QRect selected = RowRect(1);
    const int t = selected.top();
    const int right = selected.left() + selected.width() - 1;
    // The text area from l + 17: black where the list is white, the text light.
    EXPECT_TRUE(IsBlack(shot, right - 3, t + 5));
    // Inset by one pixel on every side to keep the focus rectangle's dots out of the count. Pixels
    // that are not dark must then come from the text.
    const QRect textArea(QPoint(selected.left() + 18, t + 1), QPoint(right - 1, t + 14));
    EXPECT_LT(DarkPixels(shot, textArea), textArea.width() * textArea.height());
    EXPECT_GT(textArea.width() * textArea.height() - DarkPixels(shot, textArea), 20);
    // The box column is drawn as on any other row.
    EXPECT_TRUE(IsWhite(shot, selected.left(), t + 5));
    EXPECT_TRUE(IsWhite(shot, selected.left() + 15, t + 5));
    EXPECT_TRUE(IsWhite(shot, selected.left() + 16, t + 5));
    EXPECT_TRUE(IsWhite(shot, selected.left() + 2, selected.bottom() - 2));
    EXPECT_TRUE(IsBlack(shot, selected.left() + 1, t + 1));
    // The focus rectangle's dots on the text area's border, inverted with it.
    const int x = selected.left() + 20;
    // Neighbouring pixels on the border must differ, which a solid line would fail.
    EXPECT_NE(IsWhite(shot, x, t), IsWhite(shot, x + 1, t));
    // White dots fall where x + t is even. With the row's left at 0 and t at 16, x is 20 and the
    // sum 36, so pixel 20 is white and pixel 21 is not.
    EXPECT_TRUE(IsWhite(shot, (x + t) % 2 == 0 ? x : x + 1, t));

    // An unselected row keeps the list's colours: dark text on white.
    const QRect other = RowRect(0);
    // The same distance from the right edge as the probe on the selected row, so the two
    // backgrounds compare directly.
    EXPECT_TRUE(IsWhite(shot, right - 3, other.top() + 5));
    EXPECT_GT(DarkPixels(shot, QRect(QPoint(other.left() + 17, other.top()),
                                     QPoint(right, other.bottom()))),
              20);
}

} // namespace
