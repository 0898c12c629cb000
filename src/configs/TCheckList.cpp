#include "configs/TCheckList.h"

#include "platform/FixedText.h"
#include "platform/MessageBox.h"
#include "platform/TextCodec.h"
#include "platform/TextCompare.h"
#include "platform/gui/AccessiblePart.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/Fonts.h"

#include <QAbstractListModel>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Rows of one fixed height: 16 pixels make the box from t + 1 to b - 1 square and fit the
// 15-pixel text.
constexpr int kRowHeight = 16;
// Rows are sorted by their texts' first 99 bytes.
constexpr std::size_t kSortedTextLength = 99;

// The platform's rectangle with right and bottom edges exclusive.
QRect Span(int left, int top, int right, int bottom) {
    return {left, top, right - left, bottom - top};
}

// Where a row's text goes: right of the box column, to the row's right edge.
QRect TextRect(const QRect& row) {
    return Span(row.left() + 17, row.top(), row.left() + row.width(), row.top() + row.height());
}

// The platform's dotted focus rectangle: every other pixel of the rectangle's border
// inverted, so that it stays visible when the selected row's area is inverted after it.

void DrawFocusRect(QPainter& painter, const QRect& rect) {
    QList<QPoint> dots;
    const auto dot = [&dots](int x, int y) {
        if (((x + y) & 1) == 0)
            dots.append({x, y});
    };
    for (int x = rect.left(); x <= rect.right(); ++x) {
        dot(x, rect.top());
        if (rect.bottom() > rect.top())
            dot(x, rect.bottom());
    }
    for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
        dot(rect.left(), y);
        if (rect.right() > rect.left())
            dot(rect.right(), y);
    }
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawPoints(dots.data(), static_cast<int>(dots.size()));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void InvertRect(QPainter& painter, const QRect& rect) {
    painter.setCompositionMode(QPainter::CompositionMode_Difference);
    painter.fillRect(rect, Qt::white);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

} // namespace

void TCheckListItem::Toggle() {
    if (hasThreeStates)
        checkState = checkState == kIndeterminate ? kUnchecked
                     : checkState == kChecked     ? kIndeterminate
                                                  : kChecked;
    else
        checkState = checkState == kChecked ? kUnchecked : kChecked;
}

void TCheckListItem::SetIndeterminate() {
    checkState = kIndeterminate;
    hasThreeStates = true;
}

void TCheckListItem::SetThreeStates(bool flag) {
    hasThreeStates = flag;
    if (!flag && checkState == kIndeterminate)
        checkState = kChecked;
}

std::string TCheckListItem::GetText(std::size_t n) const {
    return itemText.substr(0, CutLength(itemText, n));
}

// The rows: pointers to the caller's items, in the order shown. They hold no data for the
// view: the rows paint themselves, a screen reader reads them through RowAccessible, and,
// like a list box without stored strings, the list is not searched by typed letters.
class TCheckList::Rows final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void Reset(std::vector<TCheckListItem*> items) {
        beginResetModel();
        shown = std::move(items);
        endResetModel();
    }

    TCheckListItem* At(int row) const {
        return row >= 0 && row < rowCount() ? shown[static_cast<std::size_t>(row)] : nullptr;
    }

    void AllChanged() {
        if (!shown.empty())
            emit dataChanged(index(0), index(rowCount() - 1));
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(shown.size());
    }

    QVariant data(const QModelIndex&, int) const override { return {}; }

private:
    std::vector<TCheckListItem*> shown;
};

class TCheckList::RowPainter final : public QStyledItemDelegate {
public:
    explicit RowPainter(TCheckList* list) : QStyledItemDelegate(list), list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        list->PaintItem(*painter, option, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), kRowHeight};
    }

    // Only the list toggles its rows. Qt's own check box handling would take clicks on
    // its idea of the box away from the list's selecting.
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&,
                     const QModelIndex&) override {
        return false;
    }

    // A name too long for its row is cut when drawn; its tip shows it whole.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override {
        const TCheckListItem* item = list->GetItemAtIndex(index.row());
        if (!item || event->type() != QEvent::ToolTip)
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        const QString text = DecodeText(item->itemText);
        const QRect room = TextRect(option.rect);
        if (QFontMetrics(list->itemFont).horizontalAdvance(text) > room.width())
            QToolTip::showText(event->globalPos(), text, view->viewport(), room);
        else
            QToolTip::hideText();
        return true;
    }

