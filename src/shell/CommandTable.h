#pragma once

#include <span>

// Command numbers shared by the menu, the keys, the toolbar and the hints.
namespace Cmd {
inline constexpr int Open = 51690;
inline constexpr int Save = 23;
inline constexpr int Delete = 2589;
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
// Sent by the page after a jump, and by the frame after every resize.
inline constexpr int ReloadCurrent = 45000;
inline constexpr int FrameResized = 45001;
// Jump-menu picks.
inline constexpr int FirstJump = 43000;
inline constexpr int EndOfJumps = 44000;
} // namespace Cmd

enum class MenuId { File, Control, Data, Sort, Help };
enum class Submenu { None, ByReaction, ByGroup };

struct CommandRow {
    int id;
    MenuId menu;
    Submenu submenu;
    const char* text;
    char key; // plain letter, or 0
    bool separatorBefore;
    int bitmap; // toolbar bitmap number, 0 for none
    const char* hint;
};

struct MenuRow {
    MenuId id;
    const char* text;
};

// The menus in menu-bar order, and every command in menu order.
std::span<const MenuRow> MenuBar();
std::span<const CommandRow> Commands();
const CommandRow* FindCommand(int id);
const char* SubmenuText(Submenu submenu);

// The toolbar's gadgets left to right: a command number, or 0 for a separator.
std::span<const int> ToolbarGadgets();
