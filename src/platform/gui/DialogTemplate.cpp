#include "platform/gui/DialogTemplate.h"

#include "platform/TextCodec.h"
#include "platform/gui/Fonts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <QScrollBar>
#include <QSlider>
#include <algorithm>
#include <cassert>
#include <vector>

namespace {

// Base units of the 8-point dialog font: its average character width and its height.
constexpr int kBaseUnitX = 6;
constexpr int kBaseUnitY = 13;
constexpr int kNormalWeight = 400;

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDiv(int a, int b, int c) {
    // Widened before multiplying, so the product cannot overflow an int. Division truncates, so
    // half the divisor is first added away from zero: 3 horizontal units give (18 + 2) / 4 = 5,
    // and -3 give (-18 - 2) / 4 = -5.
    const long long product = static_cast<long long>(a) * b;
    const long long half = c / 2;
    return static_cast<int>(product >= 0 ? (product + half) / c : (product - half) / c);
}

// What a screen reader reads: the text without its mnemonic markers.
QString AccessibleText(const QString& text) {
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The marker is dropped and the character after it kept unexamined, so "Save && E&xit"
        // becomes "Save & Exit". An ampersand at the very end marks nothing and stays.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

// A square control counts as vertical.
Qt::Orientation OrientationOf(const ControlTemplate& control) {
    return control.w > control.h ? Qt::Horizontal : Qt::Vertical;
}

// The dialog is the parent of each widget made here and so owns it. Lists, combo boxes, sliders
// and frames take no `text`; BuildDialog still uses it as their accessible name.
QWidget* MakeControl(const ControlTemplate& control, const QString& text, QDialog& dialog) {
    switch (control.kind) {
    case ControlKind::PushButton:
        return new QPushButton(text, &dialog);
    case ControlKind::DefPushButton: {
        auto* button = new QPushButton(text, &dialog);
        button->setDefault(true);
        return button;
    }
    case ControlKind::Edit:
        return new QLineEdit(text, &dialog);
    case ControlKind::MultiLineEdit:
        return new QPlainTextEdit(text, &dialog);
    case ControlKind::ListBox:
        return new QListWidget(&dialog);
    case ControlKind::DropDownList:
    case ControlKind::DropDown: {
        auto* combo = new QComboBox(&dialog);
        combo->setEditable(control.kind == ControlKind::DropDown);
        return combo;
    }
    case ControlKind::CheckBox:
        return new QCheckBox(text, &dialog);
    case ControlKind::AutoRadioButton:
    case ControlKind::RadioButton:
        return new QRadioButton(text, &dialog);
    case ControlKind::GroupBox:
        return new QGroupBox(text, &dialog);
    case ControlKind::LeftText:
    case ControlKind::CenterText: {
        auto* label = new QLabel(text, &dialog);
        // Without this, text that looks like markup would be shown as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setAlignment(
            (control.kind == ControlKind::CenterText ? Qt::AlignHCenter : Qt::AlignLeft) |
            Qt::AlignTop);
        return label;
    }
    case ControlKind::EtchedFrame: {
        auto* frame = new QFrame(&dialog);
        frame->setFrameStyle(QFrame::Box |
                             ((control.style & kSunken) ? QFrame::Sunken : QFrame::Raised));
        return frame;
    }
    case ControlKind::Slider:
        return new QSlider(OrientationOf(control), &dialog);
    case ControlKind::ScrollBar:
        return new QScrollBar(OrientationOf(control), &dialog);
    case ControlKind::Custom:
        break;
    }
    // A custom control starts as an empty widget that holds its geometry, name and label until
    // ReplaceControl swaps it out.
    return new QWidget(&dialog);
}

void PlaceControl(QWidget* widget, const ControlTemplate& control, int dialogWidth) {
    QRect rect = DluToPixels(control.x, control.y, control.w, control.h);
    // A combo box's template height includes its drop-down list; the closed box keeps
    // its natural height.
    if (control.kind == ControlKind::DropDownList || control.kind == ControlKind::DropDown)
        rect.setHeight(widget->sizeHint().height());
    // A list box shows whole rows only, its height cut to the rows that fit, as the
    // templates were laid out for: the modify dialog's list would run into the group box
    // below it.
    if (const auto* list = qobject_cast<QListWidget*>(widget)) {
        const int row = list->fontMetrics().height();
        const int frame = 2 * list->frameWidth();
        rect.setHeight(std::max(rect.height() - frame, row) / row * row + frame);
    }
    // The stand-in face runs a little wider than the one the templates were laid out
    // for: a left-aligned label takes the room its line needs, up to the dialog's edge.
    if (const auto* label = qobject_cast<QLabel*>(widget);
        label && control.kind == ControlKind::LeftText) {
        const int needed = label->fontMetrics().horizontalAdvance(label->text()) + 1;
        rect.setWidth(
            std::clamp(needed, rect.width(), std::max(rect.width(), dialogWidth - rect.x())));
    }
    widget->setGeometry(rect);
}

// Kinds that usually carry no caption of their own and need a label to name them. Custom is among
// them because ReplaceControl passes the name and the label on to the final widget.
bool IsField(ControlKind kind) {
    switch (kind) {
    case ControlKind::Edit:
    case ControlKind::MultiLineEdit:
    case ControlKind::ListBox:
    case ControlKind::DropDownList:
    case ControlKind::DropDown:
    case ControlKind::Slider:
    case ControlKind::ScrollBar:
    case ControlKind::Custom:
        return true;
    default:
        return false;
    }
}

bool IsLabel(const ControlTemplate& control) {
    return (control.kind == ControlKind::LeftText || control.kind == ControlKind::CenterText) &&
           control.text && *control.text;
}

// How far `label` lies from `field` as the field's label: just above it and across
// from it, or beside it on its row; -1 when it is neither.
int LabelGap(const ControlTemplate& label, const ControlTemplate& field) {
    // Edges that only touch do not count as overlapping. A label at y 10, 8 high, over a field at
    // y 20 has a gap of 2. Beside the field, on either side, the larger difference is the real
    // distance, and it is negative when the two overlap, which gives -1. Above the field, an
    // overlap counts as 0 instead.
    constexpr int kMaxGap = 12; // dialog units
    const bool across = label.x < field.x + field.w && field.x < label.x + label.w;
    const bool onRow = label.y < field.y + field.h && field.y < label.y + label.h;
    int gap = -1;
    if (across && label.y < field.y)
        gap = std::max(0, field.y - (label.y + label.h));
    else if (onRow)
        gap = std::max(field.x - (label.x + label.w), label.x - (field.x + field.w));
    return gap >= 0 && gap <= kMaxGap ? gap : -1;
}

// A field is named after its label, the static text nearest above or beside it, and
// the label's mnemonic goes to it, as a screen reader and the keyboard expect.
void NameFieldsAfterLabels(std::span<const ControlTemplate> controls,
                           const std::vector<QWidget*>& widgets) {
    for (std::size_t f = 0; f < controls.size(); ++f) {
        if (!IsField(controls[f].kind) || controls[f].text)
            continue;
        QLabel* label = nullptr;
        int best = -1;
        for (std::size_t l = 0; l < controls.size(); ++l) {
            const int gap = IsLabel(controls[l]) ? LabelGap(controls[l], controls[f]) : -1;
            if (gap >= 0 && (best < 0 || gap < best)) {
                best = gap;
                label = qobject_cast<QLabel*>(widgets[l]);
            }
        }
        if (!label)
            continue;
        label->setBuddy(widgets[f]);
        QString name = AccessibleText(label->text()).trimmed();
        if (name.endsWith(u':'))
            name.chop(1);
        widgets[f]->setAccessibleName(name);
        // A screen reader meets the typed text of an editable combo box as a field of its own.
        if (const auto* combo = qobject_cast<QComboBox*>(widgets[f]); combo && combo->lineEdit())
            combo->lineEdit()->setAccessibleName(name);
    }
}

} // namespace

