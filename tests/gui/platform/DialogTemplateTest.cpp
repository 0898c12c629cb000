/*
 * Checks how dialogs are built from templates measured in dialog units, how they are placed, and
 * the bitmap loader, message boxes and help window that go with them. BuildDialog turns a template
 * into child widgets that tests then find by control id and type, and BaseDialog adds centring
 * over the main window on its first show. The bitmap tests assemble files byte by byte in memory.
 * Message boxes block their caller, so an answer is queued before one opens, and the help tests
 * look for the viewer's window among the application's top-level widgets.
 */
#include "platform/gui/DialogTemplate.h"
#include "platform/MessageBox.h"
#include "platform/gui/BaseDialog.h"
#include "platform/gui/Dib.h"
#include "platform/gui/HelpViewer.h"
#include "platform/gui/QtMessageBox.h"
#include "resources/DialogTemplates.h"
#include "support/MessageRecorder.h"
#include "support/TempFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// ---- Dialog units and templates ----

TEST(DialogUnitsTest, RoundToTheNearestPixelWithHalvesAwayFromZero) {
    // Halves show in 1 unit across, 1.5 to 2, and in -3, -4.5 to -5; plain rounding in 230 units
    // down, 373.75 to 374, and 231 units down, 375.375 to 375.
    struct Case {
        int units, x, y;
    };
    // 1.5 px and 1.625 px per unit.
    const Case cases[] = {{0, 0, 0},       {1, 2, 2},       {2, 3, 3},       {3, 5, 5},   {4, 6, 7},
                          {230, 345, 374}, {231, 347, 375}, {132, 198, 215}, {-3, -5, -5}};
    for (const Case& c : cases) {
        EXPECT_EQ(DluToPixelsX(c.units), c.x) << c.units;
        EXPECT_EQ(DluToPixelsY(c.units), c.y) << c.units;
    }
    // The corners are converted, so a control ending at the dialog's edge still does.
    EXPECT_EQ(DluToPixels(1, 1, 1, 1), QRect(2, 2, 1, 1));
    // Units 182 + 12 end at 194, which is 315.25 or 315 px. Converting position and height apart
    // would give 296 + 20 = 316, one pixel too far. The + 1 is there because QRect::bottom() is
    // the last row inside.
    EXPECT_EQ(DluToPixels(144, 182, 73, 12).bottom() + 1, DluToPixelsY(194));
}

TEST(DialogTemplatesTest, EveryTemplateBuildsWithUniqueIdsInsideTheDialog) {
    // Lives outside the loop, as dialog ids must differ across all templates, while control ids
    // need to be unique only within one dialog.
    std::set<int> dialogIds;
    for (const DialogTemplate* t : AllDialogTemplates()) {
        SCOPED_TRACE(t->caption);
        EXPECT_TRUE(dialogIds.insert(t->id).second) << "dialog id " << t->id;
        EXPECT_EQ(t->fontPoints, 8);
        QDialog dialog;
        BuildDialog(dialog, *t);
        EXPECT_EQ(dialog.windowTitle().toStdString(), t->caption);
        EXPECT_EQ(dialog.size(), QSize(DluToPixelsX(t->w), DluToPixelsY(t->h)));
        // Equal minimum and maximum sizes mean that the user can't resize the dialog.
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());

        std::set<int> ids;
        for (const ControlTemplate& c : t->controls) {
            SCOPED_TRACE(c.id);
            // Checked in dialog units, on the template itself; the built widget is checked again
            // below in pixels, where rounding could push it over the edge.
            EXPECT_TRUE(QRect(0, 0, t->w, t->h).contains(QRect(c.x, c.y, c.w, c.h)));
            // Controls with this id can't be told apart or looked up, so only their place is
            // checked.
            if (c.id == kNoControlId)
                continue;
            EXPECT_TRUE(ids.insert(c.id).second) << "control id " << c.id;
            const QWidget* widget = FindControl<QWidget>(&dialog, c.id);
            ASSERT_NE(widget, nullptr);
            EXPECT_EQ(widget->property("controlId").toInt(), c.id);
            EXPECT_TRUE(dialog.rect().contains(widget->geometry()));
            // Controls without text are skipped here; a field may take its name from a label
            // instead. The ampersand only marks the mnemonic and must not be read out.
            if (c.text && *c.text) {
                EXPECT_EQ(widget->accessibleName().toStdString(),
                          QString::fromUtf8(c.text).remove(u'&').toStdString());
            }
        }
    }
}

TEST(DialogTemplatesTest, AboutBoxHasItsSunkenFrame) {
    QDialog dialog;
    BuildDialog(dialog, kAboutDialogTemplate);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "About Kalvenor 32");
    EXPECT_EQ(dialog.size(), QSize(347, 215));
    // The id exists but belongs to a frame, so asking for a button must give null and not a
    // wrongly cast pointer.
    EXPECT_EQ(FindControl<QPushButton>(&dialog, 657), nullptr);
    const QFrame* frame = FindControl<QFrame>(&dialog, 657);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->objectName().toStdString(), "control657");
    // The frame starts 3 px down and is 212 px high, so it ends at 215, the dialog's own bottom
    // edge.
    EXPECT_EQ(frame->geometry(), QRect(0, 3, 345, 212));
    EXPECT_EQ(frame->frameShape(), QFrame::Box);
    EXPECT_EQ(frame->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(frame->accessibleName().toStdString(), "AboutFrame");
    // The search is recursive, so the frame is the only widget in the dialog at any depth.
    EXPECT_EQ(dialog.findChildren<QWidget*>().size(), 1);
}

