#pragma once

#include <span>

class KvrApp;

// Command numbers shared by the menu, the keys, the toolbar and the hints.
namespace Cmd {
inline constexpr int Open = 51690;
inline constexpr int Save = 23;
inline constexpr int Delete = 2589;
inline constexpr int ExportAnki = 51720;
inline constexpr int Exit = 24310;
inline constexpr int PreviousRxn = 51686;
inline constexpr int NextRxn = 51684;
inline constexpr int Randomize = 51689;
inline constexpr int RemoveRxn = 51687;
inline constexpr int StepBackward = 51685;
inline constexpr int StepForward = 51682;
inline constexpr int HideMechanism = 51691;
inline constexpr int ViewMechanism = 51688;
inline constexpr int ViewDetails = 1992;
inline constexpr int ViewName = 51697;
inline constexpr int ViewRxn = 51696;
inline constexpr int Modify = 109;
inline constexpr int Select = 51683;
inline constexpr int Options = 1923;
inline constexpr int RxnSortAZ = 51692;
inline constexpr int RxnSortZA = 51693;
inline constexpr int GrpSortAZ = 51694;
inline constexpr int GrpSortZA = 51695;
inline constexpr int HelpTopics = 1211;
inline constexpr int About = 24346;
inline constexpr int GradeAgain = 51701;
inline constexpr int GradeHard = 51702;
inline constexpr int GradeGood = 51703;
inline constexpr int GradeEasy = 51704;
inline constexpr int StudyDue = 51705;
inline constexpr int Progress = 51706;
inline constexpr int PredictProduct = 51707;
inline constexpr int UndoGrade = 51708;
// Sent by the page after a jump, and by the frame after every resize.
inline constexpr int ReloadCurrent = 45000;
inline constexpr int FrameResized = 45001;
// Jump-menu picks.
inline constexpr int FirstJump = 43000;
inline constexpr int EndOfJumps = 44000;
} // namespace Cmd

// A drop-down menu of the menu bar, or a submenu of one. `None` is the place of the
// commands that no menu shows.
enum class MenuId {
    None,
    MenuBar,
    File,
    Control,
    Data,
    Sort,
    SortByReaction,
    SortByGroup,
    Review,
    Help
};

struct MenuRow {
    MenuId id;
    const char* text;
    MenuId parent; // MenuBar for a drop-down menu
};

// What the enable rules are decided from, worked out once each time the states are asked
// for (KvrApp::GadgetButtonsEnabler). A command is enabled while its fact is true.
struct CommandFacts {
    bool always = true;
    bool pastFirstFrame = true;
    bool reactionCovered = true;
    bool nameCovered = true;
    bool beforeLastFrame = true;
    bool enoughToShuffle = true;
    bool othersChosen = true;
    bool detailsHidden = true;
    bool gradable = true;
    bool undoable = true;
};

struct CommandRow {
    int id;
    MenuId menu;
    bool separatorBefore;
    const char* text;
    char key;   // plain letter or digit, or 0
    int bitmap; // toolbar bitmap number, 0 for none
    const char* hint;
    void (KvrApp::*handler)();
    bool CommandFacts::*enabled;
    // A key with a modifier, as QKeySequence reads it ("Ctrl+Z"), for a command with no
    // plain key; it works while the command is enabled.
    const char* chord = nullptr;
};

// The menus in menu-bar order (a submenu goes into its parent where its first command
// does), and every command in menu order.
std::span<const MenuRow> Menus();
std::span<const CommandRow> Commands();
const CommandRow* FindCommand(int id);

// The toolbar's gadgets left to right: a command number, or 0 for a separator.
std::span<const int> ToolbarGadgets();