private:
    const TCheckList* list;
};

namespace {

// A row as a screen reader meets it: a check box, which says that it can be ticked and
// whether it is (the list rows Qt makes say only "checked", and nothing while unticked).
class RowAccessible final : public AccessiblePart<TCheckList>, public QAccessibleActionInterface {
public:
    RowAccessible(TCheckList* list, int row) : AccessiblePart(list), row(row) {}

    bool isValid() const override { return Item() != nullptr; }
    QString text(QAccessible::Text t) const override {
        const TCheckListItem* item = Item();
        return item && t == QAccessible::Name ? DecodeText(item->itemText) : QString();
    }
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect shown = owner->visualRect(owner->model()->index(row, 0));
        return {owner->viewport()->mapToGlobal(shown.topLeft()), shown.size()};
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override {
        QAccessible::State state;
        const TCheckListItem* item = Item();
        if (!item) {
            state.invalid = true;
            return state;
        }
        state.focusable = state.selectable = state.checkable = true;
        state.checked = item->checkState == TCheckListItem::kChecked;
        state.checkStateMixed = item->checkState == TCheckListItem::kIndeterminate;
        const QModelIndex index = owner->model()->index(row, 0);
        state.focused = owner->hasFocus() && owner->currentIndex() == index;
        state.selected = owner->selectionModel()->isSelected(index);
        state.offscreen = !owner->viewport()->rect().intersects(owner->visualRect(index));
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString& name) override {
        if (name == toggleAction() && isValid())
            owner->ToggleRow(row);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    const TCheckListItem* Item() const { return owner ? owner->GetItemAtIndex(row) : nullptr; }

    int row;
};

// The list with its rows as its children; each row's interface is made once and kept
// while the list lives, reading whatever item its row shows.
class CheckListAccessible final : public QAccessibleWidget {
public:
    explicit CheckListAccessible(TCheckList* list) : QAccessibleWidget(list, QAccessible::List) {}
    ~CheckListAccessible() override {
        for (QAccessible::Id id : rows)
            QAccessible::deleteAccessibleInterface(id);
    }
    CheckListAccessible(const CheckListAccessible&) = delete;
    CheckListAccessible& operator=(const CheckListAccessible&) = delete;