// The order matters: A and B stand together, and the box "Second" parts them from C and D, which
// the radio button test relies on. The combo boxes' height of 80 counts the opened list, so they
// cover later rows only on paper.
constexpr ControlTemplate kEveryKind[] = {
    {1, ControlKind::DefPushButton, "&OK", 150, 5, 40, 14, kNoStyle},
    {2, ControlKind::PushButton, "Cancel", 150, 21, 40, 14, kNoStyle},
    {101, ControlKind::Edit, nullptr, 5, 5, 60, 12, kNoStyle},
    {102, ControlKind::MultiLineEdit, nullptr, 5, 20, 60, 24, kNoStyle},
    {103, ControlKind::ListBox, nullptr, 70, 5, 60, 40, kNoStyle},
    {104, ControlKind::DropDownList, nullptr, 5, 50, 60, 80, kNoStyle},
    {105, ControlKind::DropDown, nullptr, 70, 50, 60, 80, kNoStyle},
    {106, ControlKind::CheckBox, "Check", 5, 66, 50, 10, kNoStyle},
    {107, ControlKind::GroupBox, "First", 5, 80, 90, 24, kNoStyle},
    {108, ControlKind::AutoRadioButton, "A", 10, 90, 30, 10, kNoStyle},
    {109, ControlKind::AutoRadioButton, "B", 50, 90, 30, 10, kNoStyle},
    {110, ControlKind::GroupBox, "Second", 100, 80, 90, 24, kNoStyle},
    {111, ControlKind::AutoRadioButton, "C", 105, 90, 30, 10, kNoStyle},
    {112, ControlKind::AutoRadioButton, "D", 145, 90, 30, 10, kNoStyle},
    {kNoControlId, ControlKind::LeftText, "Left", 5, 110, 40, 9, kNoStyle},
    {kNoControlId, ControlKind::CenterText, "Centre", 50, 110, 40, 9, kNoStyle},
    {113, ControlKind::CenterText, nullptr, 95, 110, 40, 9, kNoStyle},
    {114, ControlKind::EtchedFrame, nullptr, 5, 122, 20, 13, kNoStyle},
    {115, ControlKind::Slider, nullptr, 30, 122, 79, 18, kNoStyle},
    {116, ControlKind::ScrollBar, nullptr, 180, 5, 8, 60, kNoStyle},
    {117, ControlKind::Custom, nullptr, 115, 122, 60, 20, kNoStyle},
};
constexpr DialogTemplate kEveryKindDialog{
    .id = 99,
    .caption = "Every kind",
    .fontName = "MS Sans Serif",
    .fontPoints = 8,
    .w = 200,
    .h = 150,
    .controls = kEveryKind,
};

// The dialog member is constructed before the constructor's body runs, so it can be filled there,
// and each test starts with a freshly built one.
class BuiltDialogTest : public ::testing::Test {
protected:
    BuiltDialogTest() { BuildDialog(dialog, kEveryKindDialog); }
    QDialog dialog;
};

TEST_F(BuiltDialogTest, EachKindBecomesItsWidget) {
    EXPECT_TRUE(FindControl<QPushButton>(&dialog, 1)->isDefault());
    EXPECT_EQ(FindControl<QPushButton>(&dialog, 1)->accessibleName().toStdString(), "OK");
    EXPECT_FALSE(FindControl<QPushButton>(&dialog, 2)->isDefault());
    EXPECT_NE(FindControl<QLineEdit>(&dialog, 101), nullptr);
    EXPECT_NE(FindControl<QPlainTextEdit>(&dialog, 102), nullptr);
    EXPECT_NE(FindControl<QListWidget>(&dialog, 103), nullptr);
    EXPECT_FALSE(FindControl<QComboBox>(&dialog, 104)->isEditable());
    EXPECT_TRUE(FindControl<QComboBox>(&dialog, 105)->isEditable());
    EXPECT_NE(FindControl<QCheckBox>(&dialog, 106), nullptr);
    EXPECT_EQ(FindControl<QGroupBox>(&dialog, 107)->title().toStdString(), "First");
    EXPECT_TRUE(FindControl<QLabel>(&dialog, 113)->alignment() & Qt::AlignHCenter);
    // The etched frame is drawn raised, unlike the sunken one of the about box.
    EXPECT_EQ(FindControl<QFrame>(&dialog, 114)->frameShadow(), QFrame::Raised);
    EXPECT_EQ(FindControl<QSlider>(&dialog, 115)->orientation(), Qt::Horizontal);
    EXPECT_EQ(FindControl<QScrollBar>(&dialog, 116)->orientation(), Qt::Vertical);
    // A combo box keeps its closed height; its template height is the drop-down's.
    const QComboBox* combo = FindControl<QComboBox>(&dialog, 104);
    // The template puts it at 5, 50: 7.5 px rounds to 8 and 81.25 to 81. Only the height departs
    // from the template, staying below the 130 px that 80 units make.
    EXPECT_EQ(combo->geometry().topLeft(), QPoint(8, 81));
    EXPECT_LT(combo->height(), DluToPixelsY(80));
    // A control of another type is not found under the id.
    EXPECT_EQ(FindControl<QLineEdit>(&dialog, 1), nullptr);
    EXPECT_EQ(FindControl<QWidget>(&dialog, 999), nullptr);
}