int DluToPixelsX(int units) {
    return MulDiv(units, kBaseUnitX, 4);
}

int DluToPixelsY(int units) {
    return MulDiv(units, kBaseUnitY, 8);
}

QRect DluToPixels(int x, int y, int w, int h) {
    // Position and end are rounded, and the size is their difference. At x 1 and w 1 the edges
    // fall on 2 and 3, so the width is 1, where converting w alone would give 2.
    const QPoint topLeft(DluToPixelsX(x), DluToPixelsY(y));
    const QPoint end(DluToPixelsX(x + w), DluToPixelsY(y + h));
    return QRect(topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y()));
}

// FindControl searches by this name, so it must stay the same for a given id. Controls that share
// kNoControlId share a name too and cannot be told apart by it.
QString ControlName(int id) {
    return QStringLiteral("control%1").arg(id);
}

void BuildDialog(QDialog& dialog, const DialogTemplate& dialogTemplate) {
    // The base units above hold for this font size only.
    assert(dialogTemplate.fontPoints == 8);
    dialog.setWindowTitle(DecodeText(dialogTemplate.caption));
    dialog.setFont(MakeFont(dialogTemplate.fontName, kBaseUnitY, kBaseUnitX, kNormalWeight));
    dialog.setFixedSize(DluToPixelsX(dialogTemplate.w), DluToPixelsY(dialogTemplate.h));

    // The group still open to further radio buttons. Any other control closes it, and a change of
    // radio kind starts a new one: two automatic buttons, two plain ones, a group box and one more
    // plain button make three groups.
    QButtonGroup* radioGroup = nullptr;
    ControlKind radioKind = ControlKind::AutoRadioButton;
    std::vector<QWidget*> widgets;
    for (const ControlTemplate& control : dialogTemplate.controls) {
        const QString text = control.text ? DecodeText(control.text) : QString();
        QWidget* widget = MakeControl(control, text, dialog);
        widgets.push_back(widget);
        widget->setObjectName(ControlName(control.id));
        widget->setProperty("controlId", control.id);
        if (!text.isEmpty())
            widget->setAccessibleName(AccessibleText(text));
        PlaceControl(widget, control, dialog.width());

        if (control.kind != ControlKind::AutoRadioButton &&
            control.kind != ControlKind::RadioButton) {
            radioGroup = nullptr;
            continue;
        }
        // Exclusive, so that a screen reader announces them as radio buttons; the dialog
        // of a plain pair still checks one of them itself.
        if (!radioGroup || radioKind != control.kind)
            radioGroup = new QButtonGroup(&dialog);
        radioKind = control.kind;
        // The cast holds because MakeControl returns a QRadioButton for both radio kinds.
        radioGroup->addButton(static_cast<QRadioButton*>(widget));
    }
    // Has to wait for the loop to end, as a label may come after its field in the template.
    NameFieldsAfterLabels(dialogTemplate.controls, widgets);
}

