#pragma once

#include "platform/gui/DialogTemplate.h"

#include <span>

// The program's dialog templates, each under its resource number, and the ids of the
// controls each holds, named once for the template and its dialog.

extern const DialogTemplate kAboutDialogTemplate; // 1
namespace AboutControl {
enum Id : int { Frame = 657 };
}

extern const DialogTemplate kStartDialogTemplate; // 601
namespace StartControl {
enum Id : int { ConfigList = 102, Cancel = 103, New = 108, Load = 109, Quit = 110 };
}

extern const DialogTemplate kSelectDialogTemplate; // 2
namespace SelectControl {
enum Id : int {
    Ok = 1,
    Cancel = 2,
    Save = 101,
    ClearAll = 102,
    GroupList = 201,
    // No control of the template: the dialog places the check list in pixels.
    CheckList = 202,
};
}

extern const DialogTemplate kSaveDialogTemplate; // 4
namespace SaveControl {
enum Id : int { Cancel = 2, Save = 101, NameCombo = 1022 };
}

extern const DialogTemplate kDeleteDialogTemplate; // 5
namespace DeleteControl {
enum Id : int { Close = 2, NameCombo = 101, Delete = 1090 };
}

extern const DialogTemplate kModifyDialogTemplate; // 230
namespace ModifyControl {
enum Id : int {
    GroupCombo = 101,
    RxnList = 102,
    MemberOfCombo = 103,
    NameEdit = 104,
    DetailsEdit = 105,
    ResetAllButton = 106,
    ResetButton = 107,
    SessionRadio = 108,
    TemplateRadio = 109,
    ScopeGroup = 110,
    CurrentGroup = 111,
    CloseButton = 209,
    CommitButton = 1011,
};
}

extern const DialogTemplate kOptionsDialogTemplate; // 6
namespace OptionsControl {
enum Id : int {
    Ok = 1,
    Cancel = 2,
    RxnColorList = 101,
    ShowGroupAndName = 102,
    ShowReaction = 103,
    ShowMechanism = 104,
    ShowDetails = 105,
    DibEdit = 106,
    AviEdit = 107,
    KvrEdit = 108,
    SaveBox = 109,
    SpeedSlider = 110,
    DetColorList = 111,
    ColorRadio = 113,
    BwRadio = 114,
    InterleaveEdit = 115,
    HScrollRadio = 116,
    VScrollRadio = 117,
    SpeedLabel = 78,
    RxnSwatch = 658,
    DetSwatch = 899,
    ScrollGroup = 1109,
    ViewGroup = 1129,
};
}

extern const DialogTemplate kProgressDialogTemplate; // 7
namespace ProgressControl {
enum Id : int {
    Ok = 1,
    Cancel = 2,
    Counts = 101,
    Chart = 102,
    Share = 103,
    Reactions = 104,
    Retention = 105,
    NewPerDay = 106,
};
}

// Every template, for the checks that build them all.
std::span<const DialogTemplate* const> AllDialogTemplates();