// All four buttons are children of the same dialog, where Qt by default would let only one of them
// be checked, so the groups have to be made explicitly.
TEST_F(BuiltDialogTest, ConsecutiveRadioButtonsFormOneGroup) {
    auto* a = FindControl<QRadioButton>(&dialog, 108);
    auto* b = FindControl<QRadioButton>(&dialog, 109);
    auto* c = FindControl<QRadioButton>(&dialog, 111);
    auto* d = FindControl<QRadioButton>(&dialog, 112);
    // With A and C both checked the pairs must be independent; then B may clear only A, and D only
    // C.
    a->click();
    c->click();
    EXPECT_TRUE(a->isChecked());
    EXPECT_TRUE(c->isChecked());
    b->click();
    EXPECT_FALSE(a->isChecked());
    EXPECT_TRUE(c->isChecked());
    d->click();
    EXPECT_FALSE(c->isChecked());
    EXPECT_TRUE(b->isChecked());
}

TEST_F(BuiltDialogTest, ReplaceControlTakesThePlaceholdersPlace) {
    // Read before the swap, because the placeholder no longer exists afterwards.
    const QRect place = FindControl<QWidget>(&dialog, 117)->geometry();
    // Created without a parent; once the swap succeeds the dialog owns it and deletes it.
    auto* own = new QLabel;
    ASSERT_TRUE(ReplaceControl(&dialog, 117, own));
    EXPECT_EQ(FindControl<QLabel>(&dialog, 117), own);
    EXPECT_EQ(own->parentWidget(), &dialog);
    EXPECT_EQ(own->geometry(), place);
    // One widget under this name means that the placeholder was removed and not just covered.
    EXPECT_EQ(dialog.findChildren<QWidget*>(ControlName(117)).size(), 1);
    // The new widget was put in before the dialog was shown and must appear together with it.
    dialog.show();
    EXPECT_TRUE(own->isVisible());

    // With an unknown id nothing may be touched: the widget stays without a parent and remains the
    // caller's, here a local variable.
    QLabel other;
    EXPECT_FALSE(ReplaceControl(&dialog, 999, &other));
    EXPECT_EQ(other.parentWidget(), nullptr);
}

// A screen reader names every field of the program's dialogs.
TEST(DialogTemplatesTest, EveryFieldHasAName) {
    for (const DialogTemplate* t : AllDialogTemplates()) {
        QDialog dialog;
        BuildDialog(dialog, *t);
        // Direct children only, because lists and combo boxes have inner widgets of their own that
        // are no controls of the template.
        for (QWidget* field : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const bool isField = qobject_cast<QLineEdit*>(field) ||
                                 qobject_cast<QPlainTextEdit*>(field) ||
                                 qobject_cast<QListWidget*>(field) ||
                                 qobject_cast<QComboBox*>(field) || qobject_cast<QSlider*>(field);
            // Read as "if it is a field, it has a name"; labels, buttons and frames pass
            // unchecked.
            EXPECT_TRUE(!isField || !field->accessibleName().isEmpty())
                << t->caption << " " << field->objectName().toStdString();
            // Where the student types into a combo box, the typed text is a field too.
            if (const auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit()) {
                EXPECT_EQ(combo->lineEdit()->accessibleName(), field->accessibleName())
                    << t->caption << " " << field->objectName().toStdString();
            }
        }
    }
}

// What the dialogs show never overlaps: a group box or a frame holds whole controls, and
// nothing else meets another control (a list box's rows are cut to the whole rows that fit,
// so the modify dialog's list stays clear of the group box below it).
TEST(DialogTemplatesTest, NoControlOverlapsAnotherButWhatAFrameHoldsWhole) {
    for (const DialogTemplate* t : AllDialogTemplates()) {
        QDialog dialog;
        BuildDialog(dialog, *t);
        const QList<QWidget*> controls = dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // Labels, lists and multi-line edits derive from QFrame as well, so they are ruled out by
        // name; otherwise one of them could hide an overlap by seeming to hold the other control.
        const auto isFrame = [](const QWidget* w) {
            return qobject_cast<const QGroupBox*>(w) ||
                   (qobject_cast<const QFrame*>(w) && !qobject_cast<const QLabel*>(w) &&
                    !qobject_cast<const QAbstractScrollArea*>(w));
        };
        // A label shows only its text; the rest of its box is the dialog's.
        const auto shown = [](const QWidget* w) {
            // Measures the text as it is aligned and wrapped inside the label, which may be much
            // smaller than the label's box.
            const auto* label = qobject_cast<const QLabel*>(w);
            return label ? label->fontMetrics().boundingRect(label->geometry(),
                                                             label->alignment() | Qt::TextWordWrap,
                                                             label->text())
                         : w->geometry();
        };
        // Starting b after a visits each pair once and never compares a control with itself.
        for (qsizetype a = 0; a < controls.size(); ++a)
            for (qsizetype b = a + 1; b < controls.size(); ++b) {
                const QRect ra = shown(controls[a]), rb = shown(controls[b]);
                // Either of the two may be the frame, since the order of the children doesn't say
                // which is the outer one. A control that sticks out of its frame isn't held and
                // fails.
                const bool held = (isFrame(controls[a]) && ra.contains(rb)) ||
                                  (isFrame(controls[b]) && rb.contains(ra));
                EXPECT_TRUE(held || !ra.intersects(rb))
                    << t->caption << ": " << controls[a]->objectName().toStdString() << " "
                    << controls[b]->objectName().toStdString();
            }
    }
}

