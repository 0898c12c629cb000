#pragma once

#include <QFont>
#include <QListView>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class QKeyEvent;
class QMouseEvent;
class QPainter;
class QStyleOptionViewItem;

// One row of a check list: a text and its check state. The caller owns the items; the
// list only points at them, so toggling a row changes the caller's item.
struct TCheckListItem {
    static constexpr std::uint32_t kUnchecked = 0;
    static constexpr std::uint32_t kChecked = 1;
    static constexpr std::uint32_t kIndeterminate = 2;

    TCheckListItem() = default;
    // An item made indeterminate has three states.
    TCheckListItem(std::string_view text, std::uint32_t state)
        : itemText(text), checkState(state), hasThreeStates(state == kIndeterminate) {}

    void Toggle();
    void Check() { checkState = kChecked; }
    void Uncheck() { checkState = kUnchecked; }
    void SetIndeterminate();
    // Leaving three states makes an indeterminate item checked.
    void SetThreeStates(bool flag);
    void SetText(std::string_view text) { itemText = text; }
    // At most n bytes of the text, cut without splitting a character.
    std::string GetText(std::size_t n) const;
    bool IsChecked() const { return checkState == kChecked; }

    std::string itemText; // empty when the item has none
    std::uint32_t checkState = kUnchecked;
    bool hasThreeStates = false;
};

// A list of rows that each show a check box and a text, drawn by PaintItem. The space
// bar, or a click in the box column, toggles the focused row.
class TCheckList final : public QListView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCheckList)

public:
    static constexpr std::size_t kMaxItems = 100;
    // Clicks left of this x (from the list's inner left edge) toggle.
    static constexpr int kBoxColumnWidth = 15;

    // A child of `parent` at x, y, w by h pixels of its client area, found by control id `id`.
    TCheckList(QWidget* parent, int id, int x, int y, int w, int h);

    // Shows the caller's items sorted by text. They must stay alive, and in place, while
    // the list shows them. More than kMaxItems are refused with a message and leave the
    // list empty.
    void LoadRxns(std::span<TCheckListItem> items);
    // The item shown in `row`, or null when there is no such row.
    TCheckListItem* GetItemAtIndex(int row) const;
    // Repaints every row; the first visible row and the selected row stay.
    void Update();
    // Toggles the item of `row`, as the space bar does the focused row's.
    void ToggleRow(int row);
    // Draws one row: `option` gives its rectangle and its focus and selection state.
    void PaintItem(QPainter& painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const;

protected:
    // The typed space.
    void keyPressEvent(QKeyEvent* event) override;
    // The left button in the box column, after the list's own selecting.
    void mousePressEvent(QMouseEvent* event) override;

private:
    class Rows;
    class RowPainter;

    void ToggleFocused();

    Rows* rows;
    QFont itemFont;
};
