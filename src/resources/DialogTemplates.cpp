/*
 * Describes the layout of the program's dialogs as constant data; no widget is made here. Each
 * table of rows gives the controls of one dialog: id, kind, text, position, size and style.
 * Dialog() joins such a table to a resource number, a caption and a size, and the result is one of
 * the constants the header declares. AllDialogTemplates() hands out pointers to those same
 * constants. The templates only refer to the tables, so both have static storage and nothing needs
 * to be set up before use.
 */
#include "resources/DialogTemplates.h"

namespace {

using enum ControlKind;

// The frame nearly fills its dialog of 231 by 132: it ends at 0 + 230 = 230 across and at 2 + 130
// = 132 down, which is the bottom edge. A change to either size needs the other changed with it.
constexpr ControlTemplate kAboutControls[] = {
    {AboutControl::Frame, EtchedFrame, "AboutFrame", 0, 2, 230, 130, kSunken},
};

// Ids hold only within their own dialog: Cancel is 103 here but 2 in the Select, Save, Options and
// Progress dialogs. Go through the enum of the right namespace, not a number shared between
// dialogs.
constexpr ControlTemplate kStartControls[] = {
    {StartControl::ConfigList, ListBox, nullptr, 3, 11, 108, 73, kNoStyle},
    {StartControl::Load, PushButton, "Load", 117, 13, 47, 15, kNoStyle},
    {StartControl::New, PushButton, "New...", 117, 30, 47, 15, kNoStyle},
    {StartControl::Cancel, PushButton, "Cancel", 117, 47, 47, 15, kNoStyle},
    {StartControl::Quit, PushButton, "Quit", 117, 64, 47, 14, kNoStyle},
    {kNoControlId, LeftText, "Available Configurations:", 13, 1, 82, 9, kNoStyle},
};

// The check list of reactions is placed in pixels by the dialog itself.
constexpr ControlTemplate kSelectControls[] = {
    {SelectControl::Ok, DefPushButton, "OK", 151, 5, 47, 14, kNoStyle},
    {SelectControl::Cancel, PushButton, "Cancel", 151, 21, 47, 14, kNoStyle},
    {SelectControl::Save, PushButton, "Save...", 151, 37, 47, 14, kNoStyle},
    {SelectControl::ClearAll, PushButton, "Clear All", 151, 53, 47, 14, kNoStyle},
    {kNoControlId, LeftText, "Group", 12, 8, 60, 8, kNoStyle},
    {kNoControlId, LeftText, "Reaction", 12, 70, 60, 8, kNoStyle},
    {SelectControl::GroupList, ListBox, nullptr, 5, 17, 137, 52, kNoStyle},
};

// As is usual for combo boxes in Windows dialog templates, the height of NameCombo counts its
// opened list. The row runs from 15 to 15 + 44 = 59, across the buttons that start at 41, and
// still ends within the dialog's 62.
constexpr ControlTemplate kSaveControls[] = {
    {SaveControl::Save, DefPushButton, "Save", 11, 41, 50, 14, kNoStyle},
    {SaveControl::Cancel, PushButton, "Cancel", 65, 41, 50, 14, kNoStyle},
    {kNoControlId, LeftText, "Enter Configuration Name:", 21, 3, 85, 9, kNoStyle},
    {SaveControl::NameCombo, DropDown, nullptr, 3, 15, 124, 44, kNoStyle},
};

// The same number means something else here than in the Save dialog: 101 is the name list, where
// there it is the Save button.
constexpr ControlTemplate kDeleteControls[] = {
    {DeleteControl::Delete, PushButton, "Delete", 11, 41, 50, 14, kNoStyle},
    {DeleteControl::Close, PushButton, "Close", 65, 41, 50, 14, kNoStyle},
    {DeleteControl::NameCombo, DropDownList, nullptr, 3, 15, 124, 44, kNoStyle},
    {kNoControlId, LeftText, "Enter Configuration Name:", 21, 3, 89, 10, kNoStyle},
};

// Rows inside a group box are placed from the dialog's corner, not from the box's. The Session
// button at 18, 116 lies within the Reset Scope box, which spans 7 to 128 across and 107 to 130
// down. Moving a box therefore means moving each row drawn in it as well.
constexpr ControlTemplate kModifyControls[] = {
    {kNoControlId, LeftText, "Group:", 8, 2, 49, 10, kNoStyle},
    {ModifyControl::GroupCombo, DropDownList, nullptr, 5, 14, 98, 88, kNoStyle},
    {kNoControlId, LeftText, "Reaction:", 8, 29, 60, 8, kNoStyle},
    {ModifyControl::RxnList, ListBox, nullptr, 5, 38, 137, 73, kNoStyle},
    {ModifyControl::CurrentGroup, GroupBox, "Current Reaction Data", 145, 2, 159, 102, kNoStyle},
    {kNoControlId, LeftText, "Member of:", 155, 12, 43, 9, kNoStyle},
    {ModifyControl::MemberOfCombo, DropDownList, nullptr, 149, 22, 98, 86, kNoStyle},
    {kNoControlId, LeftText, "Reaction Name:", 155, 39, 55, 10, kNoStyle},
    {ModifyControl::NameEdit, Edit, nullptr, 149, 50, 149, 12, kNoStyle},
    {kNoControlId, LeftText, "Details of Reaction:", 155, 65, 70, 9, kNoStyle},
    {ModifyControl::DetailsEdit, MultiLineEdit, nullptr, 149, 77, 149, 24, kNoStyle},
    {ModifyControl::ScopeGroup, GroupBox, "Reset Scope", 7, 107, 121, 23, kNoStyle},
    {ModifyControl::SessionRadio, AutoRadioButton, "Session", 18, 116, 49, 10, kNoStyle},
    {ModifyControl::TemplateRadio, AutoRadioButton, "Template", 69, 116, 51, 10, kNoStyle},
    {ModifyControl::ResetButton, PushButton, "Reset", 133, 106, 41, 14, kNoStyle},
    {ModifyControl::ResetAllButton, PushButton, "Reset All", 132, 122, 42, 14, kNoStyle},
    {ModifyControl::CommitButton, PushButton, "Commit", 188, 116, 55, 14, kNoStyle},
    {ModifyControl::CloseButton, PushButton, "Close", 248, 116, 55, 14, kNoStyle},
};

// Two independent pairs of radio buttons share this dialog, Color with Black and white and
// Horizontally with Vertically. Their rows carry no style that marks where a pair begins, so the
// table alone does not say which buttons exclude each other. Likewise the range 0-5 is only
// wording in a label; the row of InterleaveEdit sets no limit.
constexpr ControlTemplate kOptionsControls[] = {
    {kNoControlId, LeftText, "Text Color for Group/Reaction:", 4, 4, 110, 9, kNoStyle},
    {OptionsControl::RxnColorList, DropDownList, nullptr, 3, 18, 68, 74, kNoStyle},
    {OptionsControl::RxnSwatch, EtchedFrame, nullptr, 77, 18, 19, 13, kSunken},
    {kNoControlId, LeftText, "Text Color for Details:", 4, 37, 113, 9, kNoStyle},
    {OptionsControl::DetColorList, DropDownList, nullptr, 3, 51, 68, 78, kNoStyle},
    {OptionsControl::DetSwatch, EtchedFrame, nullptr, 77, 51, 19, 13, kSunken},
    {kNoControlId, LeftText, "Automatically display:", 5, 68, 75, 9, kNoStyle},
    {kNoControlId, EtchedFrame, nullptr, 3, 80, 85, 68, kSunken},
    {OptionsControl::ShowGroupAndName, CheckBox, "Group/Name", 8, 84, 76, 12, kNoStyle},
    {OptionsControl::ShowReaction, CheckBox, "Reaction", 8, 100, 76, 12, kNoStyle},
    {OptionsControl::ShowMechanism, CheckBox, "Mechanism", 8, 116, 76, 12, kNoStyle},
    {OptionsControl::ShowDetails, CheckBox, "Details", 8, 131, 76, 14, kNoStyle},
    {OptionsControl::SaveBox, CheckBox, "Save options in kalvenor.ini", 4, 156, 108, 12, kNoStyle},
    {OptionsControl::Ok, DefPushButton, "OK", 2, 173, 50, 14, kNoStyle},
    {OptionsControl::Cancel, PushButton, "Cancel", 56, 173, 50, 14, kNoStyle},
    {OptionsControl::ViewGroup, GroupBox, "View reaction in", 116, 4, 120, 24, kNoStyle},
    {OptionsControl::ColorRadio, RadioButton, "Color", 120, 13, 40, 12, kNoStyle},
    {OptionsControl::BwRadio, RadioButton, "Black and white", 164, 13, 68, 12, kNoStyle},
    {OptionsControl::ScrollGroup, GroupBox, "Details should scroll", 116, 32, 120, 24, kNoStyle},
    {OptionsControl::HScrollRadio, RadioButton, "Horizontally", 120, 41, 52, 12, kNoStyle},
    {OptionsControl::VScrollRadio, RadioButton, "Vertically", 180, 41, 52, 12, kNoStyle},
    {kNoControlId, LeftText, "Location of DIB files:", 111, 59, 78, 10, kNoStyle},
    {OptionsControl::DibEdit, Edit, nullptr, 111, 70, 122, 13, kNoStyle},
    {kNoControlId, LeftText, "Location of AVI files:", 111, 84, 88, 9, kNoStyle},
    {OptionsControl::AviEdit, Edit, nullptr, 111, 94, 122, 13, kNoStyle},
    {kNoControlId, LeftText, "Location of Kalvenor:", 111, 108, 88, 9, kNoStyle},
    {OptionsControl::KvrEdit, Edit, nullptr, 111, 118, 122, 13, kNoStyle},
    {kNoControlId, LeftText, "Timer interleave factor (0-5)", 128, 138, 92, 12, kNoStyle},
    {OptionsControl::InterleaveEdit, Edit, nullptr, 111, 136, 12, 14, kNoStyle},
    {kNoControlId, LeftText, "Timer delay for details:", 144, 152, 73, 10, kNoStyle},
    {OptionsControl::SpeedSlider, Slider, nullptr, 140, 164, 79, 18, kNoStyle},
    {OptionsControl::SpeedLabel, LeftText, nullptr, 144, 182, 73, 12, kNoStyle},
};

// The tables, the chart and the two number fields are placeholders for the dialog's own.
constexpr ControlTemplate kProgressControls[] = {
    {kNoControlId, LeftText, "Reactions by group:", 4, 4, 150, 9, kNoStyle},
    {ProgressControl::Counts, Custom, nullptr, 4, 14, 206, 112, kNoStyle},
    {kNoControlId, LeftText, "Falling due on each of the next 30 days:", 216, 4, 200, 9, kNoStyle},
    {ProgressControl::Chart, Custom, nullptr, 216, 14, 200, 90, kNoStyle},
    {ProgressControl::Share, LeftText, nullptr, 216, 110, 200, 16, kNoStyle},
    {kNoControlId, LeftText, "Reactions:", 4, 130, 100, 9, kNoStyle},
    {ProgressControl::Reactions, Custom, nullptr, 4, 140, 412, 124, kNoStyle},
    {kNoControlId, LeftText, "Desired retention:", 4, 272, 62, 9, kNoStyle},
    {ProgressControl::Retention, Custom, nullptr, 68, 270, 40, 13, kNoStyle},
    {kNoControlId, LeftText, "New reactions a day:", 118, 272, 72, 9, kNoStyle},
    {ProgressControl::NewPerDay, Custom, nullptr, 192, 270, 36, 13, kNoStyle},
    {ProgressControl::Ok, DefPushButton, "OK", 312, 270, 50, 14, kNoStyle},
    {ProgressControl::Cancel, PushButton, "Cancel", 366, 270, 50, 14, kNoStyle},
};

// Every dialog of the program uses the 8-point dialog font.
constexpr DialogTemplate Dialog(int id, const char* caption, int w, int h,
                                std::span<const ControlTemplate> controls) {
    // Designated initializers must follow the order in which DialogTemplate declares its fields,
    // so reordering that struct breaks this function. The row count comes from the array passed as
    // the span, so a row added to a table needs no other change here.
    return {.id = id,
            .caption = caption,
            .fontName = "MS Sans Serif",
            .fontPoints = 8,
            .w = w,
            .h = h,
            .controls = controls};
}

} // namespace