// A field takes the name of the label nearest above or beside it, wherever the label
// stands in the template, and the label's mnemonic.
constexpr ControlTemplate kLabelledFields[] = {
    {kNoControlId, ControlKind::LeftText, "&Name of set:", 5, 2, 60, 9, kNoStyle},
    {101, ControlKind::Edit, nullptr, 5, 12, 60, 12, kNoStyle},
    {102, ControlKind::DropDownList, nullptr, 80, 12, 60, 60, kNoStyle},
    {kNoControlId, ControlKind::LeftText, "Colour:", 82, 3, 50, 8, kNoStyle},
    {103, ControlKind::Edit, nullptr, 5, 40, 12, 12, kNoStyle},
    {kNoControlId, ControlKind::LeftText, "Factor (0-5)", 22, 42, 60, 9, kNoStyle},
    {kNoControlId, ControlKind::LeftText, "Far above", 100, 30, 60, 9, kNoStyle},
    {104, ControlKind::Slider, nullptr, 100, 60, 60, 14, kNoStyle},
    {105, ControlKind::Custom, nullptr, 5, 80, 60, 20, kNoStyle},
    {kNoControlId, ControlKind::LeftText, "Reactions", 5, 70, 60, 9, kNoStyle},
    {106, ControlKind::RadioButton, "Color", 100, 80, 40, 10, kNoStyle},
    {107, ControlKind::RadioButton, "Black and white", 140, 80, 40, 10, kNoStyle},
};

TEST(LabelledFieldsTest, EachFieldIsNamedAfterItsNearestLabel) {
    QDialog dialog;
    // In this template "Colour:" and "Reactions" come after the fields they name, and "Factor
    // (0-5)" stands 5 units to the right of its field. "Far above" ends at 39 while the slider
    // starts at 60, so those 21 units are too far for it to count.
    BuildDialog(dialog, {.id = 98,
                         .caption = "Fields",
                         .fontName = "MS Sans Serif",
                         .fontPoints = 8,
                         .w = 200,
                         .h = 110,
                         .controls = kLabelledFields});
    // Swapped in after the labels were matched, so the list must take over both the name and the
    // label's buddy link from the placeholder.
    auto* list = new QListWidget;
    ASSERT_TRUE(ReplaceControl(&dialog, 105, list));
    // The names lack the ampersand and the closing colon of the label texts. An empty name marks
    // the slider, which no label is near enough to name.
    const struct {
        int id;
        const char* name;
    } fields[] = {
        {101, "Name of set"}, {102, "Colour"}, {103, "Factor (0-5)"}, {104, ""}, {105, "Reactions"},
    };
    for (const auto& field : fields) {
        QWidget* widget = FindControl<QWidget>(&dialog, field.id);
        EXPECT_EQ(widget->accessibleName().toStdString(), field.name) << field.id;
        const auto labels = dialog.findChildren<QLabel*>();
        // A label's mnemonic moves the focus to its buddy, so a named field must be the buddy of
        // some label and the unnamed one of none.
        const bool labelled = std::ranges::any_of(
            labels, [widget](QLabel* label) { return label->buddy() == widget; });
        EXPECT_EQ(labelled, *field.name != '\0') << field.id << " has its label's mnemonic";
    }

    // A plain pair is exclusive too, so a screen reader announces radio buttons.
    auto* color = FindControl<QRadioButton>(&dialog, 106);
    auto* bw = FindControl<QRadioButton>(&dialog, 107);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(color)->role(), QAccessible::RadioButton);
    color->click();
    bw->click();
    EXPECT_FALSE(color->isChecked());
    // Clicking a lone radio button that isn't exclusive would uncheck it, so staying checked shows
    // that the pair is exclusive.
    bw->click();
    EXPECT_TRUE(bw->isChecked()) << "the checked one stays checked";
}

// ---- BaseDialog ----

// The offscreen platform gives every window a 2-pixel frame: the about template's
// 347 x 215 client area is 351 x 219 outside, an odd width.
class CenteringTest : public ::testing::Test {
protected:
    QWidget main;

    // The window is shown first because its frame is known only then. resize() sets the size
    // without the frame and move() the outer corner, so the frame is subtracted from the size
    // alone.
    void PlaceMain(const QRect& outer) {
        main.show();
        const QSize frame = main.frameGeometry().size() - main.size();
        main.resize(outer.size() - frame);
        main.move(outer.topLeft());
        // ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(main.frameGeometry(), outer);
    }
};

TEST_F(CenteringTest, HalvesEachSizeBeforeTheSumsAndLeavesTheScreenIfNeeded) {
    struct Case {
        QRect mainOuter;
        QPoint expected;
    };
    // Each half is rounded down before adding: 0 + 640 / 2 - 351 / 2 = 320 - 175 = 145, and 0 +
    // 585 / 2 - 219 / 2 = 292 - 109 = 183. Halving the difference instead, (640 - 351) / 2, would
    // give 144.
    const Case cases[] = {
        {QRect(0, 0, 640, 585), {145, 183}},
        {QRect(101, 57, 641, 480), {246, 188}},
        // Partly off the screen, and so is the dialog; left + (W - w) / 2 would be -356.
        {QRect(-500, -400, 640, 585), {-355, -217}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mainOuter.x());
        PlaceMain(c.mainOuter);
        BaseDialog dialog(&main, kAboutDialogTemplate);
        dialog.show();
        // The expected corners were worked out for this outer size, so with another one they would
        // mean nothing.
        ASSERT_EQ(dialog.frameGeometry().size(), QSize(351, 219));
        EXPECT_EQ(dialog.frameGeometry().topLeft(), c.expected);
        EXPECT_TRUE(dialog.isModal());
    }
}

