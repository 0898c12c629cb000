/*
 * Holds the program's menus, commands and toolbar as constant tables, so that a command is
 * described in one row. TableIsWhole and ToolbarIsWhole check the tables during compilation, so a
 * clash or a reference to a missing row stops the build. Callers read the tables through spans and
 * look up a single command by its number with FindCommand. Nothing here runs a command: a row only
 * carries pointers to the KvrApp method that handles it and to the CommandFacts member that
 * enables it.
 */
#include "shell/CommandTable.h"

#include "shell/KvrApp.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

using enum MenuId;
using App = KvrApp;
using Facts = CommandFacts;

// A new drop-down menu is one row here, in menu-bar order, and its commands name it.
constexpr MenuRow kMenus[] = {
    {File, "&File", MenuBar},
    {Control, "&Control", MenuBar},
    {Data, "&Data", MenuBar},
    {Sort, "&Sort", MenuBar},
    {SortByReaction, "By &reaction", Sort},
    {SortByGroup, "By &group", Sort},
    {Review, "&Review", MenuBar},
    {Help, "&Help", MenuBar},
};

// Lets the third column of a command row read as a word; rows write !separator for false.
constexpr bool separator = true;

// One row a command: where the menu shows it, its text, key, toolbar bitmap and hint,
// its handler and the fact that enables it. The menu item texts are the program's own,
// typing slips included.
constexpr CommandRow kCommands[] = {
    {Cmd::Open, File, !separator, "&Open...", 'O', 0, "Open configuration", &App::StartDlg,
     &Facts::always},
    {Cmd::Save, File, !separator, "&Save...", 'S', 0, "Save current configuration", &App::SaveDlg,
     &Facts::always},
    {Cmd::Delete, File, !separator, "&Delete...", 'D', 0, "Delete a configuration", &App::DelDlg,
     &Facts::always},
    {Cmd::ExportAnki, File, !separator, "Export to &Anki...", 0, 0,
     "Write the reactions as an Anki deck", &App::AnkiExportDlg, &Facts::always},
    {Cmd::Exit, File, separator, "E&xit", 0, 0, "Exit KVR32", &App::CmExit, &Facts::always},
    {Cmd::PreviousRxn, Control, !separator, "&Previous reaction", 'P', 301, "Previous reaction",
     &App::OpenPrevRxn, &Facts::othersChosen},
    {Cmd::NextRxn, Control, !separator, "&Next reaction", 'N', 300, "Next reaction",
     &App::OpenNextRxn, &Facts::othersChosen},
    {Cmd::Randomize, Control, separator, "&Randomize list", 'R', 302, "Randomize list of reactions",
     &App::Randomize, &Facts::enoughToShuffle},
    {Cmd::RemoveRxn, Control, !separator, "R&emove reaction", 'E', 306, "Remove reaction",
     &App::RemoveRxn, &Facts::othersChosen},
    {Cmd::StepBackward, Control, separator, "Step &backward", 'B', 304,
     "Step backwards one frame in the mechanism", &App::PreviousStep, &Facts::pastFirstFrame},
    {Cmd::StepForward, Control, !separator, "Step &forward", 'F', 303,
     "Step forward one frame in the mechanism", &App::NextStep, &Facts::beforeLastFrame},
    {Cmd::HideMechanism, Control, separator, "&Hide mechanism", 'H', 501, "Hide entire mechanism",
     &App::HideAll, &Facts::pastFirstFrame},
    {Cmd::ViewMechanism, Control, !separator, "View &mechanism", 'M', 500, "View entire mechanism",
     &App::ViewAll, &Facts::beforeLastFrame},
    {Cmd::ViewDetails, Control, separator, "View de&tails", 'T', 1, "View details",
     &App::ViewDetails, &Facts::detailsHidden},
    {Cmd::ViewName, Control, separator, "View &group/name", 'G', 0, "View reaction group/name",
     &App::ViewName, &Facts::nameCovered},
    {Cmd::ViewRxn, Control, !separator, "View rea&ction", 'X', 0, "View the reaction",
     &App::ViewRxn, &Facts::reactionCovered},
    {Cmd::Modify, Data, !separator, "&Modify...", 0, 0, "Modify data values", &App::ModDlg,
     &Facts::always},
    {Cmd::Select, Data, !separator, "Select...", 0, 0, "Choose reactions to view",
     &App::SelectionDialog, &Facts::always},
    {Cmd::Options, Data, !separator, "&Options...", 0, 0, "Program options", &App::LoadOptDlg,
     &Facts::always},
    {Cmd::RxnSortAZ, SortByReaction, !separator, "A --> Z", 0, 0, "Sort by reaction, A to Z",
     &App::RxnSortAZ, &Facts::always},
    {Cmd::RxnSortZA, SortByReaction, !separator, "Z --> A", 0, 0, "Sort by reaction, Z to A",
     &App::RxnSortZA, &Facts::always},
    {Cmd::GrpSortAZ, SortByGroup, !separator, "A --> Z", 0, 0, "Sort by group, A to Z",
     &App::GrpSortAZ, &Facts::always},
    {Cmd::GrpSortZA, SortByGroup, !separator, "Z --> A", 0, 0, "Sort by group, Z to A",
     &App::GrpSortZA, &Facts::always},
    {Cmd::GradeAgain, Review, !separator, "&Again", '1', 0, "Grade: not recalled", &App::GradeAgain,
     &Facts::gradable},
    {Cmd::GradeHard, Review, !separator, "&Hard", '2', 0, "Grade: recalled with difficulty",
     &App::GradeHard, &Facts::gradable},
    {Cmd::GradeGood, Review, !separator, "&Good", '3', 0, "Grade: recalled", &App::GradeGood,
     &Facts::gradable},
    {Cmd::GradeEasy, Review, !separator, "&Easy", '4', 0, "Grade: recalled at once",
     &App::GradeEasy, &Facts::gradable},
    {Cmd::UndoGrade, Review, separator, "&Undo grade", 0, 0, "Take back the last grade",
     &App::UndoGrade, &Facts::undoable, "Ctrl+Z"},
    {Cmd::StudyDue, Review, separator, "Study &due reactions", 0, 0,
     "Make the list the reactions due now", &App::StudyDueRxns, &Facts::always},
    {Cmd::Progress, Review, !separator, "&Progress...", 0, 0, "Where the study stands",
     &App::ProgressDlg, &Facts::always},
    {Cmd::PredictProduct, Review, separator, "P&redict the product", 0, 0,
     "Show the starting materials and conditions first, then the products",
     &App::TogglePredictProduct, &Facts::always},
    {Cmd::HelpTopics, Help, !separator, "&Topics...", 0, 0, "Help topics", &App::HelpTopics,
     &Facts::always},
    {Cmd::About, Help, separator, "&About " KVR_PROGRAM_NAME "...", 0, 0, "About " KVR_PROGRAM_NAME,
     &App::CmAbout, &Facts::always},
    {Cmd::ReloadCurrent, None, !separator, nullptr, 0, 0, nullptr, &App::RefreshCurrentRxn,
     &Facts::always},
    {Cmd::FrameResized, None, !separator, nullptr, 0, 0, nullptr, &App::AviResize, &Facts::always},
};