// A system menu and no buttons: the box is closed with its close box or Escape.
constexpr DialogTemplate kAboutDialogTemplate =
    Dialog(1, "About " KVR_PROGRAM_NAME, 231, 132, kAboutControls);

// A constexpr object at namespace scope would by default be visible in this file alone. The extern
// declaration in the included header gives it external linkage, so a new template must be declared
// there too before other files can link to it.
constexpr DialogTemplate kStartDialogTemplate =
    Dialog(601, "Configurations", 170, 85, kStartControls);

// The rows end at 78, below the "Reaction" label (70 + 8), so 166 of the 244 units of height stay
// free of template controls. The check list has an id but no row.
constexpr DialogTemplate kSelectDialogTemplate =
    Dialog(2, "Selection(s)", 206, 244, kSelectControls);

constexpr DialogTemplate kSaveDialogTemplate =
    Dialog(4, "Save Selected Configuration", 133, 62, kSaveControls);

constexpr DialogTemplate kDeleteDialogTemplate =
    Dialog(5, "Delete Selected Configuration", 133, 62, kDeleteControls);

// The lowest row, Reset All, ends at 122 + 14 = 136, two units above the bottom edge.
constexpr DialogTemplate kModifyDialogTemplate =
    Dialog(230, "Modify program data", 308, 138, kModifyControls);

// SpeedLabel ends at 182 + 12 = 194, exactly the dialog's height, so anything placed lower needs a
// taller dialog.
constexpr DialogTemplate kOptionsDialogTemplate =
    Dialog(6, "KVR 32 Options", 237, 194, kOptionsControls);

constexpr DialogTemplate kProgressDialogTemplate =
    Dialog(7, "Progress", 420, 288, kProgressControls);

// The list is kept by hand: a template left out of it still works by its own name but is missed by
// whatever walks this span.
std::span<const DialogTemplate* const> AllDialogTemplates() {
    // Must stay static, since the returned span only points at the array and would dangle if it
    // were an ordinary local.
    static constexpr const DialogTemplate* kAll[] = {
        &kAboutDialogTemplate,   &kStartDialogTemplate,    &kSelectDialogTemplate,
        &kSaveDialogTemplate,    &kDeleteDialogTemplate,   &kModifyDialogTemplate,
        &kOptionsDialogTemplate, &kProgressDialogTemplate,
    };
    return kAll;
}