TEST_F(CenteringTest, ADialogOpenedFromADialogCentresOnTheMainWindow) {
    PlaceMain(QRect(40, 30, 640, 480));
    BaseDialog first(&main, kAboutDialogTemplate);
    first.show();
    // Moved away so that the two possible anchors differ: centring on this dialog would give 0, 0,
    // while the main window gives 40 + 320 - 175 = 185 and 30 + 240 - 109 = 161.
    first.move(0, 0);
    BaseDialog second(&first, kAboutDialogTemplate);
    second.show();
    EXPECT_EQ(second.frameGeometry().topLeft(), QPoint(185, 161));
}

TEST_F(CenteringTest, SetUpOnceOnTheFirstShow) {
    PlaceMain(QRect(0, 0, 640, 585));
    BaseDialog dialog(&main, kAboutDialogTemplate);
    dialog.show();
    dialog.hide();
    // The first show centred the dialog at 145, 183. A place chosen after that has to survive
    // hiding and showing again.
    dialog.move(7, 9);
    dialog.show();
    EXPECT_EQ(dialog.frameGeometry().topLeft(), QPoint(7, 9));
}

// ---- Device-independent bitmaps ----

std::string Le(std::uint32_t value, int bytes) {
    // Lowest byte first, as bitmap headers store their numbers; a value wider than the given bytes
    // loses its upper part.
    std::string out;
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

// A bitmap file: file header, information header, palette (blue, green, red, 0) and the
// pixel bytes as given. A negative height stores the rows top-down.
std::string Bmp(int bits, int compression, int width, int height, const std::vector<QRgb>& palette,
                const std::string& pixels) {
    // Where the pixels start: 14 bytes of file header, 40 of information header and 4 for each
    // colour. That is 118 with the 16-colour palette and 54 without one.
    const std::uint32_t offset = 14 + 40 + 4 * static_cast<std::uint32_t>(palette.size());
    std::string out =
        "BM" + Le(offset + static_cast<std::uint32_t>(pixels.size()), 4) + Le(0, 4) + Le(offset, 4);
    // A negative height goes through the unsigned cast with its bits unchanged, so -2 is stored as
    // FFFFFFFE and reads back as -2.
    out += Le(40, 4) + Le(static_cast<std::uint32_t>(width), 4) +
           Le(static_cast<std::uint32_t>(height), 4) + Le(1, 2) +
           Le(static_cast<std::uint32_t>(bits), 2) +
           Le(static_cast<std::uint32_t>(compression), 4) +
           Le(static_cast<std::uint32_t>(pixels.size()), 4) + Le(2835, 4) + Le(2835, 4) +
           Le(static_cast<std::uint32_t>(palette.size()), 4) + Le(0, 4);
    // A QRgb is 0xAARRGGBB, so with the alpha masked off the low byte first order writes blue,
    // green, red and 0.
    for (QRgb colour : palette)
        out += Le(colour & 0xFFFFFF, 4);
    return out + pixels;
}

// The picture uses only indices 0 to 5. The other entries are grey, a colour it doesn't contain,
// so a wrongly read index above 5 shows up.
const std::vector<QRgb> kPalette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0xFFFF00,
                                    0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080,
                                    0x808080, 0x808080, 0x808080, 0x808080};

// Every file below holds this 3 x 2 picture: red, green, blue over white, black, yellow.
constexpr QRgb kExpected[2][3] = {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
                                  {0xFFFFFFFF, 0xFF000000, 0xFFFFFF00}};

TEST(DibTest, ReadsEveryDepthFromADibFile) {
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Rows are stored bottom first unless the height is negative, and each is padded to four
    // bytes: the three 4-bit pixels 4, 0, 5 make 40 50 plus two zeros, and a 24-bit row has 9
    // bytes plus three. The s suffix keeps the zero bytes, at which a plain C string would end.
    const Case cases[] = {
        {"4-bit", Bmp(4, 0, 3, 2, kPalette, "\x40\x50\0\0\x12\x30\0\0"s)},
        {"8-bit", Bmp(8, 0, 3, 2, kPalette, "\x04\x00\x05\0\x01\x02\x03\0"s)},
        // Encoded runs for the bottom row, an absolute run for the top one.
        {"RLE8", Bmp(8, 1, 3, 2, kPalette,
                     "\x01\x04\x01\x00\x01\x05\0\0"
                     "\0\x03\x01\x02\x03\0"
                     "\0\x01"s)},
        {"24-bit", Bmp(24, 0, 3, 2, {},
                       "\xFF\xFF\xFF\0\0\0\0\xFF\xFF\0\0\0"
                       "\0\0\xFF\0\xFF\0\xFF\0\0\0\0\0"s)},
        {"24-bit top-down", Bmp(24, 0, 3, -2, {},
                                "\0\0\xFF\0\xFF\0\xFF\0\0\0\0\0"
                                "\xFF\xFF\xFF\0\0\0\0\xFF\xFF\0\0\0"s)},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write("drawing.dib", c.bytes);
        const auto image = LoadDib(folder.file("drawing.dib"));
        // Must stop the test here, because the lines below read through the optional.
        ASSERT_TRUE(image.has_value());
        // Whatever depth the file has, the caller gets the same 32-bit format.
        EXPECT_EQ(image->format(), QImage::Format_RGB32);
        ASSERT_EQ(image->size(), QSize(3, 2));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(image->pixel(x, y), kExpected[y][x]) << x << "," << y;
    }
}

