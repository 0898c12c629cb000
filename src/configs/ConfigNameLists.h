#pragma once

#include "catalogue/NameList.h"
#include "platform/TextCodec.h"
#include "platform/TextCompare.h"

#include <QAbstractItemView>
#include <QByteArray>
#include <QComboBox>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

// Configuration names in the dialogs' lists. Each item keeps the name's bytes as they
// stand in USER.CFG: a name that is not UTF-8 is shown as Latin-1, and its shown text
// would not lead back to it.

// Alphabetically without regard to case; names that compare equal keep their file order.
inline void SortNoCase(std::vector<std::string>& names) {
    StableSortNoCase(names);
}

// The names of a catalogue list in the list boxes' order.
inline std::vector<std::string> SortedNames(std::string_view list) {
    std::vector<std::string> names = ListedNames(list);
    SortNoCase(names);
    return names;
}

inline QVariant NameData(std::string_view name) {
    return QByteArray(name.data(), static_cast<qsizetype>(name.size()));
}

inline std::string NameBytes(const QVariant& data) {
    return data.toByteArray().toStdString();
}

// Replaces the combo box's list with `names`, sorted.
inline void FillNameCombo(QComboBox& combo, std::vector<std::string> names) {
    SortNoCase(names);
    combo.clear();
    for (const std::string& name : names)
        combo.addItem(DecodeText(name), NameData(name));
}

// The name the combo box shows: a listed name's own bytes, else the typed text.
inline std::string ShownName(const QComboBox& combo) {
    const QString text = combo.currentText();
    int index = combo.currentIndex();
    if (index < 0 || combo.itemText(index) != text)
        index = combo.findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    return index >= 0 ? NameBytes(combo.itemData(index)) : EncodeText(text);
}

// The save and delete dialogs close the drop-down list on every repaint of their own.
// Qt repaints a dialog beneath any of its controls that repaints itself (a button losing
// the focus to the opening list, the caret blinking), which would close the list as
// soon as it opens; a control that paints its own background stops that at itself.
inline void StopRepaintsAtControls(QWidget& dialog) {
    for (QWidget* control : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        control->setAutoFillBackground(true);
}

inline void CloseDropDown(QComboBox& combo) {
    if (combo.view()->isVisible())
        combo.hidePopup();
}
