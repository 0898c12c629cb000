#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <span>

class QDialog;

// The kinds of control a dialog template holds.
enum class ControlKind {
    PushButton,
    DefPushButton, // pressed by the Enter key
    Edit,
    MultiLineEdit,
    ListBox,
    DropDownList, // a combo box without an editable field
    DropDown,     // a combo box with an editable field
    CheckBox,
    AutoRadioButton, // consecutive radio buttons of a kind form one exclusive group
    RadioButton,     // plain: grouped alike, and the dialog itself checks one of its pair
    GroupBox,
    LeftText,
    CenterText,
    EtchedFrame,
    Slider,    // horizontal when wider than high
    ScrollBar, // horizontal when wider than high
    Custom,    // a placeholder that the dialog replaces with a widget of its own
};

// Style bits of a control.
enum ControlStyle : unsigned {
    kNoStyle = 0,
    kSunken = 1u << 0, // an etched frame cut into the dialog, not standing out of it
};

// Static controls that the code never addresses share this id.
inline constexpr int kNoControlId = -1;

struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text; // nullptr when the control has none
    int x, y, w, h;   // dialog units
    unsigned style;
};

struct DialogTemplate {
    int id;
    const char* caption;
    const char* fontName;
    int fontPoints; // only the 8-point dialog font is laid out
    int w, h;       // the client area, in dialog units
    std::span<const ControlTemplate> controls;
};

// Dialog units of the 8-point dialog font in pixels (a horizontal unit is 1.5 px, a
// vertical one 1.625 px), rounded to the nearest pixel, halves away from zero.
int DluToPixelsX(int units);
int DluToPixelsY(int units);
// The corners are converted, so that a control that ends where the dialog ends still
// does in pixels.
QRect DluToPixels(int x, int y, int w, int h);

// Gives `dialog` the template's caption, font and fixed client size and creates its
// controls as children, each named by ControlName and carrying its id in the property
// "controlId". A field without text (an edit box, a list, a slider) takes the name of
// the label nearest above or beside it, and that label's mnemonic.
void BuildDialog(QDialog& dialog, const DialogTemplate& dialogTemplate);

QString ControlName(int id);

// The control of `dialog` with this id, or null when it has none of this type.
template <class T> T* FindControl(QWidget* dialog, int id) {
    return dialog->findChild<T*>(ControlName(id), Qt::FindDirectChildrenOnly);
}

// Puts `replacement` in the place of control `id` (its geometry, name, id, stacking and
// tab order) as a child of `dialog`, and deletes the placeholder. False when there is no
// such control; the caller then keeps `replacement`.
bool ReplaceControl(QWidget* dialog, int id, QWidget* replacement);