// Both a file with the wrong content and a path without a file come back as an empty optional.
TEST(DibTest, GarbageAndMissingFilesGiveNothing) {
    TempFolder folder;
    folder.write("garbage.dib", "this is no bitmap at all");
    EXPECT_FALSE(LoadDib(folder.file("garbage.dib")).has_value());
    EXPECT_FALSE(LoadDib(folder.file("missing.dib")).has_value());
}

TEST(DibTest, BlackAndWhiteKeepsOnlyPureWhite) {
    QImage drawing(20, 10, QImage::Format_RGB32);
    drawing.fill(Qt::white);
    // FEFEFE and FFFFFE are a single step away from white and must still turn black, which a
    // brightness threshold would get wrong.
    const QRgb lines[] = {0xFFFF0000, 0xFF0000FF, 0xFFFFFF00, 0xFFFEFEFE, 0xFFFFFFFE, 0xFF808080};
    for (int x = 0; x < 20; ++x)
        drawing.setPixel(x, 4, lines[x % 6]);
    // A pale green, light enough to pass for white if colours were judged by brightness.
    drawing.setPixel(3, 8, 0xFFC0FFC0);

    QImage mono(3, 3, QImage::Format_Mono); // replaced: another size and format
    BlackAndWhite(drawing, mono);
    ASSERT_EQ(mono.size(), drawing.size());
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            // The expected value is taken from the source pixel, so the background, the line and
            // the single dot are all checked by one rule.
            const bool white = drawing.pixel(x, y) == 0xFFFFFFFF;
            EXPECT_EQ(mono.pixel(x, y), white ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
        }
    EXPECT_EQ(drawing.pixel(0, 4), 0xFFFF0000) << "the colour image is left alone";
}

// ---- Qt message boxes ----

class QtMessageBoxTest : public ::testing::Test {
protected:
    // Taking the handler out returns the one that was set; it is kept and put back by the
    // destructor, so that tests running later don't get real boxes.
    QtMessageBoxTest() : previous(SetMessageBoxHandler(nullptr)) { InstallQtMessageBox(); }
    ~QtMessageBoxTest() override { SetMessageBoxHandler(std::move(previous)); }

    // Holds plain copies because the box is gone by the time the test looks at them.
    struct Seen {
        std::string title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QWidget* parent = nullptr;
        Qt::TextFormat format = Qt::AutoText;
    };

    // Notes what the next box shows and clicks `button` in it once it runs.
    static void AnswerNextBox(QMessageBox::StandardButton button, Seen& seen) {
        // Has to be called before the box is opened: ShowMessageBox doesn't return until it is
        // answered, and the timer fires inside the box's own event loop. The lambda keeps a
        // reference, so `seen` must outlive the box.
        QTimer::singleShot(0, [button, &seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // Leaves only the lambda; `seen` then keeps its defaults.
            ASSERT_NE(box, nullptr);
            seen = {box->windowTitle().toStdString(), box->text().toStdString(), box->icon(),
                    box->standardButtons(),           box->parentWidget(),       box->textFormat()};
            box->button(button)->click();
        });
    }

    MessageBoxHandler previous;
    QWidget owner;
};