    int childCount() const override { return List()->model()->rowCount(); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        while (rows.size() <= static_cast<std::size_t>(index))
            rows.push_back(QAccessible::registerAccessibleInterface(
                new RowAccessible(List(), static_cast<int>(rows.size()))));
        return QAccessible::accessibleInterface(rows[static_cast<std::size_t>(index)]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const auto found = std::ranges::find_if(rows, [child](QAccessible::Id id) {
            return QAccessible::accessibleInterface(id) == child;
        });
        return found == rows.end() ? -1 : static_cast<int>(found - rows.begin());
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        const QPoint inside = List()->viewport()->mapFromGlobal(QPoint(x, y));
        return child(List()->indexAt(inside).row());
    }
    QAccessibleInterface* focusChild() const override {
        return List()->hasFocus() ? child(List()->currentIndex().row()) : nullptr;
    }

private:
    TCheckList* List() const { return static_cast<TCheckList*>(widget()); }

    mutable std::vector<QAccessible::Id> rows;
};

QAccessibleInterface* CheckListAccessibleFactory(const QString& className, QObject* object) {
    if (className == QLatin1String(TCheckList::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new CheckListAccessible(static_cast<TCheckList*>(object));
    return nullptr;
}

} // namespace

TCheckList::TCheckList(QWidget* parent, int id, int x, int y, int w, int h)
    : QListView(parent), rows(new Rows(this)), itemFont(MakeFont("kvrfont", 15, 6, 400)) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(CheckListAccessibleFactory);
        return true;
    }();
    (void)factoryInstalled;
    setObjectName(ControlName(id));
    setProperty("controlId", id);
    setGeometry(x, y, w, h);
    setModel(rows);
    setItemDelegate(new RowPainter(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
}

void TCheckList::LoadRxns(std::span<TCheckListItem> items) {
    if (items.size() > kMaxItems) {
        // The caller may have released the items shown so far: the list must not go on
        // showing them, not even behind the message box.
        rows->Reset({});
        ShowMessageBox(nullptr, "Too many reactions to display.", "Limit Exceeded", MsgIcon::Error);
        return;
    }
    struct Pair {
        std::string_view text;
        TCheckListItem* item;
    };
    std::vector<Pair> pairs;
    pairs.reserve(items.size());
    for (TCheckListItem& item : items)
        pairs.push_back(
            {std::string_view(item.itemText).substr(0, CutLength(item.itemText, kSortedTextLength)),
             &item});
    // n passes over the neighbours, swapping only a greater text: equal texts keep the
    // order of the caller's array.
    for (std::size_t pass = 0; pass < pairs.size(); ++pass)
        for (std::size_t i = 0; i + 1 < pairs.size(); ++i)
            if (CompareText(pairs[i].text, pairs[i + 1].text) > 0)
                std::swap(pairs[i], pairs[i + 1]);

    std::vector<TCheckListItem*> sorted;
    sorted.reserve(pairs.size());
    for (const Pair& pair : pairs)
        sorted.push_back(pair.item);
    rows->Reset(std::move(sorted));
}

TCheckListItem* TCheckList::GetItemAtIndex(int row) const {
    return rows->At(row);
}

// A change of the rows' data repaints them and tells screen readers; it neither scrolls
// the list nor changes its selection.
void TCheckList::Update() {
    rows->AllChanged();
}

void TCheckList::ToggleFocused() {
    ToggleRow(currentIndex().row());
}

void TCheckList::ToggleRow(int row) {
    TCheckListItem* item = GetItemAtIndex(row);
    if (!item)
        return;
    item->Toggle();
    Update();
    // A screen reader says "checked" or "not checked" when told the row's state changed.
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(QAccessible::queryAccessibleInterface(this)->child(row),
                                          changed);
        QAccessible::updateAccessibility(&event);
    }
}

void TCheckList::keyPressEvent(QKeyEvent* event) {
    // Each typed space counts, auto-repeat included.
    if (event->text() == QLatin1String(" ") && GetItemAtIndex(currentIndex().row())) {
        ToggleFocused();
        return;
    }
    QListView::keyPressEvent(event);
}

void TCheckList::mousePressEvent(QMouseEvent* event) {
    QListView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && event->position().x() < kBoxColumnWidth)
        ToggleFocused();
}

void TCheckList::PaintItem(QPainter& painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    const TCheckListItem* item = GetItemAtIndex(index.row());
    if (!item)
        return;
    const int l = option.rect.left();
    const int t = option.rect.top();
    const int r = l + option.rect.width();
    const int b = t + option.rect.height();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The platform's window colour is the background of lists: Qt's Base role.
    painter.fillRect(Span(l, t, r, b), option.palette.color(QPalette::Base));

    // A black outline one pixel wide, filled white.
    const QRect box = Span(l + 1, t + 1, l + 15, b - 1);
    painter.fillRect(box, Qt::black);
    painter.fillRect(box.adjusted(1, 1, -1, -1), Qt::white);
    if (item->checkState == TCheckListItem::kIndeterminate)
        painter.fillRect(box.adjusted(1, 1, -1, -1), option.palette.color(QPalette::Button));

    if (item->checkState == TCheckListItem::kChecked ||
        item->checkState == TCheckListItem::kIndeterminate) {
        const int cx = (l + 1) + ((l + 15) - (l + 1)) / 2;
        const int cy = (t + 1) + ((b - 1) - (t + 1)) / 2 + 2;
        painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawLine(cx, cy, cx - 3, cy - 3);
        painter.drawLine(cx, cy, l + 13, t + 3);
    }

    const QRect text = TextRect(option.rect);
    painter.setFont(itemFont);
    painter.setPen(option.palette.color(QPalette::Text));
    // Clipped to the rectangle; the text is shown as it is, without mnemonic markers.
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     DecodeText(item->itemText));

    if (option.state & QStyle::State_HasFocus)
        DrawFocusRect(painter, text);
    if (option.state & QStyle::State_Selected)
        InvertRect(painter, text);
    painter.restore();
}