bool ReplaceControl(QWidget* dialog, int id, QWidget* replacement) {
    QWidget* placeholder = FindControl<QWidget>(dialog, id);
    if (!placeholder)
        return false;
    // Comes first because setParent hides the widget, and because stacking and tab order below
    // need both widgets in the same window.
    replacement->setParent(dialog);
    replacement->setGeometry(placeholder->geometry());
    replacement->setObjectName(placeholder->objectName());
    replacement->setProperty("controlId", id);
    // isVisibleTo ignores that the dialog itself may not be shown yet; isVisible would be false
    // then and leave the replacement hidden.
    replacement->setVisible(placeholder->isVisibleTo(dialog));
    // A name the replacement already has wins over the one taken from the label or template.
    if (replacement->accessibleName().isEmpty())
        replacement->setAccessibleName(placeholder->accessibleName());
    // Done while the placeholder still exists, since its label is recognised by pointing to it.
    for (QLabel* label : dialog->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (label->buddy() == placeholder)
            label->setBuddy(replacement);
    // Placed directly next to the placeholder in both stacking and tab order, the replacement is
    // left in its exact position once the placeholder is deleted. Pointers to the placeholder are
    // invalid from then on.
    replacement->stackUnder(placeholder);
    QWidget::setTabOrder(placeholder, replacement);
    delete placeholder;
    return true;
}