TEST_F(QtMessageBoxTest, ShowsIconsButtonsAndTextsAndReturnsTheAnswer) {
    struct Case {
        MsgIcon icon;
        MsgButtons buttons;
        bool owned;
        std::string text;
        QMessageBox::Icon qtIcon;
        QMessageBox::StandardButton click;
        MsgAnswer answer;
        std::string shownText;
    };
    // The byte E9 alone is not valid UTF-8 and is shown as the Latin-1 letter it stands for, so
    // both spellings of the word end up the same on screen. The text with tags must appear with
    // its tags.
    const Case cases[] = {
        {MsgIcon::None, MsgButtons::Ok, true, "Plain", QMessageBox::NoIcon, QMessageBox::Ok,
         MsgAnswer::Ok, "Plain"},
        {MsgIcon::Error, MsgButtons::Ok, false, "<b>not bold</b>", QMessageBox::Critical,
         QMessageBox::Ok, MsgAnswer::Ok, "<b>not bold</b>"},
        {MsgIcon::Warning, MsgButtons::Ok, true, "caf\xC3\xA9", QMessageBox::Warning,
         QMessageBox::Ok, MsgAnswer::Ok, "caf\xC3\xA9"},
        {MsgIcon::Information, MsgButtons::Ok, true, "caf\xE9", QMessageBox::Information,
         QMessageBox::Ok, MsgAnswer::Ok, "caf\xC3\xA9"},
        {MsgIcon::Question, MsgButtons::YesNo, true, "Sure?", QMessageBox::Question,
         QMessageBox::Yes, MsgAnswer::Yes, "Sure?"},
        {MsgIcon::Warning, MsgButtons::YesNo, false, "Sure?", QMessageBox::Warning, QMessageBox::No,
         MsgAnswer::No, "Sure?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Seen seen;
        AnswerNextBox(c.click, seen);
        // Blocks until the queued click closes the box, so `seen` is filled when it returns.
        EXPECT_EQ(ShowMessageBox(c.owned ? &owner : nullptr, c.text, "Caption", c.icon, c.buttons),
                  c.answer);
        EXPECT_EQ(seen.title, "Caption");
        EXPECT_EQ(seen.text, c.shownText);
        // With Qt's automatic format, text that looks like HTML would be rendered and its tags
        // would vanish.
        EXPECT_EQ(seen.format, Qt::PlainText);
        EXPECT_EQ(seen.icon, c.qtIcon);
        EXPECT_EQ(seen.buttons, c.buttons == MsgButtons::YesNo
                                    ? QMessageBox::Yes | QMessageBox::No
                                    : QMessageBox::StandardButtons(QMessageBox::Ok));
        EXPECT_EQ(seen.parent, c.owned ? &owner : nullptr);
    }
}

// ---- Help viewer ----

// The help text, in the window of its own that holds it.
QTextBrowser* HelpWindow() {
    // Hidden windows are listed too, so null means that no help window exists at all, not merely
    // that it can't be seen.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* browser = widget->findChild<QTextBrowser*>())
            return browser;
    return nullptr;
}

TEST(HelpViewerTest, AMissingFileIsReportedOnceByTheViewer) {
    MessageRecorder boxes;
    TempFolder home;
    QWidget owner;
    HelpViewer help;
    const std::string path = home.file("kalvenor.hlp");
    help.Open(path, 1, &owner);
    // Stops the test unless there is exactly one box, since the lines below index into the list.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Cannot open the help file " + path);
    EXPECT_EQ(boxes.shown[0].caption, "Help");
    EXPECT_EQ(boxes.shown[0].icon, MsgIcon::Warning);
    EXPECT_EQ(boxes.shown[0].owner, &owner);
    // The failed call must not leave an empty window behind.
    EXPECT_EQ(HelpWindow(), nullptr);
}

TEST(HelpViewerTest, OpensAtTheTopicsAnchorAndClosesAtExit) {
    MessageRecorder boxes;
    TempFolder home;
    std::string html = "<html><body><h1>Kalvenor 32</h1>";
    // The lines before the anchor push it out of the first view, and those after it leave room to
    // scroll it into place.
    for (int i = 0; i < 200; ++i)
        html += "<p>Line " + std::to_string(i) + "</p>";
    html += "<h2><a name=\"topic3\"></a>Sorting</h2><p>The sorts.</p>";
    for (int i = 0; i < 200; ++i)
        html += "<p>More " + std::to_string(i) + "</p>";
    home.write("kalvenor.hlp", html + "</body></html>");

    HelpViewer help;
    // Topic 3 is looked up as the anchor "topic3".
    help.Open(home.file("kalvenor.hlp"), 3, nullptr);
    QTextBrowser* window = HelpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->window()->windowTitle().toStdString(), "Kalvenor 32 Help");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window->window())->role(), QAccessible::Window);
    EXPECT_GT(window->verticalScrollBar()->value(), 0);

    // The file has no anchor for topic 1, so the view must return to the top and not stay where
    // topic 3 left it.
    help.Open(home.file("kalvenor.hlp"), 1, nullptr);
    EXPECT_EQ(HelpWindow(), window) << "one window, reused";
    EXPECT_EQ(window->verticalScrollBar()->value(), 0);
    EXPECT_TRUE(boxes.shown.empty());

    // Close destroys the window, as HelpWindow would still find a hidden one.
    help.Close();
    EXPECT_EQ(HelpWindow(), nullptr);
}

// A help file of 100 MB took 538 MB when Help opened; one far larger than the manual is
// reported as one that cannot be opened, at once.
TEST(HelpViewerTest, AHelpFileFarLargerThanTheManualIsReportedAtOnce) {
    MessageRecorder boxes;
    TempFolder home;
    home.write("kalvenor.hlp", "<html><body><p>Help</p>");
    // Stretches the short file to 104,857,600 bytes without writing them, so the size alone has to
    // be the reason for refusing it.
    ASSERT_TRUE(QFile::resize(QString::fromStdString(home.file("kalvenor.hlp")), 100 << 20));
    HelpViewer help;
    help.Open(home.file("kalvenor.hlp"), 1, nullptr);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Cannot open the help file " + home.file("kalvenor.hlp"));
    EXPECT_EQ(HelpWindow(), nullptr);
}