// Usable in constant expressions, which the check below needs. Two null texts do not count as the
// same, or all the commands without a chord would clash with one another.
constexpr bool SameText(const char* a, const char* b) {
    if (!a || !b)
        return false;
    // Stops at the first difference or at the end of a, so the texts are equal only if both stand
    // at their final zero. "Ctrl+Z" against "Ctrl+" stops at Z against zero and gives false.
    while (*a != 0 && *a == *b)
        ++a, ++b;
    return *a == *b;
}

// Every command number once, every menu a command names in the menu table, and no key or
// chord of two commands alike.
constexpr bool TableIsWhole() {
    // Each command is compared with the whole table, itself included, so its own row adds one
    // match to the counts.
    for (const CommandRow& command : kCommands) {
        int sameId = 0;
        int sameKey = 0;
        for (const CommandRow& other : kCommands) {
            sameId += other.id == command.id;
            // A command with neither key nor chord counts 0, and UndoGrade counts 1 through its
            // chord. A command with both would still count itself once, because the two tests are
            // joined into one condition.
            sameKey += (command.key != 0 && other.key == command.key) ||
                       SameText(command.chord, other.chord);
        }
        // Commands outside the menus, such as ReloadCurrent, name None, which has no row in kMenus
        // and is therefore accepted here.
        bool menuFound = command.menu == None;
        for (const MenuRow& menu : kMenus)
            menuFound = menuFound || menu.id == command.menu;
        // The number must match exactly once, the command's own row. The key count may be 0 or 1;
        // a second command with the same key or chord makes it 2.
        if (sameId != 1 || sameKey > 1 || !menuFound)
            return false;
    }
    return true;
}
static_assert(TableIsWhole());

// The order is that of the toolbar, and 0 stands between groups where no command is named. Keep
// the size in step with the list: a size too large would fill the end with further zeros, which
// ToolbarIsWhole accepts.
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

// Every toolbar button is a command with a bitmap.
constexpr bool ToolbarIsWhole() {
    // The check runs one way: each number here needs a command with a bitmap, but a command with a
    // bitmap that is absent from the toolbar goes unnoticed.
    for (int id : kToolbarGadgets) {
        bool found = id == 0;
        for (const CommandRow& command : kCommands)
            found = found || (command.id == id && command.bitmap != 0);
        if (!found)
            return false;
    }
    return true;
}
static_assert(ToolbarIsWhole());

} // namespace

// The rows keep the table's order, which is the order of the menu bar. The table lasts as long as
// the program, so the span may be kept.
std::span<const MenuRow> Menus() {
    return kMenus;
}
// Includes the commands that are in no menu. Their text and hint are null, so check for that
// before using either as a string.
std::span<const CommandRow> Commands() {
    return kCommands;
}
// The numbers include the zeros between the groups, so not every element can be looked up as a
// command.
std::span<const int> ToolbarGadgets() {
    return kToolbarGadgets;
}

// Searches the table from the start. TableIsWhole keeps the numbers unique, so the first match is
// the only one; an unknown number gives null. The row belongs to the table and must not be freed.
const CommandRow* FindCommand(int id) {
    const auto row = std::ranges::find(kCommands, id, &CommandRow::id);
    return row == std::end(kCommands) ? nullptr : row;
}
