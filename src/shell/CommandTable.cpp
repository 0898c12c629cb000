#include "shell/CommandTable.h"

#include <algorithm>
#include <array>

namespace {

using enum MenuId;
constexpr Submenu None = Submenu::None;

constexpr std::array<MenuRow, 5> kMenuBar = {{
    {File, "&File"},
    {Control, "&Control"},
    {Data, "&Data"},
    {Sort, "&Sort"},
    {Help, "&Help"},
}};

// The menu item texts are the program's own, typing slips included.
constexpr std::array<CommandRow, 24> kCommands = {{
    {Cmd::Open, File, None, "&Open...", 'O', false, 0, "Open configuration"},
    {Cmd::Save, File, None, "&Save...", 'S', false, 0, "Save current configuration"},
    {Cmd::Delete, File, None, "&Delete...", 'D', false, 0, "Delete a configuration"},
    {Cmd::Exit, File, None, "E&xit", 0, true, 0, "Exit KVR32"},
    {Cmd::PreviousRxn, Control, None, "&Previous reaction", 'P', false, 301, "Previous reaction"},
    {Cmd::NextRxn, Control, None, "&Next reaction", 'N', false, 300, "Next reaction"},
    {Cmd::Randomize, Control, None, "&Randomize list", 'R', true, 302,
     "Randomize list of reactions"},
    {Cmd::RemoveRxn, Control, None, "R&emove reaction", 'E', false, 306, "Remove reaction"},
    {Cmd::StepBackward, Control, None, "Step &backward", 'B', true, 304,
     "Step backwards one frame in the mechanism"},
    {Cmd::StepForward, Control, None, "Step &forward", 'F', false, 303,
     "Step forward one frame in the mechanism"},
    {Cmd::HideMechanism, Control, None, "&Hide mechanism", 'H', true, 501,
     "Hide entire mechanism"},
    {Cmd::ViewMechanism, Control, None, "View &mechanism", 'M', false, 500,
     "View entire mechanism"},
    {Cmd::ViewDetails, Control, None, "View de&tails", 'T', true, 1, "View details"},
    {Cmd::ViewName, Control, None, "View &group/name", 'G', true, 0, "View reaction group/name"},
    {Cmd::ViewRxn, Control, None, "View rea&ction", 'X', false, 0, "View the reaction"},
    {Cmd::Modify, Data, None, "&Modify...", 0, false, 0, "Modify data values"},
    {Cmd::Select, Data, None, "Select...", 0, false, 0, "Choose reactions to view"},
    {Cmd::Options, Data, None, "&Options...", 0, false, 0, "Program options"},
    {Cmd::RxnSortAZ, Sort, Submenu::ByReaction, "A --> Z", 0, false, 0, "Sort by reaction, A to Z"},
    {Cmd::RxnSortZA, Sort, Submenu::ByReaction, "Z --> A", 0, false, 0, "Sort by reaction, Z to A"},
    {Cmd::GrpSortAZ, Sort, Submenu::ByGroup, "A --> Z", 0, false, 0, "Sort by group, A to Z"},
    {Cmd::GrpSortZA, Sort, Submenu::ByGroup, "Z --> A", 0, false, 0, "Sort by group, Z to A"},
    {Cmd::HelpTopics, Help, None, "&Topics...", 0, false, 0, "Help topics"},
    {Cmd::About, Help, None, "&About Kalvenor 32...", 0, true, 0, "About Kalvenor 32"},
}};

constexpr std::array<int, 12> kToolbarGadgets = {
    Cmd::PreviousRxn,
    Cmd::NextRxn,
    Cmd::Randomize,
    Cmd::RemoveRxn,
    0,
    Cmd::StepBackward,
    Cmd::StepForward,
    0,
    Cmd::HideMechanism,
    Cmd::ViewMechanism,
    0,
    Cmd::ViewDetails,
};

} // namespace

std::span<const MenuRow> MenuBar() {
    return kMenuBar;
}
std::span<const CommandRow> Commands() {
    return kCommands;
}
std::span<const int> ToolbarGadgets() {
    return kToolbarGadgets;
}

const CommandRow* FindCommand(int id) {
    const auto row = std::find_if(kCommands.begin(), kCommands.end(),
                                  [id](const CommandRow& command) { return command.id == id; });
    return row == kCommands.end() ? nullptr : &*row;
}

const char* SubmenuText(Submenu submenu) {
    switch (submenu) {
    case Submenu::ByReaction:
        return "By &reaction";
    case Submenu::ByGroup:
        return "By &group";
    case Submenu::None:
        break;
    }
    return "";
}