// A picture the help names that is a FIFO held Help for ever; what the help names is read
// from regular files only, and the rest of it shows.
TEST(HelpViewerTest, APictureThatIsNoFileShowsNothingAndHoldsNothing) {
    MessageRecorder boxes;
    TempFolder home;
    // The 4 x 4 size serves below to tell this picture from whatever stands in for one that can't
    // be loaded.
    QImage drawn(4, 4, QImage::Format_RGB32);
    drawn.fill(Qt::red);
    ASSERT_TRUE(drawn.save(QString::fromStdString(home.file("drawn.png"))));
    const std::string fifo = home.file("pipe.png");
    // Opening a FIFO for reading blocks until something opens it for writing, and here nothing
    // does.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // By every name: relative, whole and as a URL.
    home.write("kalvenor.hlp", "<html><body><p>Help</p><img src=\"pipe.png\"><img src=\"" + fifo +
                                   "\"><img src=\"file://" + fifo +
                                   "\"><img src=\"missing.png\"><img src=\"drawn.png\">"
                                   "</body></html>");
    // Should Help wait on the FIFO, a writer comes after a while to end the wait, and the
    // test fails instead of hanging.
    std::atomic<bool> shown = false;
    // Both flags are atomic because the test and the rescue thread share them.
    std::atomic<bool> rescued = false;
    std::thread rescue([&] {
        // Waits up to 50 x 100 ms, or 5 s, and ends early once the help is shown.
        for (int i = 0; i < 50 && !shown; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!shown) {
            rescued = true;
            ::close(::open(fifo.c_str(), O_RDWR | O_NONBLOCK));
        }
    });
    HelpViewer help;
    help.Open(home.file("kalvenor.hlp"), 1, nullptr);
    QTextBrowser* window = HelpWindow();
    // An ASSERT here would leave the test with the thread still running, and destroying a
    // std::thread that hasn't been joined ends the program. The null check therefore waits until
    // after the join.
    if (window != nullptr) {
        // Asking for the size forces the layout, and the grab below forces painting, so pictures
        // loaded late are requested before `shown` is set.
        window->document()->size(); // laid out, its pictures loaded
        window->viewport()->grab();
    }
    shown = true;
    rescue.join();
    EXPECT_FALSE(rescued) << "Help waited on the FIFO";
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->toPlainText().left(4), QStringLiteral("Help"));
    // Asks the document for what it holds under that name; if that is no image the result is a
    // null QImage, whose size is 0 x 0.
    const auto picture = [window](const std::string& name) {
        return qvariant_cast<QImage>(window->document()->resource(
            QTextDocument::ImageResource, QUrl(QString::fromStdString(name))));
    };
    for (const std::string& name :
         {std::string("pipe.png"), fifo, "file://" + fifo, std::string("missing.png")})
        EXPECT_NE(picture(name).size(), drawn.size()) << name;
    EXPECT_EQ(picture("drawn.png"), drawn) << "a picture beside the help shows";
    EXPECT_TRUE(boxes.shown.empty());
}

// A screen reader walks the help as a document by its headings and paragraphs, in their
// order, each heading and paragraph with its text; a new text gives new ones.
TEST(HelpViewerTest, TheHelpIsADocumentOfHeadingsAndParagraphs) {
    MessageRecorder boxes;
    TempFolder home;
    home.write("kalvenor.hlp",
               "<html><body><h1>Kalvenor 32</h1><p>A study aid.</p><p>  </p>"
               "<h2>The card</h2><ul><li>the toolbar</li></ul>"
               "<table><tr><td>Load</td></tr></table><h3>Predicting the product</h3>"
               "<p>Tick it.</p></body></html>");
    HelpViewer help;
    help.Open(home.file("kalvenor.hlp"), 1, nullptr);
    QTextBrowser* text = HelpWindow();
    ASSERT_NE(text, nullptr);
    QAccessibleInterface* document = QAccessible::queryAccessibleInterface(text);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->role(), QAccessible::Document);
    EXPECT_EQ(document->text(QAccessible::Name).toStdString(), "Help topics");
    // The blank paragraph has no entry, while the list item and the table cell count as
    // paragraphs.
    const std::vector<std::pair<QAccessible::Role, std::string>> expected = {
        {QAccessible::Heading, "Kalvenor 32"}, {QAccessible::Paragraph, "A study aid."},
        {QAccessible::Heading, "The card"},    {QAccessible::Paragraph, "the toolbar"},
        {QAccessible::Paragraph, "Load"},      {QAccessible::Heading, "Predicting the product"},
        {QAccessible::Paragraph, "Tick it."},
    };
    std::vector<std::pair<QAccessible::Role, std::string>> walked;
    // Each child must lead back to the document and to its own index, since a screen reader moves
    // both ways through the tree.
    for (int k = 0; k < document->childCount(); ++k) {
        QAccessibleInterface* block = document->child(k);
        ASSERT_NE(block, nullptr);
        walked.emplace_back(block->role(), block->text(QAccessible::Name).toStdString());
        EXPECT_EQ(block->parent(), document);
        EXPECT_EQ(document->indexOfChild(block), k);
        ASSERT_NE(block->textInterface(), nullptr);
        // The block offers its text in two ways, as a name and through the text interface, and the
        // two must agree.
        EXPECT_EQ(block->textInterface()->text(0, block->textInterface()->characterCount()),
                  block->text(QAccessible::Name));
        // Holds for all blocks because the text is short enough to lie within the view without
        // scrolling.
        EXPECT_TRUE(document->rect().intersects(block->rect())) << walked.back().second;
    }
    EXPECT_EQ(walked, expected);

    home.write("kalvenor.hlp", "<html><body><h1>Another</h1></body></html>");
    // The window is reused, so the interface fetched earlier is asked again and must now describe
    // the new text, with none of the seven old blocks left.
    help.Open(home.file("kalvenor.hlp"), 1, nullptr);
    ASSERT_EQ(document->childCount(), 1);
    EXPECT_EQ(document->child(0)->text(QAccessible::Name), QStringLiteral("Another"));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(HelpViewerTest, EscapeClosesTheWindowAndTheNextOpenShowsItAgain) {
    TempFolder home;
    home.write("kalvenor.hlp", "<html><body><p>Help</p></body></html>");
    HelpViewer help;
    help.Open(home.file("kalvenor.hlp"), 1, nullptr);
    QTextBrowser* window = HelpWindow();
    ASSERT_NE(window, nullptr);
    // The key press needs a window that is really on screen, so the test waits for that first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window->window()));
    QTest::keyClick(window, Qt::Key_Escape);
    // Escape only hides the window: the same pointer is used again below and must be visible after
    // the next Open.
    EXPECT_FALSE(window->isVisible());
    help.Open(home.file("kalvenor.hlp"), 1, nullptr);
    EXPECT_TRUE(window->isVisible());
}

} // namespace
